#!/usr/bin/env bash
# The installed program on a private session bus (with its accessibility bus)
# and display, against the demo service on loopback (see deb_test.sh).
# Usage: in_session.sh ROOT WORK NEXT_PACKAGE WM_CLASS
set -euo pipefail
root="$1" work="$2" next="$3" wm_class="$4"
here="$root/tests/package"
fail() { echo "deb_test: FAIL: $*" >&2; [[ -f "$work/app.log" ]] && sed 's/^/  app: /' "$work/app.log" >&2; exit 1; }
step() { echo "--- $*"; }
drive() { /usr/bin/python3 "$here/atspi_drive.py" "$@" 2> >(grep -v Deprecat >&2); }
# A message box: its title from X (the accessibility bus names it by its kind).
titled() { timeout 60 xdotool search --sync --onlyvisible --pid "$1" --name "^$2\$" > /dev/null || fail "no window \"$2\""; }

export MEROVA_TEST_ROOT="$work/session"
mkdir -p "$MEROVA_TEST_ROOT"
source "$root/scripts/services.sh"
start_private_home
start_xvfb
# The updater works in the temporary folder: this run's own.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
unset NO_AT_BRIDGE
export WEBKIT_DISABLE_COMPOSITING_MODE=1

# The demo service on the ports the development build has compiled in; this
# network namespace is ours alone.
(cd "$root/service" && exec node --import tsx src/main.ts --port 8787 --https-port 8788 --test-faults \
  --update-version 0.1.3 --update-deb "$next") > "$work/service.log" 2>&1 &
service_pid=$!
_merova_cleanups+=("kill $service_pid 2>/dev/null")
for _ in $(seq 1 300); do grep -q "listening on" "$work/service.log" && break; sleep 0.1; done
grep -q "update feed at https://127.0.0.1:8788" "$work/service.log" || { cat "$work/service.log"; fail "demo service"; }
feed_control() { curl -sf -X POST -H 'Content-Type: application/json' -d "$1" http://127.0.0.1:8787/__test__/update-feed > /dev/null; }

step "the installed program shows the sign-in page"
/usr/bin/merova-desktop > "$work/app.log" 2>&1 &
app=$!
drive "$app" find "Sign in" "push button" || fail "no Sign in button"
drive "$app" find "Email" "entry" || fail "no Email field"
win="$(xdotool search --sync --onlyvisible --pid "$app" --name '^Merova ERP$' | head -1)"
got_class="$(xprop -id "$win" WM_CLASS)"
[[ "$got_class" == "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ]] || fail "window class $got_class, desktop entry says $wm_class"

step "a tampered package is refused"
feed_control '{"tamper": true}'
drive "$app" menu "Check for Updates…" || fail "menu"
titled "$app" "Update available"
drive "$app" dialog Information > "$work/dialog.txt" || fail "no update prompt"
cat "$work/dialog.txt"
grep -q "Version 0.1.3 is available." "$work/dialog.txt" || fail "update prompt"
drive "$app" press Information "Update now" || fail "Update now"
titled "$app" "Update failed"
drive "$app" dialog Error > "$work/dialog.txt" || fail "no failure dialog"
cat "$work/dialog.txt"
grep -qx "The update could not be installed: The signature verification failed" "$work/dialog.txt" || fail "refusal text"
drive "$app" press Error "OK" || fail "OK"
drive "$app" gone Error || fail "the failure dialog stays"
[[ ! -e "$MEROVA_PKEXEC_LOG" ]] || fail "a tampered package reached the installer: $(cat "$MEROVA_PKEXEC_LOG")"
[[ "$(dpkg-query -W -f '${Version}' merova-desktop)" == 0.1.2 ]] || fail "version changed"
grep -q "^\[update\] download/install failed: The signature verification failed$" "$work/app.log" || fail "log line"
ls -d "$TMPDIR"/merova-update-* 2> /dev/null && fail "the refused package was left on disk"

step "the genuine package goes to apt-get through pkexec; the program restarts"
feed_control '{"tamper": false}'
drive "$app" menu "Check for Updates…" || fail "menu"
titled "$app" "Update available"
drive "$app" press Information "Update now" || fail "Update now"
for _ in $(seq 1 600); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
kill -0 "$app" 2> /dev/null && fail "the program did not end after the update"
wait "$app" && status=0 || status=$?
[[ "$status" == 0 ]] || fail "the program ended with status $status"
cat "$MEROVA_PKEXEC_LOG"
grep -Eqx "/usr/bin/apt-get install --yes --no-remove $TMPDIR/merova-update-[A-Za-z0-9]+/merova-desktop_0\.1\.3_[a-z0-9]+\.deb" \
  "$MEROVA_PKEXEC_LOG" || fail "pkexec was not asked to run apt-get on the verified package"
[[ "$(dpkg-query -W -f '${Status} ${Version}' merova-desktop)" == "install ok installed 0.1.3" ]] || fail "0.1.3 not installed"
grep -q "^\[update\] installed 0.1.3; relaunching$" "$work/app.log" || fail "no relaunch line"
ls -d "$TMPDIR"/merova-update-* 2> /dev/null && fail "the installed package was left on disk"
restarted=""
for _ in $(seq 1 100); do restarted="$(pidof merova-desktop || true)"; [[ -n "$restarted" ]] && break; sleep 0.1; done
[[ -n "$restarted" ]] || fail "the program did not start again"
[[ "$(readlink "/proc/$restarted/exe")" == /usr/bin/merova-desktop ]] || fail "restarted $(readlink "/proc/$restarted/exe")"
drive "$restarted" find "Sign in" "push button" || fail "the restarted program shows no sign-in page"
kill "$restarted"
echo "installed program: sign-in page, tampered package refused, genuine package installed, restarted"
