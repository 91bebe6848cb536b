#!/usr/bin/env bash
# The program as a screen reader reads it: on a private D-Bus session with
# its own accessibility bus, first_contact.py asks for all its properties the
# moment it appears; accessible_tree.py finds the main window's controls by
# name and role, reads their properties all at once as other clients do,
# sends calls short of their arguments, then arms an alarm through the tree
# and switches off the alarm window; then the program is closed as usual.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_accessibility_bus

"$PYTHON" "$TESTS/gui/first_contact.py" "$WORK/listening" &
CLIENT=$!
PIDS+=($CLIENT)
wait_for test -e "$WORK/listening" || fail "the first client does not listen"
start_program "$BIN"
wait "$CLIENT" || fail "the first client"
"$PYTHON" "$TESTS/gui/accessible_tree.py" || fail "the accessible tree"

quit_with_yes
echo "ok: ended with code 0"
