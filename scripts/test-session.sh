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

# Each layer's output is also kept in build/test-logs, so that the failures
# can be repeated at the very end, where a truncated CI log still shows them.
logs="$root/build/test-logs"
mkdir -p "$logs"
log_of() { echo "$logs/${1// /-}.log"; }
failed=()
layer() {
  local name="$1"
  shift
  local log
  log="$(log_of "$name")"
  local rc=0
  echo "=== $name"
  local started=$SECONDS
  "$@" 2>&1 | tee "$log" || rc=$?
  local took="$((SECONDS - started)) s"
  if ((rc == 0)); then echo "=== $name: ok ($took)"; else echo "=== $name: FAILED ($took)"; failed+=("$name"); fi
}
# The lines that name what failed, without colours: vitest's FAIL and ×
# lines and node's "not ok" with the error under them, ctest's list of failed tests, eslint's
# errors; for any other layer, its last lines.
failure_lines() {
  local named
  named="$(sed 's/\x1b\[[0-9;]*m//g' "$1" |
    grep -E -A2 '^ *(FAIL |× |not ok )|^ *[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted)\)|^ *[0-9]+:[0-9]+ +error ' |
    grep -v -E '^--$' || true)"
  if [[ -n "$named" ]]; then tail -n 40 <<<"$named"; else sed 's/\x1b\[[0-9;]*m//g' "$1" | tail -n 15; fi
}

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1"
layer "C++ layout" bash -c 'git ls-files -z "*.cc" "*.h" ":!third_party" | xargs -0 clang-format --dry-run --Werror'
layer "C++ unit and integration tests" ctest --test-dir build --output-on-failure -j2
# The same host built for Windows, its tests under Wine.
layer "Windows host under Wine" bash scripts/test-windows.sh
if grep -q '"lint"' web/package.json; then layer "web lint" bash -c 'cd web && npm run lint --silent'; fi
if grep -q '"test"' web/package.json; then layer "web unit tests" bash -c 'cd web && npm test --silent'; fi
if [[ -f service/package.json ]] && grep -q '"test"' service/package.json; then
  layer "demo service tests" bash -c 'cd service && npm test --silent'
fi
if grep -q '"e2e"' web/package.json; then layer "end-to-end tests" bash -c 'cd web && npm run e2e --silent'; fi
# Builds the Release program (or reuses build-release) and its Debian package.
layer "Debian package" bash tests/package/deb_test.sh

if ((${#failed[@]})); then
  for name in "${failed[@]}"; do
    echo "=== what failed in $name (whole output: $(log_of "$name"))"
    failure_lines "$(log_of "$name")"
  done
  echo "FAILED layers: ${failed[*]}"
  exit 1
fi
echo "all test layers passed"
