#!/bin/sh
# Signs a file with the development minisign key (prehashed, as the updater expects): the stub
# installer by default, or the file named (a .deb for `--update-deb`); the signature goes beside it.
set -eu
keys="$(cd "$(dirname "$0")" && pwd)"
file="${1:-$keys/merova-desktop-setup.sh}"
rm -f "$file.minisig"
minisign -S -s "$keys/minisign.key" -m "$file" -x "$file.minisig" -t "merova development build (not for production)"
