#!/usr/bin/env bash
# Inside private mount, network and PID namespaces (see deb_test.sh): a
# throw-away copy of the system, the package installed with dpkg, the
# installed program driven under Xvfb through the accessibility bus.
# Usage: in_namespace.sh ROOT WORK PACKAGE NEXT_PACKAGE WM_CLASS
set -euo pipefail
root="$1" work="$2" deb="$3" next="$4" wm_class="$5"
here="$root/tests/package"
fail() { echo "deb_test: FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }

# Loopback only: this network namespace has no other interface.
ip link set lo up
for d in usr etc var; do
  mkdir -p "$work/overlay/$d/upper" "$work/overlay/$d/work"
  mount -t overlay overlay -o "lowerdir=/$d,upperdir=$work/overlay/$d/upper,workdir=$work/overlay/$d/work" "/$d"
done

step "dpkg -i"
dpkg -i "$deb" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
[[ "$(dpkg-query -W -f '${Status} ${Version}' merova-desktop)" == "install ok installed 0.1.2" ]] || fail "not installed"
[[ -x /usr/bin/merova-desktop ]] || fail "/usr/bin/merova-desktop missing"

# The desktop's privilege prompt, played by the test: pkexec as root just
# runs what it is asked to, after writing down what that was.
cat > /usr/bin/pkexec <<'STUB'
#!/bin/sh
printf '%s\n' "$*" >> "$MEROVA_PKEXEC_LOG"
exec "$@"
STUB
chmod 755 /usr/bin/pkexec
export MEROVA_PKEXEC_LOG="$work/pkexec.log"

exec dbus-run-session -- bash "$here/in_session.sh" "$root" "$work" "$next" "$wm_class"
