#!/usr/bin/env bash
# At the end of a field's text, where the caret stands after a click or
# typing, the program answers a screen reader's text calls as GTK 3's
# entries answer them: text_ends.py measures a GTK window's entries with the
# same texts live and compares each answer (the table it prints), then the
# program is closed as usual.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_accessibility_bus
start_program "$BIN"

"$PYTHON" "$TESTS/gui/text_ends.py" entries >>"$WORK/gtk.log" 2>&1 &
PIDS+=($!)
"$PYTHON" "$TESTS/gui/text_ends.py" compare || fail "the answers at the end of a text"

quit_with_yes
echo "ok: ended with code 0"
