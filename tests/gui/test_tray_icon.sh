#!/usr/bin/env bash
# The program's own icon in an X11 tray. It docks into a tray that starts
# after the program, and into one restarted while it runs with the picture
# and tool tip it has then; a tray that ends leaves no stray window on the
# screen, and minimising is then the ordinary one. Its pictures are those of
# the notification area at the tray's size, pixel for pixel. A press counts
# only released over the icon: the left button shows the window, the right
# opens the menu at the release, the middle does nothing. The tool tip shows
# on hover near the pointer, goes on leave and on a press, and an empty hint
# shows none. While a modal window is open, the icon and its menu still act.
# In a tray that offers a visual with alpha, the icon takes it and holds the
# picture's own pixels.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
[ -x "${TRAY_PICTURE:-}" ] || fail "TRAY_PICTURE names no program"
start_desktop

no_icon() { ! tray_icon >/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
menu_open() { tray_menu >/dev/null; }

# Minimising hides the window; a left click on the icon brings it back.
# Between the two, the command that follows $1 runs, if any.
minimise_into_tray() {
    xdotool windowminimize "$MAIN"
    wait_for in_tray || fail "$1: minimising did not hide the window into the tray"
    "${@:2}"
    # shellcheck disable=SC2046
    xdotool mousemove $(icon_centre) click 1
    wait_for main_shown || fail "$1: a click on the icon did not bring the window back"
}

# The icon on the screen is the picture $1 drawn for the tray's slot over
# the tray's background, which shows right of the icon.
picture_is() {
    local width height background
    read -r _ _ width height <<<"$(window_geometry "$icon")"
    import -window root -crop "${width}x${height}+${icon_x}+${icon_y}" "$WORK/shown.png"
    background=$(import -window root -crop "1x1+$((icon_x + width + 20))+$((icon_y + height / 2))" \
        -format '#%[hex:p{0,0}]' info:)
    QT_QPA_PLATFORM=offscreen "$TRAY_PICTURE" "$1" "$width" "$height" "$background" "$WORK/expected.png" \
        || fail "tray_picture failed"
    [ "$(compare -metric AE "$WORK/expected.png" "$WORK/shown.png" null: 2>&1)" = 0 ]
}
expect_picture() {
    wait_for picture_is "$1" || fail "$2: the icon is not the $1 picture: $(compare -metric AE \
        "$WORK/expected.png" "$WORK/shown.png" null: 2>&1) of its pixels differ"
}

no_tip() { ! tool_tip >/dev/null; }
# Shown within 30 px across and 60 px up or down of the pointer at the
# icon's centre.
tip_near_icon() {
    local x y cx cy
    read -r x y <<<"$(tool_tip)" || return 1
    read -r cx cy <<<"$(icon_centre)"
    [ $(((x - cx) ** 2 <= 900 && (y - cy) ** 2 <= 3600)) = 1 ]
}
# The pointer away from the icon, on the empty desktop: no window of the
# program sees it come or go.
AWAY='900 100'
# Hovering shows the tip, leaving hides it, and so does a press (released
# off the icon, where it does nothing else). With no window of the program
# shown, as here, no focus moves at the press, which would close Qt's tips
# by itself. A tip goes by itself 10 s after it showed: one that a leave or
# a press closes is gone well before.
expect_tip() {
    # shellcheck disable=SC2086
    xdotool mousemove $AWAY
    wait_for no_tip || fail "$1: a tool tip is left from before"
    # shellcheck disable=SC2046
    xdotool mousemove $(icon_centre)
    wait_for tip_near_icon || fail "$1: hovering the icon showed no tool tip near it (tip at: $(tool_tip || true))"
    # shellcheck disable=SC2086
    xdotool mousemove $AWAY
    wait_up_to 2 no_tip || fail "$1: the tool tip stayed after the pointer left"
    # shellcheck disable=SC2046
    xdotool mousemove $(icon_centre)
    wait_for tip_near_icon || fail "$1: hovering again showed no tool tip"
    xdotool mousedown 1
    wait_up_to 2 no_tip || fail "$1: the tool tip stayed at a press"
    # shellcheck disable=SC2086
    xdotool mousemove $AWAY mouseup 1
}
expect_no_tip() {
    # shellcheck disable=SC2046,SC2086
    xdotool mousemove $AWAY sleep 0.2 mousemove $(icon_centre)
    past_tip_delay
    no_tip || fail "$1: an empty hint showed a tool tip"
    # shellcheck disable=SC2086
    xdotool mousemove $AWAY
}

# No small window of the program on the screen once it has answered: a tray
# that ends leaves the icon waiting, not shown on the root.
no_stray_icon() {
    program_answered
    no_icon || fail "$1: the icon stayed on the screen without a tray"
}

# ---- A tray that starts after the program -------------------------------------
start_program "$BIN"
program_answered
no_icon || fail "an icon shows without a tray"
minimise_ordinary "before a tray"
start_tray
find_tray_icon
icon=$(tray_icon | cut -d' ' -f1)
expect_picture startup "docked into a tray started after the program"
expect_no_tip "at start"
minimise_into_tray "a tray started after the program"
echo "ok: no icon and the ordinary minimise until a tray starts, then the start-up picture; no tool tip"

# ---- Clicks -------------------------------------------------------------------
# Each row: the button pressed on the icon, how far right of the press it is
# released (300: beside the tray, off the icon), and what must follow within a
# second with the window hidden in the tray.
xdotool windowminimize "$MAIN"
wait_for in_tray || fail "minimising did not hide the window"
for row in "1 300 nothing" "3 300 nothing" "2 0 nothing" "3 3 menu" "1 2 window"; do
    read -r button offset follows <<<"$row"
    # shellcheck disable=SC2046
    xdotool mousemove $(icon_centre) mousedown "$button" sleep 0.3 mousemove_relative "$offset" 0 sleep 0.3 \
        mouseup "$button"
    case $follows in
    nothing)
        program_answered
        ! main_shown || fail "button $button released $offset px right: the window showed"
        ! menu_open || fail "button $button released $offset px right: the menu opened"
        ;;
    menu)
        wait_for menu_open || fail "button $button released on the icon: no menu"
        read -r _ menu_x menu_y <<<"$(tray_menu)"
        read -r cx cy <<<"$(icon_centre)"
        # The menu opens upwards from the bottom of the screen, to the right of the pointer.
        [ "$menu_x" = $((cx + offset)) ] || fail "menu at x $menu_x, the release at $((cx + offset))"
        [ "$menu_y" -lt "$cy" ] || fail "menu at y $menu_y, below the release at $cy"
        xdotool key Escape
        wait_for no_tray_menu || fail "Escape did not close the menu"
        ! main_shown || fail "the right button showed the window"
        ;;
    window)
        wait_for main_shown || fail "button $button released on the icon: the window did not show"
        ;;
    esac
    echo "ok: button $button released $offset px right of the press: $follows"
done

# ---- While a modal window is open --------------------------------------------
# The about window, from the tray menu, with the main window hidden in the
# tray. Meanwhile a left click shows the main window, and "Выход" from the
# menu asks at once; No keeps the program.
xdotool windowminimize "$MAIN"
wait_for in_tray || fail "minimising did not hide the window"
tray_command "О программе"
about=$(about_window)
[ -n "$about" ] || fail "the tray menu's О программе showed no about window"
# shellcheck disable=SC2046
xdotool mousemove $(icon_centre) click 1
wait_for main_shown || fail "with the about window open, a click on the icon did not show the window"
tray_command Выход
wait_for question >/dev/null || fail "with the about window open, Выход from the tray menu did not ask"
answer_no
close_about "$about"
echo "ok: with a modal window open, the icon shows the window and the menu's Выход asks at once"

# ---- A tray restarted while the program runs --------------------------------
# Each way a tray lets the icon go: closing, when it unmaps its icons;
# killed, when the server puts the icons it held back on the root, mapped;
# or, running on, putting the icon back on the root (then it is closed).
# The next tray is 24 pixels high, or 40: trayer then gives the icon a slot
# 38 high, where the picture is centred.
# Armed for 59 s meanwhile: the green picture and the alarm's hint, which
# the icon keeps for the next tray; disarmed, the idle picture.
ROOT=$(xwininfo -root | awk '/Window id:/ { print $4 }')
for row in "TERM 40" "KILL 24" "release 24"; do
    read -r how height <<<"$row"
    choose_interval "$MAIN" 59
    click "$MAIN" arm
    wait_for armed || fail "not armed"
    expect_picture armed "armed"
    # Coming from the main window, whose leave closes Qt's tips, the tip
    # shows and stays.
    # shellcheck disable=SC2046
    xdotool mousemove --window "$MAIN" 100 100 sleep 0.3 mousemove $(icon_centre) sleep 1.5
    tip_near_icon || fail "armed: coming from the main window, the pointer on the icon has no tool tip near it"
    # The menu, closed with the pointer still on the icon, where it did not
    # come: no tip follows.
    xdotool click 3
    wait_for menu_open || fail "armed: no tray menu"
    xdotool key Escape
    wait_for no_tray_menu || fail "Escape did not close the menu"
    past_tip_delay
    no_tip || fail "armed: the tool tip came back as the menu closed"
    # shellcheck disable=SC2086
    xdotool mousemove $AWAY
    if [ "$how" = release ]; then
        xdotool windowreparent "$icon" "$ROOT"
    else
        kill -"$how" "$TRAYER"
        # Gone, and the server has done with its windows.
        wait_for ended "$TRAYER" || fail "the tray did not end at $how"
    fi
    no_stray_icon "the tray let go ($how)"
    minimise_ordinary "after the tray let go ($how)"
    stop "$TRAYER"
    start_tray "$height"
    find_tray_icon
    icon=$(tray_icon | cut -d' ' -f1)
    expect_picture armed "docked into the tray restarted after $how"
    minimise_into_tray "the tray restarted after $how" expect_tip "docked into the tray restarted after $how"
    click "$MAIN" arm
    wait_for disarmed || fail "not disarmed"
    expect_picture idle "disarmed"
    echo "ok: the tray let go ($how): no stray icon, the ordinary minimise; restarted $height high: the icon back, green," \
        "with its tool tip; disarmed, the idle picture"
done

# ---- A tray that offers a visual with alpha ---------------------------------
# The icon takes the visual, and holds the picture's pixels, alpha and all, as
# the server composites them: nothing of a background. It fills the tray's
# square slot, 30 pixels.
stop "$TRAYER"
"$PYTHON" "$TESTS/gui/argb_tray.py" run 30 "$WORK/argb.log" >>"$WORK/argb_tray.log" 2>&1 &
ARGB_TRAY=$!
PIDS+=("$ARGB_TRAY")
docked_with_alpha() { grep -q '^docked ' "$WORK/argb.log" 2>/dev/null; }
wait_for docked_with_alpha || fail "the icon did not dock into the tray with alpha"
icon=$(awk '/^docked/ { print $2 }' "$WORK/argb.log")
xwininfo -id "$icon" | grep -q 'Depth: 32' || fail "the icon did not take the tray's visual: $(xwininfo -id "$icon" | grep Depth)"
QT_QPA_PLATFORM=offscreen "$TRAY_PICTURE" idle 30 30 transparent "$WORK/expected.raw" || fail "tray_picture failed"
alpha_picture_is_idle() {
    "$PYTHON" "$TESTS/gui/argb_tray.py" shot "$icon" "$WORK/shown.raw" && cmp -s "$WORK/expected.raw" "$WORK/shown.raw"
}
wait_for alpha_picture_is_idle || fail "in the tray with alpha the icon is not the idle picture:" \
    "$(cmp -l "$WORK/expected.raw" "$WORK/shown.raw" 2>&1 | wc -l) bytes differ"
read -r _ icon_x icon_y icon_size <<<"$(tray_icon)"
minimise_into_tray "the tray with alpha"
stop "$ARGB_TRAY"
no_stray_icon "the tray with alpha ended"
echo "ok: a tray with alpha: the icon takes its visual and holds the idle picture's own pixels"

quit_with_yes
echo "ok: ended with code 0"
