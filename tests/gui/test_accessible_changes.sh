#!/usr/bin/env bash
# A control the user can't change can't be changed over the accessibility
# bus, and no position or length given to an edit stalls the program. With
# an alarm armed, so that its settings are disabled, accessible_changes.py
# edits the sound field, sets the seconds field and the delay slider and
# clicks buttons and boxes, and sends edits far outside the text: each is
# refused at once and changes nothing. The alarm then fires on time, rings
# and shows its window, with no error box; switched off, the same
# well-formed edits of the enabled controls work as before.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_accessibility_bus
start_sound_server
start_recording "$WORK/rings.raw"

changes() { "$PYTHON" "$TESTS/gui/accessible_changes.py" "$@"; }
INTERVAL=8
changes armed "$WORK/ready" "$WORK/go" &
CLIENT=$!
PIDS+=("$CLIENT")
start_program "$BIN"
wait_for test -e "$WORK/ready" || fail "the client did not find the controls"
choose_interval "$MAIN" $INTERVAL
click "$MAIN" arm
ARMED=$(now)
touch "$WORK/go"
wait "$CLIENT" || fail "calls while armed"
forget "$CLIENT"

message=$(next_message_window)
[ -n "$message" ] || fail "no alarm window"
late=$(alarm_off_time "$ARMED" $INTERVAL)
on_time "$late" || fail "the alarm window came $late s off its time"
# The first ring's sound, recorded whole.
sleep 1.5
stop_recording
first_ring=$(ring_onsets | head -n1)
[ -n "$first_ring" ] || fail "no ring heard"
ring_late=$(alarm_off_time "$ARMED" $INTERVAL "$first_ring")
on_time "$ring_late" || fail "the ring came $ring_late s off its time"
program_answered "$message"
[ "$(count_titled '^Ошибка$')" = 0 ] || fail "an error box at firing"
echo "ok: the alarm window $late s and the ring $ring_late s off their time, no error box"

xdotool windowactivate --sync "$message"
xdotool key Return
changes disarmed || fail "changes after disarming"
kill -0 "$APP" || fail "the program ended"
quit_with_yes
echo "ok: ended with code 0"
