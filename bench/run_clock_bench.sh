#!/usr/bin/env bash
# Benchmark of the built program under Xvfb + openbox: start-up time to the
# mapped main window, then CPU, memory and context switches while the clock
# ticks. Usage: bench/run_clock_bench.sh [RUN_DIR]   (see bench/README.md)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RUN_DIR=${1:-$HERE/../build/run}
RUN_DIR=$(cd "$RUN_DIR" && pwd)
PROG=./zvonibor
TITLE='Звонибор'
SECONDS_IDLE=${BENCH_SECONDS:-60}
RUNS=${BENCH_RUNS:-7}
WARMUP=${BENCH_WARMUP:-1}
SETTLE=${BENCH_SETTLE:-2}
MAP_TIMEOUT=${BENCH_MAP_TIMEOUT:-60}

die() { echo "run_clock_bench: $*" >&2; exit 1; }

[[ -x $RUN_DIR/$PROG ]] || die "no executable $RUN_DIR/$PROG (build it first)"
[[ $SECONDS_IDLE =~ ^[0-9]+([.][0-9]+)?$ ]] || die "BENCH_SECONDS must be a number"
[[ $SETTLE =~ ^[0-9]+([.][0-9]+)?$ ]] || die "BENCH_SETTLE must be a number"
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || die "BENCH_RUNS must be a positive integer"
[[ $WARMUP =~ ^[0-9]+$ ]] || die "BENCH_WARMUP must be an integer"
[[ $MAP_TIMEOUT =~ ^[1-9][0-9]*$ ]] || die "BENCH_MAP_TIMEOUT must be a positive integer"

# --- tools, installed only when missing ------------------------------------
need=()
for p in xvfb xauth openbox libx11-dev gcc; do
    dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if ((${#need[@]})); then
    echo "installing: ${need[*]}" >&2
    apt-get update >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >&2
fi

# --- cleanup of everything started here, whatever happens -----------------
TMP=$(mktemp -d /tmp/zvbench.XXXXXX)
XVFB_PID='' OB_PID='' MW_PID='' APP_PID=''
cleanup() {
    local rc=$?
    set +e
    # The program runs in its own process group under mapwait.
    [[ -n $APP_PID ]] && kill -TERM -- "-$APP_PID" 2>/dev/null
    [[ -n $MW_PID ]] && { kill -TERM "$MW_PID" 2>/dev/null; wait "$MW_PID" 2>/dev/null; }
    [[ -n $OB_PID ]] && { kill -TERM "$OB_PID" 2>/dev/null; wait "$OB_PID" 2>/dev/null; }
    [[ -n $XVFB_PID ]] && { kill -TERM "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; }
    if ((rc != 0)) && [[ -s $TMP/program.log ]]; then
        echo "--- last lines of program/mapwait output:" >&2
        tail -n 20 "$TMP/program.log" >&2
    fi
    rm -rf "$TMP"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

MAPWAIT=$TMP/mapwait
cc -O2 -Wall -o "$MAPWAIT" "$HERE/mapwait.c" -lX11 || die "cannot compile mapwait.c"

# --- X server with a private cookie, on a display number it picks itself --
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
# The server loads every cookie in its file whatever the display number.
touch "$TMP/server.auth" "$TMP/client.auth"
xauth -q -f "$TMP/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
# Fifos are opened read-write so that a helper dying before it writes ends in
# the read timeout instead of a blocked open.
mkfifo "$TMP/displayfd"
exec 5<>"$TMP/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$TMP/server.auth" \
    3>"$TMP/displayfd" >"$TMP/xvfb.log" 2>&1 &
XVFB_PID=$!
# The number arrives once the server accepts connections.
read -r -t 30 dispno <&5 || die "Xvfb did not start: $(cat "$TMP/xvfb.log")"
exec 5<&-
export DISPLAY=:$dispno
export XAUTHORITY=$TMP/client.auth
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

# openbox runs --startup only once it manages the screen; that is our signal.
mkfifo "$TMP/obready"
exec 5<>"$TMP/obready"
openbox --sm-disable --startup "sh -c 'echo up > $TMP/obready'" >"$TMP/openbox.log" 2>&1 &
OB_PID=$!
read -r -t 30 _ <&5 || die "openbox did not start: $(cat "$TMP/openbox.log")"
exec 5<&-

# A private settings and runtime folder, so runs start alike and leave the
# user's settings alone.
mkdir -m 700 "$TMP/runtime" "$TMP/config"
export XDG_RUNTIME_DIR=$TMP/runtime XDG_CONFIG_HOME=$TMP/config QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# --- one start of the program; sets APP_PID, T_EXEC, T_MAP, T_SHOWN -------
start_app() {
    rm -f "$TMP/mw.out"
    mkfifo "$TMP/mw.out"
    (cd "$RUN_DIR" && exec "$MAPWAIT" -t "$TITLE" -T "$MAP_TIMEOUT" -- "$PROG") \
        </dev/null >"$TMP/mw.out" 2>>"$TMP/program.log" &
    MW_PID=$!
    T_EXEC='' T_MAP='' T_SHOWN='' APP_PID=''
    local key val ready=
    exec 4<"$TMP/mw.out"
    # mapwait blocks on X events; we block on its output.
    while read -r -t $((MAP_TIMEOUT + 30)) key val <&4; do
        case $key in
            pid) APP_PID=$val ;;
            exec) T_EXEC=$val ;;
            map) T_MAP=$val ;;
            shown) T_SHOWN=$val ;;
            ready) ready=1; break ;;
        esac
    done
    exec 4<&-
    [[ -n $ready && -n $APP_PID ]] || die "the window \"$TITLE\" was not mapped"
}

stop_app() {
    kill -TERM "$MW_PID" 2>/dev/null || true
    wait "$MW_PID" 2>/dev/null || true
    MW_PID='' APP_PID=''
}

mono_ns() { "$MAPWAIT" -n; }

# A foreground sleep would hold off the INT/TERM traps until it ends.
pause() {
    sleep "$1" &
    wait $!
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# utime+stime in clock ticks, all threads, dead ones included.
cpu_ticks() {
    local s rest
    s=$(<"/proc/$1/stat")
    rest=${s##*) }
    read -r -a f <<<"$rest"
    echo $((f[11] + f[12]))
}

# "voluntary nonvoluntary threads", summed over the live threads.
ctx_switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '
        /^voluntary_ctxt_switches:/ {v += $2; n++}
        /^nonvoluntary_ctxt_switches:/ {i += $2}
        END {print v, i, n}'
}

status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

# The build folder may be rebuilt by someone else while we run.
bin_sum=$(sha256sum "$RUN_DIR/$PROG" | cut -c1-12)

# --- 1. start-up time ------------------------------------------------------
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "start-up: $WARMUP warm-up + $RUNS measured runs on $DISPLAY" >&2
: >"$TMP/map_ms"
: >"$TMP/shown_ms"
for ((i = 1; i <= WARMUP + RUNS; i++)); do
    start_app
    stop_app
    map_ms=$(awk -v a="$T_EXEC" -v b="$T_MAP" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
    shown_ms=$(awk -v a="$T_EXEC" -v b="$T_SHOWN" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
    if ((i <= WARMUP)); then
        echo "  warm-up: map ${map_ms} ms" >&2
    else
        echo "  run $((i - WARMUP)): map ${map_ms} ms, frame shown ${shown_ms} ms" >&2
        echo "$map_ms" >>"$TMP/map_ms"
        echo "$shown_ms" >>"$TMP/shown_ms"
    fi
done
if grep -q 'already mapped when seen' "$TMP/program.log"; then
    echo "note: a window was mapped before mapwait could watch it; that run's time is late" >&2
fi
map_med=$(median <"$TMP/map_ms")
map_min=$(sort -n "$TMP/map_ms" | head -n1)
map_max=$(sort -n "$TMP/map_ms" | tail -n1)
shown_med=$(median <"$TMP/shown_ms")

# --- 2. the ticking clock over a period -----------------------------------
echo "idle: settling ${SETTLE} s, then measuring ${SECONDS_IDLE} s" >&2
start_app
pause "$SETTLE"
hz=$(getconf CLK_TCK)
[[ -d /proc/$APP_PID ]] || die "the program ended before the measurement"
t0=$(mono_ns)
cpu0=$(cpu_ticks "$APP_PID")
read -r vol0 inv0 thr0 < <(ctx_switches "$APP_PID")
pause "$SECONDS_IDLE"
# Something else may have ended it (e.g. a kill by name from another session).
[[ -d /proc/$APP_PID ]] || die "the program ended during the measurement"
t1=$(mono_ns)
cpu1=$(cpu_ticks "$APP_PID")
read -r vol1 inv1 thr1 < <(ctx_switches "$APP_PID")
rss=$(status_kb "$APP_PID" VmRSS)
hwm=$(status_kb "$APP_PID" VmHWM)
threads=$(status_kb "$APP_PID" Threads)
stop_app
if [[ $thr0 != "$thr1" ]]; then
    echo "note: thread count changed ($thr0 -> $thr1); switches of ended threads are lost" >&2
fi

if [[ $(sha256sum "$RUN_DIR/$PROG" | cut -c1-12) != "$bin_sum" ]]; then
    echo "note: $RUN_DIR/$PROG changed during the bench; figures mix two builds" >&2
    bin_sum="$bin_sum (changed during the bench)"
fi

# --- table -----------------------------------------------------------------
awk -v runs="$RUNS" -v mmed="$map_med" -v mmin="$map_min" -v mmax="$map_max" \
    -v smed="$shown_med" -v t0="$t0" -v t1="$t1" -v c0="$cpu0" -v c1="$cpu1" -v hz="$hz" \
    -v v0="$vol0" -v v1="$vol1" -v i0="$inv0" -v i1="$inv1" -v rss="$rss" -v hwm="$hwm" \
    -v thr="$threads" -v load="$load_before" -v bin="$bin_sum" 'BEGIN {
    el = (t1 - t0) / 1e9
    cpu = (c1 - c0) / hz
    printf "\n%-48s %s\n", "figure", "value"
    printf "%-48s %s\n", "------------------------------------------------", "------------------------------"
    printf "%-48s %.1f ms (min %.1f, max %.1f)\n", "start-up to main window MapNotify, median of " runs, mmed, mmin, mmax
    printf "%-48s %.1f ms\n", "start-up to its frame mapped, median", smed
    printf "%-48s %.2f s\n", "measured period", el
    printf "%-48s %.2f s (%.3f %% of one core)\n", "CPU time utime+stime in period", cpu, 100 * cpu / el
    printf "%-48s %.2f /s (voluntary %.2f, involuntary %.2f)\n", "context switches, all threads", \
        (v1 - v0 + i1 - i0) / el, (v1 - v0) / el, (i1 - i0) / el
    printf "%-48s %d kB\n", "VmRSS at end", rss
    printf "%-48s %d kB\n", "VmHWM at end", hwm
    printf "%-48s %d\n", "threads at end", thr
    printf "%-48s %s\n", "load average before the runs", load
    printf "%-48s %s\n", "program sha256 (first 12 hex)", bin
}'
