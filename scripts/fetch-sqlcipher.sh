#!/usr/bin/env bash
# Fetches the pinned SQLCipher amalgamation from the npm registry and checks
# its integrity hash before unpacking it into third_party/sqlcipher/src.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$root/third_party/sqlcipher/src"
pkg="@commapp/sqlcipher-amalgamation@4.5.5"
integrity="sha512-Ebi6aNWlh5qr2fWGaHVvahCBRZtbs63hStQmUOIA8zhfiJT3S0ZgQ0Oby0Pwh12DWP2uRs03am1LFuxgcdegoQ=="

[[ -f "$dest/sqlite3.c" ]] && exit 0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack "$pkg" --silent >/dev/null)
tarball="$(ls "$work"/*.tgz)"
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [[ "$actual" != "$integrity" ]]; then
  echo "fetch-sqlcipher: integrity mismatch for $pkg" >&2
  exit 1
fi
mkdir -p "$work/x" "$dest"
tar -xzf "$tarball" -C "$work/x"
cp "$work/x/package/src/"* "$dest/"
echo "fetch-sqlcipher: $pkg unpacked into third_party/sqlcipher/src"
