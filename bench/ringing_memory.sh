#!/usr/bin/env bash
# Memory of the program while one alarm rings for a long time: under Xvfb +
# openbox with a PulseAudio null sink, an alarm armed through the window
# (interval mode, 2 s) rings every 2 s with its message window open, and
# VmRSS/VmHWM of the program are sampled every minute. Prints the samples and
# the growth (last sample minus the one after the first 5 minutes).
# Usage: bench/ringing_memory.sh [RUN_DIR]  (see bench/README.md)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RUN_DIR=${1:-$HERE/../build/run}
RUN_DIR=$(cd "$RUN_DIR" && pwd)
DURATION=${RING_MEMORY_SECONDS:-3600}
EVERY=60
SETTLED=300
MAP_TIMEOUT=60

. "$HERE/common.sh"
. "$HERE/apps.sh"
. "$HERE/alarm.sh"

[[ -x $RUN_DIR/zvonibor ]] || fail "no executable $RUN_DIR/zvonibor (build it first)"
[[ -s $CONTROL_PLACES ]] || fail "no places of the controls at $CONTROL_PLACES (build the target control_places_file)"
[[ $DURATION =~ ^[1-9][0-9]*$ ]] || fail "RING_MEMORY_SECONDS must be a positive integer"
need_packages xvfb xauth openbox x11-utils libx11-dev libxdamage-dev gcc xdotool pulseaudio pulseaudio-utils ||
    fail "cannot install the tools"

build_mapwait
start_display 1280x1024
start_window_manager
start_sound_server "$SINK_LATENCY_MS"
start_app zv || fail "the window \"${P_TITLE[zv]}\" was not mapped"

# Interval mode, 2 s in the seconds field, then the arm box; the delay
# slider stays at its start value of 2 s and the message action is on.
choose_interval "$APP_WIN" 2
click "$APP_WIN" arm
[ -n "$(next_message_window)" ] || fail "no message window after arming"
note "ringing every 2 s; sampling every ${EVERY} s for ${DURATION} s"

# The loudest sample at the sink over 2.5 s, more than one ring delay: 0
# means the program no longer rings.
peak_level() {
    timeout 2.5 parec -d spk.monitor --raw --format=s16le --rate=8000 --channels=1 2>/dev/null |
        od -An -v -td2 -w2 | awk '{ a = $1 < 0 ? -$1 : $1; if (a > m) m = a } END { print m + 0 }'
}

status_kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$APP_PID/status"; }

SAMPLES=$WORK/samples
start=$(date +%s)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
for ((at = 0; at <= DURATION; at += EVERY)); do
    wait_s=$((start + at - $(date +%s)))
    ((wait_s <= 0)) || pause "$wait_s"
    [[ -d /proc/$APP_PID ]] || fail "the program ended after about $at s"
    echo "$at $(status_kb VmRSS) $(status_kb VmHWM) $(peak_level)" | tee -a "$SAMPLES" >&2
done

echo "ringing memory of $RUN_DIR/zvonibor from $started, sha256 $(sha256sum "$RUN_DIR/zvonibor" | cut -c1-12)"
printf '%8s %10s %10s %10s\n' seconds 'VmRSS kB' 'VmHWM kB' 'peak'
awk '{ printf "%8d %10d %10d %10d\n", $1, $2, $3, $4 }' "$SAMPLES"
# Growth from the sample after the first 5 minutes, or from the first one in
# a shorter run.
awk -v settled=$SETTLED '
    NR == 1 || $1 == settled { b = $1; brss = $2; bhwm = $3 }
    $4 == 0 { silent++ }
    { last = $1; lrss = $2; lhwm = $3 }
    END { printf "growth from %d s to %d s: VmRSS %+d kB, VmHWM %+d kB\n", b, last, lrss - brss, lhwm - bhwm
          printf "samples with no ring heard: %d of %d\n", silent, NR }' "$SAMPLES"
