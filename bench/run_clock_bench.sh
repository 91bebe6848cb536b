#!/usr/bin/env bash
# Benchmark of the built program beside peer clocks (xclock, KTimer, GNOME
# Clocks) and the least Qt clock under Xvfb + openbox: start-up to the mapped window, CPU, memory
# and context switches while showing; then this program's firing latency and
# ring cadence. Usage: bench/run_clock_bench.sh [RUN_DIR]  (see bench/README.md)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RUN_DIR=${1:-$HERE/../build/run}
RUN_DIR=$(cd "$RUN_DIR" && pwd)
SECONDS_IDLE=${BENCH_SECONDS:-60}
RUNS=${BENCH_RUNS:-7}
WARMUP=${BENCH_WARMUP:-1}
SETTLE=${BENCH_SETTLE:-2}
MAP_TIMEOUT=${BENCH_MAP_TIMEOUT:-60}
PEERS=${BENCH_PEERS-xclock ktimer clocks qtmin}
ALARMS=${BENCH_ALARMS:-9}
ALARM_AHEAD=${BENCH_ALARM_AHEAD:-3}
CADENCE_SECONDS=${BENCH_RING_SECONDS:-60}

. "$HERE/common.sh"
. "$HERE/apps.sh"
. "$HERE/alarm.sh"

[[ -x $RUN_DIR/zvonibor ]] || die "no executable $RUN_DIR/zvonibor (build it first)"
for v in SECONDS_IDLE SETTLE; do
    [[ ${!v} =~ ^[0-9]+([.][0-9]+)?$ ]] || die "$v must be a number"
done
for v in RUNS MAP_TIMEOUT ALARM_AHEAD CADENCE_SECONDS; do
    [[ ${!v} =~ ^[1-9][0-9]*$ ]] || die "$v must be a positive integer"
done
for v in WARMUP ALARMS; do
    [[ ${!v} =~ ^[0-9]+$ ]] || die "$v must be an integer"
done
for p in $PEERS; do
    [[ -n ${P_PKG[$p]:-} ]] || die "unknown peer $p (known: xclock ktimer clocks qtmin)"
done

need_packages xvfb xauth openbox libx11-dev libxdamage-dev gcc xdotool pulseaudio pulseaudio-utils dbus-daemon ||
    die "cannot install the tools"
# A peer that cannot be installed is reported, not fatal.
for p in $PEERS; do
    need_packages "${P_PKG[$p]}" ||
        echo "status package ${P_PKG[$p]} could not be installed" >"$TMP/res.$p"
done
if [[ " $PEERS " == *" qtmin "* && ! -e $TMP/res.qtmin ]]; then
    build_qt_minimum 2>>"$TMP/program.log" || echo "status qt_minimum.cpp did not build" >"$TMP/res.qtmin"
fi

build_mapwait
start_x
start_sound_server

# The build folder may be rebuilt by someone else while we run.
bin_sum=$(sha256sum "$RUN_DIR/zvonibor" | cut -c1-12)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

measure_app zv
grep -q '^status ok' "$TMP/res.zv" || die "zvonibor: $(cat "$TMP/res.zv")"
for p in $PEERS; do
    [[ -e $TMP/res.$p ]] && continue
    [[ $p == xclock || $p == qtmin ]] || session_bus || { echo "status no session bus" >"$TMP/res.$p"; continue; }
    measure_app "$p"
done
if grep -q 'already mapped when seen' "$TMP/program.log"; then
    note "note: a window was mapped before mapwait could watch it; that run's time is late"
fi
((ALARMS == 0)) || alarm_bench

if [[ $(sha256sum "$RUN_DIR/zvonibor" | cut -c1-12) != "$bin_sum" ]]; then
    note "note: $RUN_DIR/zvonibor changed during the bench; figures mix two builds"
    bin_sum="$bin_sum (changed during the bench)"
fi

keys=zv labels=zvonibor
for p in $PEERS; do keys+=" $p" labels+="|${P_LABEL[$p]}"; done
files=()
for k in $keys alarm; do [[ -e $TMP/res.$k ]] && files+=("$TMP/res.$k"); done
echo
awk -v keys="$keys" -v labels="$labels" -v load="$load_before" -v bin="$bin_sum" \
    -f "$HERE/table.awk" "${files[@]}"
