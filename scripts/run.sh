#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the product on this
# machine: the demo service on loopback and the desktop window, or, with no
# display, the browser deployment of the web UI.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DMEROVA_BUILD_TESTS=OFF -DMEROVA_BUILD_BENCH=OFF

port="${MEROVA_PORT:-8787}"
if [[ -x build-release/merova-desktop && -n "${DISPLAY:-}" ]]; then
  exec build-release/merova-desktop
fi
echo "No display (or no desktop build): serving the browser deployment."
echo "Open http://127.0.0.1:$port/ in a browser."
cd web && exec npx vite preview --host 127.0.0.1 --port "$port" --strictPort
