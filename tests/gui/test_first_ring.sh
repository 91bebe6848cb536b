#!/usr/bin/env bash
# The first ring of a program just started: armed as soon as its window
# shows, in the interval mode with 1 s, once with a desktop's session bus and
# its tray panel and once with neither, the alarm rings at the first tick of
# the second it falls due in, and the ring is heard within 0.6 s of that
# second: a tick (450 ms) and the sound's start. What the program prepares
# only once it is armed, the sound player and its connection to the server,
# is ready by then, though it may have less than a second.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_tray
start_sound_server

BOUND=0.6

# $1: the condition, for the report.
first_ring() {
    start_recording "$WORK/rings.raw"
    local started shown due onset
    started=$(now)
    start_program "$BIN"
    shown=$(now)
    choose_interval "$MAIN" 1
    click "$MAIN" sound
    xdotool key ctrl+a type "Alarm 7"
    # Not at the turn of a second, so that the second the alarm falls due
    # in follows from the time of the click.
    sleep "$(awk -v n="$(now)" 'BEGIN { f = n - int(n); print (f > 0.8 ? 1.05 - f : 0) }')"
    click "$MAIN" arm
    ARMED=$(now)
    due=$(awk -v a="$ARMED" 'BEGIN { print int(a) + 1 }')
    wait_for message_window_shown || fail "$1: no message window"
    sleep 1
    hear_rings
    onset=$(head -n1 <<<"$ONSETS")
    [ -n "$onset" ] || fail "$1: no ring heard"
    echo "$1: shown $(ms_since "$started" "$shown") ms after the start," \
        "armed $(ms_since "$shown" "$ARMED") ms after it showed," \
        "$(ms_since "$ARMED" "$due") ms before the alarm fell due;" \
        "first ring heard $(ms_since "$due" "$onset") ms after it fell due"
    awk -v o="$onset" -v d="$due" -v b="$BOUND" 'BEGIN { exit !(o >= d - 0.02 && o <= d + b) }' \
        || fail "$1: the first ring not within $BOUND s of the second it fell due in"
    quit_with_yes
}

first_ring "no session bus"
start_bus_with_panel "$WORK/shown.log"
first_ring "a session bus with a tray panel"
echo "ok: the first ring after start-up comes on time"
