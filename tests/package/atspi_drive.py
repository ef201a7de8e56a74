#!/usr/bin/python3
"""Reads and drives a running program through the accessibility bus (AT-SPI).

The installed program is a release build without WebDriver automation, so the
package test sees its window the way a screen reader does.

  atspi_drive.py PID find TEXT [ROLE]  wait until TEXT shows in PID's windows (on a node of ROLE)
  atspi_drive.py PID menu ITEM         activate the menu item named ITEM
  atspi_drive.py PID dialog NAME       wait for the dialog NAME, print its texts
  atspi_drive.py PID press NAME BTN    press the button BTN of the dialog NAME
  atspi_drive.py PID gone NAME         wait until no dialog NAME is showing

A GTK message box's accessible name is its kind ("Information", "Warning",
"Error"), not its title.

Waits are bounded by $ATSPI_WAIT seconds (default 60); exit status 1 when a
wait runs out.
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WAIT = float(os.environ.get("ATSPI_WAIT", "60"))
MAX_NODES = 20000


def apps(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                yield app
        except Exception:  # an application that went away meanwhile
            continue


def walk(node, seen):
    """Every node under `node`, across the web view's process boundary."""
    stack = [node]
    while stack and seen[0] < MAX_NODES:
        n = stack.pop()
        seen[0] += 1
        yield n
        try:
            count = n.get_child_count()
        except Exception:
            continue
        for i in reversed(range(count)):
            try:
                child = n.get_child_at_index(i)
            except Exception:
                child = None
            if child is not None:
                stack.append(child)


def texts_of(node):
    out = []
    try:
        name = node.get_name()
        if name:
            out.append(name)
        if "Text" in node.get_interfaces():
            t = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
            if t and t != name:
                out.append(t)
    except Exception:
        pass
    return out


def nodes(pid):
    seen = [0]
    for app in apps(pid):
        yield from walk(app, seen)


def until(what, probe, pid=None):
    end = time.monotonic() + WAIT
    while time.monotonic() < end:
        found = probe()
        if found is not None:
            return found
        time.sleep(0.5)
    print(f"atspi: gave up waiting for {what}", file=sys.stderr)
    if pid is not None:
        for app in apps(pid):
            for i in range(app.get_child_count()):
                win = app.get_child_at_index(i)
                print(f"  showing: {role(win)} {win.get_name()!r}", file=sys.stderr)
    sys.exit(1)


def role(node):
    try:
        return node.get_role_name()
    except Exception:
        return ""


def dialogs(pid, title):
    for app in apps(pid):
        for i in range(app.get_child_count()):
            win = app.get_child_at_index(i)
            if win is not None and role(win) in ("dialog", "alert") and win.get_name() == title:
                yield win


def act(node):
    if "Action" not in node.get_interfaces():
        return False
    return Atspi.Action.do_action(node, 0)


def main(argv):
    pid, cmd, args = int(argv[1]), argv[2], argv[3:]
    if cmd == "find":
        text, want = args[0], (args[1] if len(args) > 1 else None)
        hit = until(f"text {text!r}", lambda: next(
            (f"{role(n)}: {t}" for n in nodes(pid) if want is None or role(n) == want for t in texts_of(n) if text in t),
            None))
        print(hit)
    elif cmd == "menu":
        item = until(f"menu item {args[0]!r}",
                     lambda: next((n for n in nodes(pid) if role(n) == "menu item" and n.get_name() == args[0]), None))
        if not act(item):
            sys.exit(f"atspi: cannot activate {args[0]!r}")
    elif cmd == "dialog":
        win = until(f"dialog {args[0]!r}", lambda: next(dialogs(pid, args[0]), None), pid)
        for n in walk(win, [0]):
            if role(n) == "label":
                for t in texts_of(n):
                    print(t)
    elif cmd == "press":
        title, label = args

        def button():
            for win in dialogs(pid, title):
                for n in walk(win, [0]):
                    if role(n) == "push button" and n.get_name() == label:
                        return n
            return None

        if not act(until(f"button {label!r} of {title!r}", button)):
            sys.exit(f"atspi: cannot press {label!r}")
    elif cmd == "gone":
        until(f"dialog {args[0]!r} to close", lambda: True if next(dialogs(pid, args[0]), None) is None else None)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
