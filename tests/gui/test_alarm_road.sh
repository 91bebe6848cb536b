#!/usr/bin/env bash
# One alarm as a person sets it, under openbox with a PulseAudio null sink
# and a tray host that starts after the program: minimise to the tray and
# come back, choose the interval mode with four seconds and a five-second
# delay, arm, see the tray picture turn green, see the message window at the
# target, hear the rings every five seconds, press "Выключить", hear them stop;
# then open the help from the tray menu.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop

start_sound_server
start_recording "$WORK/rings.raw"

start_program "$BIN"
main=$MAIN
# The tray host comes after the program: the icon must dock all the same.
start_tray
find_tray_icon
no_green() {
    local green
    read -r _ green <<<"$(dial_colours)"
    [ "$green" = 0 ]
}

# Minimising hides the window in the tray; a left click brings it back.
xdotool windowminimize "$main"
wait_for hidden "$main" || fail "minimise did not hide the window"
kill -0 "$APP" || fail "the program ended on minimise"
# shellcheck disable=SC2046
xdotool mousemove $(icon_centre) click 1
wait_for viewable "$main" || fail "a left click on the icon did not show the window"
echo "ok: minimised to the tray and back"

# Four seconds, the delay slider paged to its end (5 s), then the arm box.
choose_interval "$main" 4
click "$main" delay_end
no_green || fail "tray picture green before arming"
click "$main" arm
ARMED=$(now)
wait_up_to 2 tray_green || fail "tray picture did not turn green"
echo "ok: armed, tray picture green"

message=$(next_message_window)
SHOWN=$(now)
[ -n "$message" ] || fail "no message window"
on_time "$(alarm_off_time "$ARMED" 4 "$SHOWN")" 1.1 1.2 || fail "message window after $(since_armed "$SHOWN") s, not 4"
state_has "$message" _NET_WM_STATE_ABOVE || fail "message window not on top"
echo "ok: message window at the target, on top"

sleep 11.5 # three rings: at the target, +5 s, +10 s
xdotool windowactivate --sync "$message"
xdotool key Return
OFF=$(now)
wait_up_to 5 no_message_window || fail "Выключить did not close the message window"
# Past the time of the next two rings.
sleep 6
stop_recording
onsets=$(ring_onsets)
no_green || fail "tray picture still green after switching off"
echo "rings at: $(awk -v a="$ARMED" '{ printf "%.2f ", $1 - a }' <<<"$onsets") s after arming"
count=$(wc -l <<<"$onsets")
[ "$count" = 3 ] || fail "$count rings heard, not 3"
awk -v off="$OFF" 'NR > 1 { d = $1 - prev; if (d < 4.85 || d > 5.15) bad = 1 } { prev = $1; if ($1 > off) late = 1 }
    END { exit bad || late }' <<<"$onsets" || fail "rings not five seconds apart, or heard after switching off"
echo "ok: three rings five seconds apart, none after Выключить"

# "Справка" in the tray menu hands help.chm to the desktop, which opens it in
# its CHM viewer, titled with the help's own title.
tray_command Справка
viewer=$(help_window)
[ -n "$viewer" ] || fail "Справка did not open the help in a viewer"
end_help "$viewer"
echo "ok: Справка opens help.chm"

quit_with_yes
echo "ok: ended with code 0"
