#!/usr/bin/env bash
# The accessibility guard changes no answer that Qt's bridge gives to a
# well-formed call. The program runs once without the guard
# (ZVONIBOR_ACCESSIBILITY_GUARD=off) and once with it, each time with an
# alarm armed, its about window open and the question of closing it asked;
# accessible_answers.py sends the same table of calls to each kind of its
# objects, every call answered within 2 s, and the answers of the two runs
# must be the same. Each alarm comes on time. The tray is an X11 one, whose
# menu is the program's own window and so on the accessibility bus.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_accessibility_bus
start_tray

# Long enough for the table to be read before the alarm window changes
# what the program shows.
INTERVAL=15

for guard in off on; do
    ZVONIBOR_ACCESSIBILITY_GUARD=$guard start_program "$BIN"
    find_tray_icon
    choose_interval "$MAIN" $INTERVAL
    click "$MAIN" arm
    armed=$(now)
    note_alarm_window "$WORK/alarm-$guard" $((INTERVAL + 15)) &
    ALARM_SEEN=$!
    PIDS+=("$ALARM_SEEN")
    answers=("$PYTHON" "$TESTS/gui/accessible_answers.py" read "$WORK/answers-$guard.json")
    # The menu's table: read once its first item has the focus.
    rm -f "$WORK/listening"
    "$PYTHON" "$TESTS/gui/accessible_answers.py" menu "$WORK/answers-$guard.json" "$WORK/listening" &
    menu_table=$!
    wait_for test -e "$WORK/listening" || fail "guard $guard: the menu's table did not start"
    # shellcheck disable=SC2046
    xdotool mousemove $(icon_centre) click 3
    wait_for tray_menu >/dev/null || fail "guard $guard: no tray menu"
    xdotool key Down
    wait "$menu_table" || fail "guard $guard: the table of the tray menu"
    xdotool key Down Down Down Return
    # Off the icon: resting there shows its tool tip, a window of its own
    # that one run's reading would count and the other's not.
    read -r width height <<<"$(xdotool getdisplaygeometry)"
    xdotool mousemove $((width - 1)) $((height - 1))
    about=$(about_window)
    [ -n "$about" ] || fail "guard $guard: no about window"
    # Placed by the window manager before its places are read.
    xdotool windowactivate --sync "$about"
    "${answers[@]}" || fail "guard $guard: the table"
    # The about window is modal: the question comes once it is closed.
    xdotool key Return
    wmctrl -i -c "$MAIN"
    wait_for question >/dev/null || fail "guard $guard: closing did not ask"
    xdotool windowactivate --sync "$(question)"
    "${answers[@]}" windows || fail "guard $guard: the table of the question box"
    kill -0 "$APP" || fail "guard $guard: the program ended"

    wait "$ALARM_SEEN" || fail "guard $guard: no alarm"
    forget "$ALARM_SEEN"
    late=$(alarm_off_time "$armed" $INTERVAL "$(cat "$WORK/alarm-$guard")")
    on_time "$late" || fail "guard $guard: the alarm came $late s off its time"
    echo "ok: guard $guard: the alarm $late s off its time"

    answer_yes
done

"$PYTHON" "$TESTS/gui/accessible_answers.py" compare "$WORK/answers-off.json" "$WORK/answers-on.json"
