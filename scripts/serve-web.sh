#!/usr/bin/env bash
# Builds the browser deployment of the web UI for the demo service's address and
# serves both from the demo service on loopback until Ctrl+C (or SIGTERM).
# MEROVA_PORT chooses the port (default 8787).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${MEROVA_PORT:-8787}"
origin="http://127.0.0.1:$port"

echo "Building the web UI for $origin/ ..."
(cd "$root/web" && VITE_API_BASE_URL="$origin/api" VITE_SITE_URL="$origin" npm run build --silent >/dev/null)

# The service's own start-up lines name its API and feed addresses, not the app's; only its errors are shown.
# A browser has no use for the update feed, so its port is any free one.
(cd "$root/service" && exec node --import tsx src/main.ts --port "$port" --https-port 0 --static ../web/dist >/dev/null) &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

until curl -fs "$origin/api/health" >/dev/null 2>&1; do
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "The demo service did not start (is port $port in use? set MEROVA_PORT to choose another)." >&2
    exit 1
  fi
  sleep 0.3
done

cat <<MSG
Merova ERP is running at $origin/
Sign in as owner@merova.test / Merova@123 (other demo users: service/README.md).
Press Ctrl+C to stop it.
MSG
wait "$service_pid"
