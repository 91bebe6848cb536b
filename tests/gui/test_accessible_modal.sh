#!/usr/bin/env bash
# No screen reader acts behind a modal window of the program: while one is
# open, the main window's controls refuse every action and edit over the
# accessibility bus and read as insensitive, as they take no mouse or keys,
# and the modal window's own controls work. accessible_modal.py opens each
# modal window in turn, the about window through a D-Bus panel's menu, and
# last has an alarm go off under the about window. The rule is the
# program's own: it holds as well with the guard's answers in place of Qt's
# bridge's switched off.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_accessibility_bus
start_panel_watcher
start_panel_host "$WORK/host.log"

for guard in on off; do
    ZVONIBOR_ACCESSIBILITY_GUARD=$guard start_program "$BIN"
    "$PYTHON" "$TESTS/gui/accessible_modal.py" "$MAIN" || fail "guard $guard: calls behind a modal window"
    kill -0 "$APP" || fail "guard $guard: the program ended"
    quit_with_yes
    echo "ok: guard $guard: ended with code 0"
done
