#!/usr/bin/env bash
# The Debian package end to end: builds it from the Release build (reused when
# present), checks it with lintian, desktop-file-validate and appstreamcli,
# installs it with dpkg into a throw-away system (private mount, network and
# process namespaces over overlays of /usr, /etc and /var; nothing reaches the
# machine's own system or leaves loopback) and drives the installed program
# under Xvfb: the sign-in page, then updates from the demo service's loopback
# feed — a tampered package is refused, the genuine one goes to apt-get
# through the privilege prompt and the program restarts.
# Usage: deb_test.sh [package.deb]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
here="$root/tests/package"
work="$(mktemp -d /tmp/merova-deb-test.XXXXXX)"
chmod 755 "$work"
# MEROVA_KEEP_WORK=1 keeps the logs of a failed run.
trap '[[ -n "${MEROVA_KEEP_WORK:-}" ]] && echo "work: $work" || rm -rf "$work"' EXIT

fail() { echo "deb_test: FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }

deb="${1:-}"
if [[ -z "$deb" ]]; then
  step "building the package"
  deb="$("$root/scripts/package.sh" 2> "$work/build.log")" || { tail -30 "$work/build.log"; fail "package build"; }
fi
echo "package: $deb"
arch="$(dpkg --print-architecture)"

step "contents and control fields"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
app_id=tech.vantrel.merova.desktop
for path in /usr/bin/merova-desktop \
  /usr/share/applications/$app_id.desktop \
  /usr/share/metainfo/$app_id.metainfo.xml \
  /usr/share/man/man1/merova-desktop.1.gz \
  /usr/share/doc/merova-desktop/copyright \
  /usr/share/doc/merova-desktop/changelog.gz \
  /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
  /usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256,512x512}/apps/$app_id.png; do
  grep -qx "$path" "$work/contents" || fail "$path is not in the package"
done
if grep -v '^/usr/' "$work/contents" | grep -qv '^/$'; then fail "files outside /usr: $(grep -v '^/usr/' "$work/contents")"; fi
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# Computed from what the program links, so these must all be there.
tr ',|' '\n\n' <<< "$depends" | sed 's/^ *//; s/[ (].*//' > "$work/depends"
for lib in libc6 libstdc++6 libwebkit2gtk-4.1-0 libgtk-3-0 libsecret-1-0 libcups2 libcurl4 libssl3 libargon2-1 libbrotli1; do
  grep -qx "$lib" "$work/depends" || fail "Depends lacks $lib"
done

dpkg-deb -x "$deb" "$work/x"
step "desktop entry, AppStream metadata, icons"
desktop-file-validate "$work/x/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/x/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "Categories=Office;Finance;" "$work/x/usr/share/applications/$app_id.desktop" || fail "categories"
wm_class="$(sed -n 's/^StartupWMClass=//p' "$work/x/usr/share/applications/$app_id.desktop")"
for size in 16 22 24 32 48 64 128 256 512; do
  got="$(identify -format '%wx%h' "$work/x/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")"
  [[ "$got" == "${size}x${size}" ]] || fail "icon ${size}x${size} is $got"
done
zcat "$work/x/usr/share/man/man1/merova-desktop.1.gz" | man --warnings -l - > /dev/null 2> "$work/man.err" || true
[[ ! -s "$work/man.err" ]] || fail "man page: $(cat "$work/man.err")"
grep -q "ZETETIC LLC" "$work/x/usr/share/doc/merova-desktop/copyright" || fail "SQLCipher's licence notice"
# Compiled in, not read from the tree: no path of the checkout in the program.
if strings "$work/x/usr/bin/merova-desktop" | grep -qF "$root/"; then fail "the program names a path in the checkout"; fi

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian errors"; }
cat "$work/lintian.txt"

step "the update the feed offers: the same package as version 0.1.3, signed with the development key"
dpkg-deb -R "$deb" "$work/next"
sed -i 's/^Version: .*/Version: 0.1.3/' "$work/next/DEBIAN/control"
mkdir -p "$work/feed"
next="$work/feed/merova-desktop_0.1.3_${arch}.deb"
dpkg-deb --root-owner-group -b "$work/next" "$next" > /dev/null
sh "$root/service/dev-keys/sign-installer.sh" "$next" > /dev/null

if [[ "$(id -u)" != 0 ]] || ! unshare --mount --net --pid --fork --mount-proc true 2> /dev/null; then
  echo "deb_test: no namespaces here (needs root): checked the package's contents and lintian only"
  exit 0
fi
step "install into a throw-away system and run it"
unshare --mount --net --pid --fork --mount-proc --propagation private \
  bash "$here/in_namespace.sh" "$root" "$work" "$deb" "$next" "$wm_class"
echo "deb_test: ok"
