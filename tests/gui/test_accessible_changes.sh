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
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../desktop.sh"
start_desktop
start_accessibility_bus
start_sound_server
start_recording "$WORK/rings.raw"

changes() { /usr/bin/python3 "$HERE/accessible_changes.py" "$@"; }
INTERVAL=8
changes armed "$WORK/ready" "$WORK/go" &
CLIENT=$!
PIDS+=("$CLIENT")
start_program "$BIN"
wait_for test -e "$WORK/ready" || fail "the client did not find the controls"
choose_interval "$MAIN" $INTERVAL
click "$MAIN" arm
DUE=$(awk -v a="$(now)" -v i=$INTERVAL 'BEGIN { printf "%.3f", a + i }')
touch "$WORK/go"
wait "$CLIENT" || fail "calls while armed"
forget "$CLIENT"

off_time() { awk -v due="$DUE" -v t="$1" 'BEGIN { d = t - due; printf "%.2f", d }'; }
within() { awk -v d="$1" 'BEGIN { exit !(d >= -1.2 && d <= 1.2) }'; }
message=$(timeout 15 xdotool search --sync --onlyvisible --name '^Будильник$' | head -n1) || true
[ -n "$message" ] || fail "no alarm window"
late=$(off_time "$(now)")
within "$late" || fail "the alarm window came $late s off its time"
sleep 1.5
stop_recording
first_ring=$(ring_onsets | head -n1)
[ -n "$first_ring" ] || fail "no ring heard"
ring_late=$(off_time "$first_ring")
within "$ring_late" || fail "the ring came $ring_late s off its time"
if xdotool search --onlyvisible --name '^Ошибка$' >/dev/null; then fail "an error box at firing"; fi
echo "ok: the alarm window $late s and the ring $ring_late s off their time, no error box"

xdotool windowactivate --sync "$message"
xdotool key Return
changes disarmed || fail "changes after disarming"
kill -0 "$APP" || fail "the program ended"
quit_with_yes
echo "ok: ended with code 0"
