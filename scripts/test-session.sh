#!/usr/bin/env bash
# The test layers, run inside a private D-Bus session (see test.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/services.sh
start_private_home
start_keyring
start_cupsd
start_xvfb

failed=()
layer() {
  local name="$1"
  shift
  echo "=== $name"
  if "$@"; then echo "=== $name: ok"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1"
layer "C++ unit and integration tests" ctest --test-dir build --output-on-failure -j2
if grep -q '"lint"' web/package.json; then layer "web lint" bash -c 'cd web && npm run lint --silent'; fi
if grep -q '"test"' web/package.json; then layer "web unit tests" bash -c 'cd web && npm test --silent'; fi
if [[ -f service/package.json ]] && grep -q '"test"' service/package.json; then
  layer "demo service tests" bash -c 'cd service && npm test --silent'
fi
if grep -q '"e2e"' web/package.json; then layer "end-to-end tests" bash -c 'cd web && npm run e2e --silent'; fi
# Builds the Release program (or reuses build-release) and its Debian package.
layer "Debian package" bash tests/package/deb_test.sh

if ((${#failed[@]})); then
  echo "FAILED layers: ${failed[*]}"
  exit 1
fi
echo "all test layers passed"
