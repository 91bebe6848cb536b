#!/usr/bin/env bash
# No StatusNotifierWatcher can stall the program or strand its window: one
# that never answers, one that says a panel is registered but never lists the
# program's icon, one that lists 100,000 or a million icons, one that lists
# them in GNOME's NAME@/PATH form, one that answers Introspect late or never,
# one whose every answer is late, one that floods signals. With each, the
# window shows at once, its thread is never held longer than a tick of the
# clock, the icon is shown to a host that is there, minimising hides the
# window into the tray only while a host shows the icon and is the ordinary
# one otherwise, and an alarm armed before fires on time.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
. "$TESTS/gui/tray_rows.sh"
start_desktop

# The measure itself: a program held for a second is seen held that long, and
# one left alone is not.
NAME=probe
start_program "$BIN"
start_stall_probe
sleep 1
longest_stall
idle=$STALL_MS
start_stall_probe
kill -STOP "$APP"
sleep 1
kill -CONT "$APP"
sleep 0.2
longest_stall
[ "$idle" -le "$TICK_MS" ] || fail "the probe saw the idle program held $idle ms"
# A ping goes every 20 ms: the first after the stop waits 980 ms at least.
[ "$STALL_MS" -ge 950 ] || fail "the probe saw a program stopped for 1 s held only $STALL_MS ms"
echo "ok: the probe sees the idle program held $idle ms at most, one stopped for 1 s $STALL_MS ms"
stop "$APP"

# Each watcher, whether a good host runs beside it, and where minimising must
# leave the window: hidden in the tray only when a host really shows the icon.
for row in "silent - iconic" "lying - iconic" "many:100000 host in_tray" "many:1000000 host in_tray" \
    "named host in_tray" "introspect-late host in_tray" "introspect-never host in_tray" "slow host in_tray" \
    "flood host in_tray"; do
    read -r mode host minimised <<<"$row"
    start_session_bus
    # shellcheck disable=SC2086
    start_panel_watcher ${mode/:/ }
    [ "$host" = - ] || start_panel_host "$WORK/host.log"
    begin_row "$mode watcher"
    if [ "$host" != - ]; then
        wait_for shown_to "$WORK/host.log" || miss "the host was not shown the icon within 10 s"
    fi
    minimise_to "$minimised"
    minimise_to "$minimised"
    end_row
    rm -f "$WORK/host.log"
done
end_rows
