#!/usr/bin/env bash
# The real program under a window manager: its title, client size, fixed
# frame, stay-on-top state and the question on every close.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop

start_program "$BIN"
main=$MAIN
[ "$(xdotool getwindowname "$main")" = "Звонибор" ] || fail "title"

geometry() { client_area "$main"; }
read -r x y w h <<<"$(geometry)"
[ "$w" = 200 ] && [ "$h" = 290 ] || fail "client size ${w}x$h"
hints=$(xprop -id "$main" WM_NORMAL_HINTS)
grep -q 'minimum size: 200 by 290' <<<"$hints" && grep -q 'maximum size: 200 by 290' <<<"$hints" \
    || fail "window is resizable: $hints"
xprop -id "$main" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "window can be maximised"
# Centred on the 1024x768 screen, give or take the frame.
[ $(( (x + 100 - 512) ** 2 < 400 )) = 1 ] && [ $(( (y + 145 - 384) ** 2 < 900 )) = 1 ] \
    || fail "not centred: $x,$y"
echo "ok: title, size, fixed frame, centred"

above() { state_has "$main" _NET_WM_STATE_ABOVE; }
not_above() { ! above; }
click "$main" on_top
wait_for above || fail "not kept on top"
[ "$(geometry)" = "$x $y $w $h" ] || fail "moved or resized by stay-on-top: $(geometry)"
viewable "$main" || fail "hidden by stay-on-top"
click "$main" on_top
wait_for not_above || fail "still on top"
[ "$(geometry)" = "$x $y $w $h" ] || fail "moved or resized by stay-on-top: $(geometry)"
echo "ok: stay on top in place, same window"

# No notification area here: minimising must leave a way back, so the window
# is minimised the ordinary way instead of hidden.
minimise_ordinary "without a tray"
echo "ok: without a tray, minimise is ordinary"

# Alt+F4 asks; Escape and the box's close button do nothing; No keeps the program.
xdotool windowactivate --sync "$main"
xdotool key --clearmodifiers alt+F4
wait_for question >/dev/null || fail "Alt+F4 did not ask"
box=$(question)
xdotool windowactivate --sync "$box"
xdotool key Escape
wmctrl -i -c "$box"
program_answered "$box"
[ -n "$(question)" ] || fail "Escape or the box's close button answered the question"
answer_no
kill -0 "$APP" || fail "No ended the program"
viewable "$main" || fail "No hid the window"
echo "ok: Alt+F4 asks, Escape and close ignored, No keeps running"

# The close button's request asks again; Yes, the default, ends with code 0.
quit_with_yes
echo "ok: Yes ends the program with code 0"

# On a screen scaled by 2 every size doubles: the window's pixel constants are
# device-independent, in the full and in the compact view.
QT_SCALE_FACTOR=2 start_program "$BIN"
main=$MAIN
read -r x y w h <<<"$(geometry)"
[ "$w" = 400 ] && [ "$h" = 580 ] || fail "scaled client size ${w}x$h"
xprop -id "$main" WM_NORMAL_HINTS | grep -q 'maximum size: 400 by 580' || fail "scaled frame not fixed"
click "$main" view 2
compact() { [ "$(geometry | cut -d' ' -f3-)" = "260 80" ]; }
wait_for compact || fail "scaled compact view: $(geometry)"
echo "ok: scaled by 2, full and compact view at twice the size"
quit_with_yes
