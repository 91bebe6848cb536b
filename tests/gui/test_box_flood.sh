#!/usr/bin/env bash
# A panel that sends a menu command again and again while its window or box
# is open, as a stuck or scripted panel can over D-Bus: a box that is already
# open is not opened again. 300 clicks on "О программе" leave the about
# window and one error box "Cannot make a visible window modal", the armed
# alarm's window comes on time and the memory stays as it was; 50 clicks on
# "Выход" ask once, and No keeps the program running.
set -euo pipefail
BIN=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../desktop.sh"
start_desktop
start_session_bus
start_panel_watcher
start_panel_host "$WORK/host.log"
start_program "$BIN"
wait_for grep -q '^shown ' "$WORK/host.log" || fail "the panel did not get the icon"

# The shown windows so titled, but for the main window.
titled() { xdotool search --onlyvisible --name "$1" | grep -vx "$MAIN" || true; }
count() { titled "$1" | grep -c . || true; }
closed() { ! viewable "$1"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$APP/status"; }
# Every click sent before has reached the program once it answers a call.
answers() { timeout 60 "${PANEL[@]}" menu >/dev/null; }

INTERVAL=6
choose_interval "$MAIN" $INTERVAL
click "$MAIN" arm
ARMED=$(now)
before=$(rss_kb)

panel click "О программе" 300
answers || fail "the program did not answer after the clicks"
sleep 1
about=$(count '^Звонибор - О программе$')
boxes=$(count '^Звонибор$')
alarm=$(timeout $((INTERVAL + 20)) xdotool search --sync --onlyvisible --name '^Будильник$' | head -n1) || true
SHOWN=$(now)
late=$(awk -v a="$ARMED" -v s="$SHOWN" -v i=$INTERVAL 'BEGIN { printf "%.2f", s - a - i }')
fired="${late} s after its due second"
grown=$((($(rss_kb) - before) / 1024))
[ -n "$alarm" ] || fired="not within $((INTERVAL + 20)) s of arming"
echo "after 300 clicks: $about about window(s), $boxes error box(es); the alarm window $fired;" \
    "memory grew by $grown MB"
[ "$boxes" = 1 ] || fail "$boxes error boxes, not one"
[ "$about" = 1 ] || fail "$about about windows"
[ -n "$alarm" ] || fail "no alarm window"
awk -v d="$late" 'BEGIN { exit !(d > -1.1 && d < 2) }' || fail "the alarm window came $fired"
[ "$grown" -lt 10 ] || fail "the memory grew by $grown MB"
echo "ok: one about window, one error box, the alarm window on time, the memory bounded"

# The box, the about window and the alarm window close in that order, each
# on Enter.
for title in '^Звонибор$' '^Звонибор - О программе$' '^Будильник$'; do
    window=$(titled "$title" | head -n1)
    xdotool windowactivate --sync "$window" key Return
    wait_for closed "$window" || fail "Enter did not close $title"
done

panel click "Выход" 50
answers || fail "the program did not answer after the clicks"
sleep 1
questions=$(count '^Подтверждение$')
[ "$questions" = 1 ] || fail "$questions exit questions, not one"
xdotool windowactivate --sync "$(question)"
xdotool key Tab space
wait_for bash -c "! xdotool search --onlyvisible --name '^Подтверждение\$' >/dev/null" || fail "No did not close the question"
sleep 1
kill -0 "$APP" || fail "No ended the program"
echo "ok: one exit question, No keeps the program running"

quit_with_yes
echo "ok: ended with code 0"
