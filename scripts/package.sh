#!/usr/bin/env bash
# Builds the Debian package of merova-desktop from a Release build.
# Usage: package.sh [build-dir]   (default build-release; reused when present)
# Prints the path of the .deb. Production builds pass their own update feed
# and key: MEROVA_CMAKE_ARGS="-DMEROVA_UPDATE_FEED_URL=... -DMEROVA_UPDATE_PUBKEY=... -DMEROVA_UPDATE_CA_FILE="
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-release}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# shellcheck disable=SC2086
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DMEROVA_BUILD_TESTS=OFF -DMEROVA_BUILD_BENCH=OFF \
  "${launcher[@]}" ${MEROVA_CMAKE_ARGS:-} >&2
(cd "$build" && cpack -G DEB >&2)
version="$(sed -n 's/^project(merova VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
deb="$build/merova-desktop_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
