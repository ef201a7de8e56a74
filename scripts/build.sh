#!/usr/bin/env bash
# Builds the web UI and the host. Usage: build.sh <build-dir> [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shift
(cd "$root/web" && npm run build --silent)
cmake -S "$root" -B "$build" "$@" >/dev/null
cmake --build "$build" -j2
