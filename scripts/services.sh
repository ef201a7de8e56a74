# Private test services, sourced by the test scripts. Each start_* function
# starts one real component for this run only and registers its clean-up.
# Everything lives under $MEROVA_TEST_ROOT and listens on loopback or a socket.

_merova_cleanups=()
merova_cleanup() {
  local i
  for ((i = ${#_merova_cleanups[@]} - 1; i >= 0; i--)); do eval "${_merova_cleanups[i]}" || true; done
}
trap merova_cleanup EXIT

# A private home, XDG folders and runtime directory.
start_private_home() {
  export MEROVA_TEST_ROOT="${MEROVA_TEST_ROOT:-$(mktemp -d /tmp/merova-test.XXXXXX)}"
  chmod 755 "$MEROVA_TEST_ROOT"
  export HOME="$MEROVA_TEST_ROOT/home"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$MEROVA_TEST_ROOT/runtime"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  _merova_cleanups+=("rm -rf '$MEROVA_TEST_ROOT'")
}

# gnome-keyring's Secret Service on the current (private) session bus.
start_keyring() {
  [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || { echo "start_keyring: no session bus" >&2; return 1; }
  local saved_display="${DISPLAY:-}"
  unset DISPLAY
  echo | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null
  [[ -n "$saved_display" ]] && export DISPLAY="$saved_display"
  local i
  for i in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && return 0
    sleep 0.1
  done
  echo "start_keyring: org.freedesktop.secrets did not appear" >&2
  return 1
}

# A private CUPS scheduler on a socket under $MEROVA_TEST_ROOT/cups.
start_cupsd() {
  local b="$MEROVA_TEST_ROOT/cups"
  mkdir -p "$b"/{etc,spool,tmp,cache,state,log,out}
  chmod -R 755 "$b"
  cat > "$b/etc/cups-files.conf" <<CONF
ServerRoot $b/etc
RequestRoot $b/spool
TempDir $b/tmp
CacheDir $b/cache
StateDir $b/state
AccessLog $b/log/access_log
ErrorLog $b/log/error_log
PageLog $b/log/page_log
Printcap $b/etc/printcap
FileDevice Yes
SystemGroup root
CONF
  cat > "$b/etc/cupsd.conf" <<CONF
Listen $b/cups.sock
Browsing No
DefaultAuthType None
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cupsd -f -c "$b/etc/cupsd.conf" -s "$b/etc/cups-files.conf" &
  local pid=$!
  _merova_cleanups+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
  export CUPS_SERVER="$b/cups.sock" MEROVA_CUPS_DIR="$b"
  unset PRINTER LPDEST
  local i
  for i in $(seq 1 100); do
    lpstat -r 2>/dev/null | grep -q 'is running' && return 0
    sleep 0.1
  done
  echo "start_cupsd: scheduler did not start (see $b/log/error_log)" >&2
  return 1
}

# A virtual X display.
start_xvfb() {
  local n
  for n in $(seq 90 120); do [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break; done
  Xvfb ":$n" -screen 0 1680x1050x24 -nolisten tcp >/dev/null 2>&1 &
  local pid=$!
  _merova_cleanups+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    [[ -e "/tmp/.X11-unix/X$n" ]] && return 0
    sleep 0.1
  done
  echo "start_xvfb: display :$n did not come up" >&2
  return 1
}
