#!/usr/bin/env bash
# The windows without a task-bar entry under a window manager that offers to
# minimise them all the same (openbox draws the button): each one that it
# minimises comes back at once, since nothing could bring it back. The main
# window's minimise still hides it into the tray.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_tray

start_program "$BIN"
find_tray_icon

shown() { viewable "$1" && ! iconic "$1"; }
# Each change of the state that the window manager sets shows as a new entry
# of the spy's log; the value it reads may already be the next one.
state_changes() { grep -c WM_STATE "$WORK/wm_state.log"; }
changed_since() { [ "$(state_changes)" -gt "$1" ]; }
# The window titled $1, which what came before opens: the window manager
# minimises it on request, and it is shown again within 2 s. Sets WINDOW.
comes_back() {
    local spy before
    WINDOW=$(window_titled_within 10 "^$1\$")
    [ -n "$WINDOW" ] || fail "$1: not shown"
    xdotool windowactivate --sync "$WINDOW"
    xprop -spy -id "$WINDOW" WM_STATE >"$WORK/wm_state.log" 2>/dev/null &
    spy=$!
    PIDS+=("$spy")
    wait_for grep -q Normal "$WORK/wm_state.log" || fail "$1: no window state"
    before=$(state_changes)
    xdotool windowminimize "$WINDOW"
    wait_for changed_since "$before" || fail "$1: the window manager did not minimise it"
    wait_up_to 2 shown "$WINDOW" || fail "$1: left minimised"
    stop "$spy"
}
gone() { hidden "$WINDOW"; }

# The alarm window as the message's preview shows it, modally; "Выключить"
# closes it.
xdotool windowactivate --sync "$MAIN"
click "$MAIN" message_preview
comes_back 'Будильник'
xdotool key Return
wait_for gone || fail "Выключить did not close the preview"
echo "ok: the preview of the alarm window"

# The message's input box; Escape cancels it.
click "$MAIN" message_entry
comes_back 'Будильник'
xdotool key Escape
wait_for gone || fail "Escape did not close the input box"
echo "ok: the input box"

# The about window, from the tray menu; Enter closes it.
tray_command "О программе"
comes_back 'Звонибор - О программе'
xdotool key Return
wait_for gone || fail "Enter did not close the about window"
echo "ok: the about window"

# The question on closing the main window; No keeps the program.
wmctrl -i -c "$MAIN"
comes_back 'Подтверждение'
answer_no
echo "ok: the question box"

# The window of a ringing alarm, shown beside the main window.
choose_interval "$MAIN" 1
click "$MAIN" arm
comes_back 'Будильник'
alarm=$WINDOW
echo "ok: the alarm window while it rings"

# The main window's minimise hides it into the tray; the alarm window stays.
xdotool windowminimize "$MAIN"
wait_for hidden "$MAIN" || fail "minimise did not hide the main window"
program_answered "$alarm"
shown "$alarm" || fail "the main window's minimise took the alarm window along"
echo "ok: the main window hides into the tray, the alarm window stays"

xdotool windowactivate --sync "$alarm"
xdotool key Return
WINDOW=$alarm
wait_for gone || fail "Выключить did not close the alarm window"
# shellcheck disable=SC2046
xdotool mousemove $(icon_centre) click 1
wait_for main_shown || fail "the icon did not bring the main window back"
quit_with_yes
echo "ok: ended with code 0"
