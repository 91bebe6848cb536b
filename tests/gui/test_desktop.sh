#!/usr/bin/env bash
# The real program as the desktop shows it, under openbox with a tray host:
# the frame centred at the first showing, the windows at their sizes, the
# arrow keys moving the focus, the delay slider's channel and end stops,
# one task-bar entry, the tray icon acting at the release, and a modal window
# that keeps the program's other windows from changing.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_tray

start_program "$BIN"
main=$MAIN
find_tray_icon

frame() {
    local x y w h l r t b
    read -r x y w h <<<"$(client_area "$1")"
    IFS=', ' read -r l r t b <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | cut -d= -f2)"
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
# The program's windows that a task bar lists.
taskbar() {
    for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
        [ "$(xprop -id "$w" _NET_WM_PID | awk '{print $NF}')" = "$APP" ] || continue
        state_has "$w" _NET_WM_STATE_SKIP_TASKBAR || printf '%d\n' "$w"
    done
}

# The frame, title bar included, centred on the 1024x768 screen.
read -r fx fy fw fh <<<"$(frame "$main")"
[ $(( (2 * fx + fw - 1024) ** 2 <= 4 && (2 * fy + fh - 768) ** 2 <= 4 )) = 1 ] \
    || fail "frame $fw x $fh at $fx,$fy is not centred"
[ "$(client_area "$main" | cut -d' ' -f3-)" = "200 290" ] || fail "main window $(client_area "$main")"
[ "$(taskbar)" = "$main" ] || fail "task bar entries: $(taskbar)"
echo "ok: frame centred, 200x290, the main window's task-bar entry alone"

# A press that ends off a box focuses it without ticking it.
focus_box() {
    local x y
    read -r x y <<<"$(control_at "$1")"
    [ -n "$y" ] || exit 1 # control_at has told why
    xdotool mousemove --window "$main" "$x" "$y" mousedown 1 mousemove --window "$main" 195 "$y" mouseup 1
}
# The arm box's Right reaches "Поверх всех": Space then keeps the window on top.
focus_box arm
xdotool key Right space
wait_for state_has "$main" _NET_WM_STATE_ABOVE || fail "Right from the arm box did not reach Поверх всех"
# ... whose Left goes back: Space there arms, and the tray picture turns green.
xdotool key space Left space
wait_for tray_green || fail "Left from Поверх всех did not reach the arm box"
state_has "$main" _NET_WM_STATE_ABOVE && fail "Space on Поверх всех did not untick it"
xdotool key space
not_green() { ! tray_green; }
wait_for not_green || fail "the arm box did not untick"
echo "ok: arrow keys move the focus between the boxes in tab order"

# The delay slider, its thumb at the left end: the picture of its right
# end, where a page moves the thumb.
read -r end_x end_y <<<"$(control_at delay_end)"
[ -n "$end_y" ] || exit 1 # control_at has told why
slider() { import -window root -crop "14x13+$((fx + 1 + end_x - 4))+$((fy + 21 + end_y - 4))" "$WORK/$1.png"; }
tip_shown() { tool_tip >/dev/null; }
# No hint before its first notification: a pointer resting on it shows none.
point_at "$main" delay_ticks
past_tip_delay "$main"
tip_shown && fail "the slider has a hint before any change"
# A click on the ticks' row focuses it and moves nothing; Left at 2 is an end
# stop, yet it sets the hint.
xdotool click 1 key Left mousemove_relative 2 0
wait_for tip_shown || fail "Left at the end stop set no hint"
# A click a few pixels below the groove, beside the thumb, pages to 5.
no_tip() { ! tip_shown; }
xdotool mousemove 600 10
wait_for no_tip || fail "the hint stays"
slider before
click "$main" delay_beside_thumb
moved() { slider now; ! compare -metric AE "$WORK/before.png" "$WORK/now.png" null: 2>/dev/null; }
wait_for moved || fail "a click in the channel's band beside the thumb did not page"
echo "ok: the slider's end stop reports, its whole band beside the thumb pages"

# Armed for 3 s and hidden in the tray: the alarm window comes up, and the
# task bar lists nothing of the program.
choose_interval "$main" 3
click "$main" arm
wait_for tray_green || fail "not armed"
xdotool windowminimize "$main"
wait_for hidden "$main" || fail "minimise did not hide the window"
[ -z "$(taskbar)" ] || fail "task bar entries while hidden: $(taskbar)"
alarm=$(next_message_window)
[ -n "$alarm" ] || fail "no alarm window"
wait_for state_has "$alarm" _NET_WM_STATE_SKIP_TASKBAR || fail "the alarm window has a task-bar entry"
[ -z "$(taskbar)" ] || fail "task bar entries while hidden: $(taskbar)"
echo "ok: one task-bar entry, none while hidden, none for the alarm window"

# Holding the left button on the icon shows nothing yet; the release does.
# shellcheck disable=SC2046
xdotool mousemove $(icon_centre) mousedown 1
program_answered "$alarm"
main_shown && fail "the press on the icon showed the window"
xdotool mouseup 1
wait_for main_shown || fail "the release on the icon did not show the window"
main=$MAIN
[ "$(taskbar)" = "$main" ] || fail "task bar entries: $(taskbar)"
# The right button opens the menu at the release, where the mouse is then.
xdotool mousedown 3
program_answered "$alarm"
tray_menu >/dev/null && fail "the press opened the menu"
xdotool mousemove_relative 3 0 mouseup 3
wait_for tray_menu >/dev/null || fail "the release did not open the menu"
read -r _ menu_x _ <<<"$(tray_menu)"
[ "$menu_x" = $((icon_x + icon_size / 2 + 3)) ] || fail "menu at $menu_x, the release at $((icon_x + icon_size / 2 + 3))"
echo "ok: the tray icon acts at the release"

# "О программе": the about window at its size, off the task bar, transient.
xdotool key Down Down Down Down Return
about=$(about_window)
[ -n "$about" ] || fail "no about window"
[ "$(client_area "$about" | cut -d' ' -f3-)" = "300 100" ] || fail "about window $(client_area "$about")"
state_has "$about" _NET_WM_STATE_SKIP_TASKBAR || fail "the about window has a task-bar entry"
xprop -id "$about" WM_TRANSIENT_FOR | grep -q 'window id' || fail "the about window is transient for nothing"
echo "ok: about window 300x100, off the task bar, transient"

# While it is open, the other windows' close, minimise and activation change
# nothing, and it stays above them.
modal_in_front() {
    main_shown && [ "$(active_window)" = "$1" ] && stacked_above "$1" "$MAIN" && stacked_above "$1" "$alarm"
}
still() {
    local modal=$1
    main_shown || fail "no main window"
    main=$MAIN
    wmctrl -i -c "$main"
    wmctrl -i -c "$alarm"
    xdotool windowminimize "$main"
    program_answered "$modal"
    [ "$(xdotool search --onlyvisible --name '^Подтверждение$' | grep -vc "^$modal\$")" = 0 ] \
        || fail "closing the main window asked"
    main_shown || fail "the main window was minimised"
    viewable "$alarm" || fail "the alarm window was closed"
    tray_green || fail "the alarm was switched off"
    xdotool windowactivate "$MAIN"
    program_answered "$modal"
    wait_for modal_in_front "$modal" || fail "activating the main window put it above the modal window"
    read -r mx my _ <<<"$(frame "$MAIN")"
    xdotool mousemove $((mx + 60)) $((my + 8)) click 1
    program_answered "$modal"
    wait_for modal_in_front "$modal" || fail "a click on the main window's title put it above the modal window"
}
still "$about"
xdotool key Return
wait_for hidden "$about" || fail "Enter did not close the about window"
echo "ok: about window: the others refuse close, minimise and activation; it stays in front"

# The same for a message box: the question on closing the main window.
main_shown || fail "no main window"
wmctrl -i -c "$MAIN"
wait_for question >/dev/null || fail "closing did not ask"
box=$(question)
still "$box"
answer_no
echo "ok: question box: the same"

xdotool windowactivate --sync "$alarm"
xdotool key Return
wait_for not_green || fail "Выключить did not switch the alarm off"
main_shown || fail "no main window"
quit_with_yes
echo "ok: ended with code 0"
