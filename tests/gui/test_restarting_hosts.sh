#!/usr/bin/env bash
# Panels restart, and their hosts with them: the icon reaches the host that
# is there in the end, whatever the watcher tells of it. A watcher that stays
# unmoved while hosts come and go (no signal, a host always said registered,
# the icon still listed), a host away for 300 ms just as the program starts,
# shows its window or has asked whether a host is there, a host coming and
# going every 100 ms for 3 s. With
# each, the window thread is never held longer than a tick of the clock,
# minimising hides the window into the tray only while a host shows the icon
# and is the ordinary one otherwise, and an alarm armed before fires on time.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
. "$TESTS/gui/tray_rows.sh"
start_desktop
registrations() { grep -c '^registered$' "$1" || true; }
came_back() { [ "$(registrations "$WORK/host.log")" -ge 2 ]; }

# No host at first, then one, then another after it: the watcher tells
# nobody, and says all along that a host is registered.
start_session_bus
start_panel_watcher stale
begin_row "hosts coming and going beside an unmoved watcher"
minimise_to iconic
start_panel_host "$WORK/first.log"
wait_for shown_to "$WORK/first.log" || miss "the first host was not shown the icon"
minimise_to in_tray
stop "$HOST"
minimise_to iconic
start_panel_host "$WORK/second.log"
wait_for shown_to "$WORK/second.log" || miss "the new host was not shown the icon"
minimise_to in_tray
end_row

# The host leaves for 300 ms as the program starts, as its window shows, or
# right after the watcher has told the program that it is there.
for moment in start showing question; do
    start_session_bus
    if [ $moment = question ]; then start_panel_watcher away-at-ask; else start_panel_watcher; fi
    start_panel_host "$WORK/host.log"
    if [ $moment = start ]; then
        kill -USR1 "$HOST"
    elif [ $moment = showing ]; then
        (wait_up_to 20 main_shown && kill -USR1 "$HOST") &
        PIDS+=("$!")
    fi
    begin_row "a host away for 300 ms from the program's $moment"
    wait_for came_back || miss "the host never came back"
    wait_for shown_to "$WORK/host.log" || miss "the host that came back was not shown the icon"
    minimise_to in_tray
    minimise_to in_tray
    end_row
    rm -f "$WORK/host.log"
done

# The host comes and goes every 100 ms for 3 s from before the program's
# start, then stays.
start_session_bus
start_panel_watcher
flapping=$(now)
start_panel_host "$WORK/host.log" flap 3
begin_row "a host flapping for 3 s, then staying"
sleep_until "$(after "$flapping" 3.2)"
echo "the host registered $(registrations "$WORK/host.log") times"
wait_for shown_to "$WORK/host.log" || miss "the host that stayed was not shown the icon"
minimise_to in_tray
minimise_to in_tray
end_row
end_rows
