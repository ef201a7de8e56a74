#!/usr/bin/env bash
# Installs what is needed, builds and runs the product on this machine: with a
# display, the desktop window against the demo service on loopback; without
# one, only the web UI is built and served by the demo service for a browser.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: serving the browser deployment (the desktop app is not built)."
  exec scripts/serve-web.sh
fi

port="${MEROVA_PORT:-8787}"
origin="http://127.0.0.1:$port"
export VITE_API_BASE_URL="$origin/api" VITE_SITE_URL="$origin"
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DMEROVA_BUILD_TESTS=OFF -DMEROVA_BUILD_BENCH=OFF

(cd service && exec node --import tsx src/main.ts --port "$port" --static ../web/dist >/dev/null) &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true' EXIT
until curl -fs "$origin/api/health" >/dev/null 2>&1; do
  kill -0 "$service_pid" 2>/dev/null || { echo "The demo service did not start (is port $port in use?)." >&2; exit 1; }
  sleep 0.3
done
echo "Demo sign-in: owner@merova.test / Merova@123 (other demo users: service/README.md). Close the window to stop."
build-release/merova-desktop
