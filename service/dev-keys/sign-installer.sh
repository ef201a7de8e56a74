#!/bin/sh
# Signs the stub installer with the development minisign key (prehashed, as the updater expects).
set -eu
cd "$(dirname "$0")"
rm -f merova-desktop-setup.sh.minisig
minisign -S -s minisign.key -m merova-desktop-setup.sh -t "merova development build (not for production)"
