#!/usr/bin/env bash
# The program as a screen reader reads it: on a private D-Bus session with
# its own accessibility bus, first_contact.py asks for all its properties the
# moment it appears; accessible_tree.py finds the main window's controls by
# name and role, reads their properties all at once as other clients do,
# sends calls short of their arguments, then arms an alarm through the tree
# and switches off the alarm window; then the program is closed as usual.
set -euo pipefail
BIN=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../desktop.sh"
start_display
start_window_manager

start_session_bus
/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
PIDS+=($!)
# Asked of the bus itself: asking the launcher would have the bus start another.
a11y_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
wait_for a11y_bus || fail "the accessibility bus did not start"
# Qt otherwise waits for a screen reader to switch accessibility on.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Debian's python, which has pyatspi and GLib's bindings, whatever python3
# comes first on PATH.
/usr/bin/python3 "$HERE/first_contact.py" "$WORK/listening" &
CLIENT=$!
PIDS+=($CLIENT)
wait_for test -e "$WORK/listening" || fail "the first client does not listen"
start_program "$BIN"
wait "$CLIENT" || fail "the first client"
/usr/bin/python3 "$HERE/accessible_tree.py" || fail "the accessible tree"

quit_with_yes
echo "ok: ended with code 0"
