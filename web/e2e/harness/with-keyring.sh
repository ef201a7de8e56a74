#!/bin/sh
# Runs "$@" inside a private D-Bus session with an unlocked, empty gnome-keyring,
# so the store's random database keys go to a real Secret Service that dies with the test.
set -e
exec dbus-run-session -- sh -c '
  echo | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null
  tries=0
  until dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then echo "gnome-keyring did not come up" >&2; exit 1; fi
    sleep 0.1
  done
  exec "$@"' sh "$@"
