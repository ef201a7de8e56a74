#!/usr/bin/env bash
# Builds the static 64-bit Windows libraries the Windows host links against, with
# Debian 12's MinGW-w64 (POSIX threads flavour), from pinned Debian source packages:
# OpenSSL libcrypto, Argon2, the Brotli decoder, GoogleTest and GoogleMock.
#
# The result is cached under ${MEROVA_CACHE:-$HOME/.cache/merova}/win-deps/<key>/, the
# key covering the pinned sources, this script, the toolchain file and the compiler.
# A complete cached prefix is reused as it is. The prefix path is the last line on
# stdout (everything else goes to stderr):  prefix=$(scripts/win-deps.sh | tail -n1)
# Run as root on Debian 12 (it installs packages and adds deb-src entries when needed).
set -euo pipefail
exec 3>&1 1>&2

root="$(cd "$(dirname "$0")/.." && pwd)"
self="$root/scripts/win-deps.sh"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
triplet=x86_64-w64-mingw32
cc=$triplet-gcc-posix
cxx=$triplet-g++-posix
jobs=2
apt_opts=(-o DPkg::Lock::Timeout=900)

# Source packages, "name=version sha256-of-the-.dsc". The Argon2 reference code comes
# from cryptsetup's source, which bundles it: the argon2 source package's original
# tarball cannot be fetched from the package mirror this project uses.
sources=(
  "openssl=3.0.20-1~deb12u2 a614474a2773c23b10c0d65f4eccbcf93fdac4749afb7c26d76e1b0340154d3d"
  "cryptsetup=2:2.6.1-4~deb12u2 9f5fb2d485143099f50ec6cbe3bd92585f8f56bf92bb92a6849aa74e7eff208d"
  "brotli=1.0.9-2 8c4c86748ec9770e08b60233d658593650444b04a452dc5b607ed5b5537b683e"
  "googletest=1.12.1-0.2 cc90251040c145be18d5090787d9ec79e48217c6cef3ae78eb20f0e31551404c"
)
packages=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev dpkg-dev patch perl make cmake wine wine64 nsis)
suites=(bookworm bookworm-updates bookworm-security)

say() { echo "win-deps: $*"; }
die() { echo "win-deps: error: $*"; exit 1; }
need_root() { [[ $EUID -eq 0 ]] || die "$1 needs root"; }

install_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  need_root "installing ${missing[*]}"
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get "${apt_opts[@]}" update -qq
  apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

cache_key() {
  {
    printf '%s\n' "${sources[@]}"
    cat "$self" "$toolchain"
    "$cc" --version
    "$cxx" --version
    dpkg-query -W -f='${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix \
      g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  } | sha256sum | cut -c1-16
}

# deb-src entries for the bookworm suites, copied from the binary entries (same URIs
# and keyring), unless every suite already has one.
ensure_deb_src() {
  local have s missing=0 list=/etc/apt/sources.list.d/merova-deb-src.sources
  have=$(apt-get indextargets --format '$(CODENAME)' 'Created-By: Sources' | sort -u)
  for s in "${suites[@]}"; do grep -qxF "$s" <<<"$have" || missing=1; done
  if ((missing)) && [[ ! -e $list ]]; then
    need_root "adding deb-src entries"
    [[ -f /etc/apt/sources.list.d/debian.sources ]] ||
      die "no /etc/apt/sources.list.d/debian.sources to copy the deb-src entries from"
    say "adding $list"
    { echo "# Debian source packages for scripts/win-deps.sh (copy of debian.sources)."
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources; } >"$list"
  fi
  apt-get "${apt_opts[@]}" update -qq
}

# Downloads the pinned source packages into $1, refuses any .dsc that is not the
# pinned one, and unpacks each into $1/<name> (dpkg-source checks the tarballs
# against the .dsc and applies Debian's patches).
fetch_sources() {
  local dir=$1 entry spec hash name version dsc got specs=()
  for entry in "${sources[@]}"; do specs+=("${entry%% *}"); done
  (cd "$dir" && apt-get "${apt_opts[@]}" -q source --download-only --only-source "${specs[@]}" \
      >"$dir/download.log") ||
    { cat "$dir/download.log"; die "could not download ${specs[*]}; a pinned version may have been replaced in the archive (see README, Windows build)"; }
  for entry in "${sources[@]}"; do
    spec=${entry%% *} hash=${entry##* }
    name=${spec%%=*} version=${spec#*=}
    dsc="$dir/${name}_${version#*:}.dsc"
    [[ -f $dsc ]] || die "$dsc was not downloaded"
    got=$(sha256sum "$dsc" | cut -d' ' -f1)
    [[ $got == "$hash" ]] || die "refusing to build: $dsc has SHA-256 $got, pinned $hash"
    # The .dsc signatures are not checked here (no Debian keyring): the pinned hash
    # and apt's signed index vouch for it.
    dpkg-source -x --require-strong-checksums "$dsc" "$dir/$name" >"$dir/$name.log" 2>&1 ||
      { cat "$dir/$name.log"; die "dpkg-source could not unpack $dsc"; }
  done
}

# libcrypto only: the updater talks HTTPS through WinHTTP on Windows.
build_openssl() {
  local src=$1/openssl bld=$1/openssl-build
  # Upstream's Windows locations: both are writable by administrators only, so no
  # configuration or module can be planted for the program (the mingw defaults would
  # be C:\usr\local\ssl, or the Linux build prefix, on the current drive).
  local openssldir="C:/Program Files/Common Files/SSL"
  mkdir -p "$bld"
  (cd "$bld" && CC=gcc-posix "$src/Configure" mingw64 no-shared no-tests \
      --cross-compile-prefix=$triplet- --prefix="C:/Program Files/OpenSSL" --libdir=lib -O2 \
      >configure.log) || { cat "$bld/configure.log"; die "OpenSSL Configure failed"; }
  make -C "$bld" -s OPENSSLDIR="$openssldir" build_generated >/dev/null
  make -C "$bld" -s -j$jobs OPENSSLDIR="$openssldir" libcrypto.a >/dev/null 2>"$bld/build.log" ||
    { tail -n 40 "$bld/build.log"; die "OpenSSL build failed"; }
  mkdir -p "$prefix/lib" "$prefix/include/openssl"
  cp "$bld/libcrypto.a" "$prefix/lib/"
  cp "$src"/include/openssl/*.h "$bld"/include/openssl/*.h "$prefix/include/openssl/"
}

# The reference (portable) Argon2; it uses Win32 threads on _WIN32.
build_argon2() {
  local src=$1/cryptsetup/lib/crypto_backend/argon2 obj=$1/argon2-build f
  mkdir -p "$obj" "$prefix/lib" "$prefix/include"
  for f in argon2 core encoding ref thread blake2/blake2b; do
    "$cc" -O2 -Wall -I"$src" -I"$src/blake2" -c "$src/$f.c" -o "$obj/${f##*/}.o"
  done
  rm -f "$prefix/lib/libargon2.a"
  $triplet-ar rcs "$prefix/lib/libargon2.a" "$obj"/*.o
  cp "$src/argon2.h" "$prefix/include/"
}

# Decoder and common parts only (the host only inflates).
build_brotli() {
  local src=$1/brotli/c obj=$1/brotli-build part f
  mkdir -p "$prefix/lib" "$prefix/include/brotli"
  for part in common dec; do
    mkdir -p "$obj/$part"
    for f in "$src/$part"/*.c; do
      "$cc" -O2 -Wall -I"$src/include" -c "$f" -o "$obj/$part/$(basename "$f" .c).o"
    done
    rm -f "$prefix/lib/libbrotli$part.a"
    $triplet-ar rcs "$prefix/lib/libbrotli$part.a" "$obj/$part"/*.o
  done
  cp "$src"/include/brotli/{decode,port,types}.h "$prefix/include/brotli/"
}

build_googletest() {
  local src=$1/googletest bld=$1/googletest-build
  cmake -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_STANDARD=20 -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >"$1/googletest-configure.log" ||
    { cat "$1/googletest-configure.log"; die "GoogleTest configure failed"; }
  cmake --build "$bld" -j $jobs >"$1/googletest-build.log" 2>&1 ||
    { tail -n 40 "$1/googletest-build.log"; die "GoogleTest build failed"; }
  cmake --install "$bld" >/dev/null
}

timed() {
  local what=$1 start=$SECONDS
  shift
  say "building $what"
  "$@"
  say "$what built in $((SECONDS - start)) s"
  timings+="$what $((SECONDS - start)) s"$'\n'
}

install_packages
key=$(cache_key)
cache="${MEROVA_CACHE:-$HOME/.cache/merova}/win-deps"
prefix="$cache/$key"
stamp="$prefix/.win-deps-complete"

if [[ ! -f $stamp ]]; then
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9
  if [[ ! -f $stamp ]]; then
    total=$SECONDS timings=""
    ensure_deb_src
    rm -rf "$prefix"
    mkdir -p "$prefix"
    work=$(mktemp -d "$cache/build.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    say "fetching source packages"
    fetch_sources "$work"
    timed "OpenSSL libcrypto" build_openssl "$work"
    timed "Argon2" build_argon2 "$work"
    timed "Brotli decoder" build_brotli "$work"
    timed "GoogleTest" build_googletest "$work"
    { echo "key $key"
      printf 'source %s\n' "${sources[@]}"
      "$cxx" --version | head -n1
      printf '%s' "$timings"; } >"$stamp.new"
    mv "$stamp.new" "$stamp"
    say "built in $((SECONDS - total)) s"
  fi
fi
say "prefix $prefix"
echo "$prefix" >&3
