#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the product on this
# machine: the demo service on loopback and the desktop window or, with no
# display, the browser deployment of the web UI served by the demo service.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DMEROVA_BUILD_TESTS=OFF -DMEROVA_BUILD_BENCH=OFF

port="${MEROVA_PORT:-8787}"
cat <<MSG
Demo sign-in: owner@merova.test / Merova@123 (other demo users: service/README.md)
MSG
if [[ -x build-release/merova-desktop && -n "${DISPLAY:-}" ]]; then
  (cd service && npm start --silent -- --port "$port" --static ../web/dist) &
  service_pid=$!
  trap 'kill $service_pid 2>/dev/null' EXIT
  until curl -fs "http://127.0.0.1:$port/api/health" >/dev/null 2>&1; do
    kill -0 "$service_pid" 2>/dev/null || { echo "demo service did not start" >&2; exit 1; }
    sleep 0.3
  done
  build-release/merova-desktop
  exit $?
fi
echo "No display: serving the browser deployment instead of the desktop window."
echo "Open http://127.0.0.1:$port/ in a browser."
cd service && exec npm start --silent -- --port "$port" --static ../web/dist
