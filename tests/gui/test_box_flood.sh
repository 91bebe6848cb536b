#!/usr/bin/env bash
# A panel that sends a menu command again and again while its window or box
# is open, as a stuck or scripted panel can over D-Bus: a box that is already
# open is not opened again. 300 clicks on "О программе" leave the about
# window and one error box "Cannot make a visible window modal", the armed
# alarm's window comes on time and the memory stays as it was; 50 clicks on
# "Выход" ask once, and No keeps the program running.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_bus_with_panel "$WORK/host.log"
start_program "$BIN"
wait_for grep -q '^shown ' "$WORK/host.log" || fail "the panel did not get the icon"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$APP/status"; }
# The windows titled $1 that the program has shown for the clicks so far.
shown_for_clicks() {
    panel_answered || fail "the program did not answer after the clicks"
    wait_for any_titled "$1" || true
    program_answered
}

INTERVAL=6
choose_interval "$MAIN" $INTERVAL
click "$MAIN" arm
ARMED=$(now)
before=$(rss_kb)

panel click "О программе" 300
shown_for_clicks '^Звонибор$'
about=$(count_titled '^Звонибор - О программе$')
boxes=$(count_titled '^Звонибор$')
alarm=$(next_message_window $((INTERVAL + 20)))
SHOWN=$(now)
late=$(alarm_off_time "$ARMED" $INTERVAL "$SHOWN")
fired="${late} s after its due second"
grown=$((($(rss_kb) - before) / 1024))
[ -n "$alarm" ] || fired="not within $((INTERVAL + 20)) s of arming"
echo "after 300 clicks: $about about window(s), $boxes error box(es); the alarm window $fired;" \
    "memory grew by $grown MB"
[ "$boxes" = 1 ] || fail "$boxes error boxes, not one"
[ "$about" = 1 ] || fail "$about about windows"
[ -n "$alarm" ] || fail "no alarm window"
on_time "$late" 1.1 2 || fail "the alarm window came $fired"
[ "$grown" -lt 10 ] || fail "the memory grew by $grown MB"
echo "ok: one about window, one error box, the alarm window on time, the memory bounded"

# The box, the about window and the alarm window close in that order, each
# on Enter.
for title in '^Звонибор$' '^Звонибор - О программе$' '^Будильник$'; do
    window=$(shown_titled "$title" | head -n1)
    xdotool windowactivate --sync "$window" key Return
    wait_for hidden "$window" || fail "Enter did not close $title"
done

panel click "Выход" 50
shown_for_clicks '^Подтверждение$'
questions=$(count_titled '^Подтверждение$')
[ "$questions" = 1 ] || fail "$questions exit questions, not one"
answer_no
program_answered
kill -0 "$APP" || fail "No ended the program"
echo "ok: one exit question, No keeps the program running"

quit_with_yes
echo "ok: ended with code 0"
