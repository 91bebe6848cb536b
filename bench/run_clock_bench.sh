#!/usr/bin/env bash
# Benchmark of the built program beside peer clocks (xclock, KTimer, GNOME
# Clocks) and the least Qt clocks, with and without a tray icon, under Xvfb +
# openbox: start-up to the mapped window, CPU, memory and context switches
# while showing; then this program's firing latency and ring cadence.
# Usage: bench/run_clock_bench.sh [RUN_DIR]  (see bench/README.md)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RUN_DIR=${1:-$HERE/../build/run}
RUN_DIR=$(cd "$RUN_DIR" && pwd)
SECONDS_IDLE=${BENCH_SECONDS:-60}
RUNS=${BENCH_RUNS:-7}
WARMUP=${BENCH_WARMUP:-1}
SETTLE=${BENCH_SETTLE:-2}
MAP_TIMEOUT=${BENCH_MAP_TIMEOUT:-60}
PEERS=${BENCH_PEERS-xclock ktimer clocks qtmin qttray qtfonts}
ALARMS=${BENCH_ALARMS:-9}
ALARM_AHEAD=${BENCH_ALARM_AHEAD:-3}
CADENCE_SECONDS=${BENCH_RING_SECONDS:-60}

. "$HERE/common.sh"
. "$HERE/apps.sh"
. "$HERE/alarm.sh"

[[ -x $RUN_DIR/zvonibor ]] || fail "no executable $RUN_DIR/zvonibor (build it first)"
((ALARMS == 0)) || [[ -s $CONTROL_PLACES ]] ||
    fail "no places of the controls at $CONTROL_PLACES (build the target control_places_file)"
for v in SECONDS_IDLE SETTLE; do
    [[ ${!v} =~ ^[0-9]+([.][0-9]+)?$ ]] || fail "$v must be a number"
done
for v in RUNS MAP_TIMEOUT ALARM_AHEAD CADENCE_SECONDS; do
    [[ ${!v} =~ ^[1-9][0-9]*$ ]] || fail "$v must be a positive integer"
done
for v in WARMUP ALARMS; do
    [[ ${!v} =~ ^[0-9]+$ ]] || fail "$v must be an integer"
done
for p in $PEERS; do
    [[ -n ${P_PKG[$p]:-} ]] || fail "unknown peer $p (known: xclock ktimer clocks qtmin qttray qtfonts)"
done

need_packages xvfb xauth openbox x11-utils libx11-dev libxdamage-dev gcc xdotool pulseaudio pulseaudio-utils \
    dbus-daemon python3-gi || fail "cannot install the tools"
# A peer that cannot be installed is reported, not fatal.
declare -A SKIP
for p in $PEERS; do
    need_packages "${P_PKG[$p]}" || SKIP[$p]="package ${P_PKG[$p]} could not be installed"
done
for p in $PEERS; do
    [[ -z ${P_BUILD[$p]+set} || -n ${SKIP[$p]:-} ]] ||
        build_qt_minimum "$p" 2>>"$WORK/program.log" || SKIP[$p]="qt_minimum.cpp did not build"
done

build_mapwait
start_display 1280x1024
start_window_manager
start_sound_server "$SINK_LATENCY_MS"

# The build folder may be rebuilt by someone else while we run.
bin_sum=$(sha256sum "$RUN_DIR/zvonibor" | cut -c1-12)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# Each program under two D-Bus conditions: none, and a desktop's session bus
# with a panel's tray. xclock doesn't use D-Bus: measured once.
CONDS='nobus tray'
declare -A COND_LABEL=([nobus]='no session bus (DBUS_SESSION_BUS_ADDRESS=disabled:)'
    [tray]='desktop session bus with a tray watcher and host')
for cond in $CONDS; do
    note "== ${COND_LABEL[$cond]}"
    for p in zv $PEERS; do
        out=$WORK/res.$cond.$p
        if [[ -n ${SKIP[$p]:-} ]]; then
            echo "status ${SKIP[$p]}" >"$out"
        elif [[ $cond == tray && $p == xclock ]]; then
            { cat "$WORK/res.nobus.xclock"; echo "note doesn't use D-Bus: the figures of the table above"; } >"$out"
        else
            [[ $cond == nobus ]] || start_desktop_bus
            measure_app "$p" "$out"
            stop_session_bus
        fi
    done
    grep -q '^status ok' "$WORK/res.$cond.zv" || fail "zvonibor: $(cat "$WORK/res.$cond.zv")"
done
if grep -q 'already mapped when seen' "$WORK/program.log"; then
    note "note: a window was mapped before mapwait could watch it; that run's time is late"
fi
if ((ALARMS > 0)); then
    start_desktop_bus
    alarm_bench
    stop_session_bus
    echo "cond ${COND_LABEL[tray]}" >>"$WORK/res.alarm"
fi

if [[ $(sha256sum "$RUN_DIR/zvonibor" | cut -c1-12) != "$bin_sum" ]]; then
    note "note: $RUN_DIR/zvonibor changed during the bench; figures mix two builds"
    bin_sum="$bin_sum (changed during the bench)"
fi

keys=zv labels=zvonibor
for p in $PEERS; do keys+=" $p" labels+="|${P_LABEL[$p]}"; done
condlabels=''
for c in $CONDS; do condlabels+="${condlabels:+|}${COND_LABEL[$c]}"; done
echo
awk -v keys="$keys" -v labels="$labels" -v conds="$CONDS" -v condlabels="$condlabels" -v loadavg="$load_before" -v bin="$bin_sum" \
    -f "$HERE/table.awk" "$WORK"/res.*
