#!/usr/bin/env bash
# The Windows layer of the test command: builds the host for Windows with
# MinGW-w64 (its libraries from scripts/win-deps.sh, cached) and runs its
# tests under Wine in a private prefix, against the session's private CUPS
# scheduler. Runs inside scripts/test-session.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
: "${MEROVA_TEST_ROOT:?run under scripts/test-session.sh}"

started=$SECONDS
prefix="$(scripts/win-deps.sh | tail -n1)"
echo "windows: libraries in $prefix ($((SECONDS - started)) s)"
cmake -S "$root" -B "$root/build-win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DMEROVA_WIN_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build-win" -j2
echo "windows: built ($((SECONDS - started)) s)"

# One private prefix for the run; its first start takes a while, the
# persistent server keeps later starts short.
export WINEPREFIX="$MEROVA_TEST_ROOT/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The server first: once wineboot has started one, -p cannot make it stay.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot --init >/dev/null 2>&1
echo "windows: prefix ready ($((SECONDS - started)) s)"

rc=0
ctest --test-dir "$root/build-win" --output-on-failure || rc=1
MEROVA_WIN_BRIDGE="$root/build-win/merova-bridge.exe" MEROVA_LINUX_BRIDGE="$root/build/merova-bridge" MEROVA_WIN_BUILD="$root/build-win" \
  node --test tests/windows/ || rc=1
echo "windows: tests done ($((SECONDS - started)) s)"
exit $rc
