# Sourced by run_clock_bench.sh: the programs compared, how each is started,
# and the start-up and idle measurements, alike for all of them.

# Keys: zv (this program), xclock, ktimer, clocks, qtmin (qt_minimum.cpp,
# built here: the floor of a Qt Widgets clock), qttray (the same with a
# tray icon and its menu: the floor of a tray clock) and qtfonts (the tray
# floor sizing its label before it shows, as a window laid out to its text
# does, which loads the fonts before the map).
declare -A P_LABEL P_TITLE P_DIR P_CMD P_PKG
P_LABEL=([zv]=zvonibor [xclock]=xclock [ktimer]=KTimer [clocks]='GNOME Clocks' [qtmin]='Qt minimum'
    [qttray]='Qt tray floor' [qtfonts]='Qt tray, fonts first')
P_TITLE=([zv]='Звонибор' [xclock]=xclock [ktimer]='Timer Settings — KTimer' [clocks]=Clocks
    [qtmin]='Qt minimum' [qttray]='Qt tray floor' [qtfonts]='Qt tray, fonts first')
P_CMD=([zv]=./zvonibor [xclock]='xclock -digital -update 1' [ktimer]=ktimer [clocks]=gnome-clocks
    [qtmin]=$WORK/qt_minimum [qttray]=$WORK/qt_tray [qtfonts]=$WORK/qt_fonts)
P_PKG=([xclock]=x11-apps [ktimer]=ktimer [clocks]=gnome-clocks [qtmin]=qt6-base-dev [qttray]=qt6-base-dev
    [qtfonts]=qt6-base-dev)
P_DIR=([zv]=$RUN_DIR [xclock]=/ [ktimer]=/ [clocks]=/ [qtmin]=/ [qttray]=/ [qtfonts]=/)
# The Qt floors are built here from qt_minimum.cpp.
declare -A P_BUILD=([qtmin]='' [qttray]=-DQT_MINIMUM_TRAY [qtfonts]='-DQT_MINIMUM_TRAY -DQT_MINIMUM_FONTS_FIRST')

# build_qt_minimum KEY: compiles that floor into its P_CMD.
build_qt_minimum() {
    need_packages g++ pkgconf &&
        g++ -std=c++17 -O2 -fPIC ${P_BUILD[$1]} -o "${P_CMD[$1]}" "$HERE/qt_minimum.cpp" \
            $(pkg-config --cflags --libs Qt6Widgets)
}

# The desktop's session bus: a bus of its own for each program measured on
# it, so that what one program has the bus start doesn't run beside the
# next, with a panel's tray on it (a StatusNotifierWatcher and a host that
# registered with it), as a desktop has them before any program starts.
# Without it, the programs get "disabled:" (tests/desktop.sh).
HOST_LOG=$WORK/tray.log
start_desktop_bus() {
    : >"$HOST_LOG"
    start_bus_with_panel "$HOST_LOG"
}

# Environment of one program; runs in the subshell that starts it.
prog_env() {
    local h=$WORK/home.$1
    mkdir -p "$h/.config" "$h/.local/share" "$h/.local/state" "$h/.cache"
    export HOME=$h XDG_CONFIG_HOME=$h/.config XDG_DATA_HOME=$h/.local/share \
        XDG_STATE_HOME=$h/.local/state XDG_CACHE_HOME=$h/.cache
    # DBUS_SESSION_BUS_ADDRESS is named either way, so that no program's
    # D-Bus library autolaunches a bus of its own (dbus-launch, where dbus-x11
    # is installed); every program may reach the one sound server at
    # PULSE_SERVER, as on a desktop.
    if [[ $1 == zv ]]; then
        # It finds the sound server in its runtime folder.
        export QT_QPA_PLATFORM=xcb
        unset PULSE_SERVER
    else
        mkdir -p -m 700 "$h/run"
        export XDG_RUNTIME_DIR=$h/run
        [[ -z ${P_BUILD[$1]+set} ]] || export QT_QPA_PLATFORM=xcb
    fi
}

# start_app KEY [mapwait options]: starts it under mapwait and waits for its
# window. Sets APP_PID, MW_PID, T_EXEC, T_MAP, T_SHOWN, APP_WIN; mapwait's
# output stays open on fd 4 (for -w lines). Fails if no window came.
start_app() {
    local key=$1 cmd
    shift
    read -r -a cmd <<<"${P_CMD[$key]}"
    rm -f "$WORK/mw.out"
    mkfifo "$WORK/mw.out"
    (prog_env "$key" && cd "${P_DIR[$key]}" &&
        exec "$MAPWAIT" -t "${P_TITLE[$key]}" -T "$MAP_TIMEOUT" "$@" -- "${cmd[@]}") \
        </dev/null >"$WORK/mw.out" 2>>"$WORK/program.log" &
    MW_PID=$!
    PIDS+=("$MW_PID")
    T_EXEC='' T_MAP='' T_SHOWN='' APP_PID='' APP_WIN='' MW_RC=0
    local k v ready=
    exec 4<"$WORK/mw.out"
    # mapwait blocks on X events; we block on its output.
    while read -r -t $((MAP_TIMEOUT + 30)) k v <&4; do
        case $k in
            pid) APP_PID=$v PIDS+=("-$v") ;;
            exec) T_EXEC=$v ;;
            map) T_MAP=$v ;;
            shown) T_SHOWN=$v ;;
            win) APP_WIN=$v ;;
            ready) ready=1; break ;;
        esac
    done
    if [[ -z $ready || -z $APP_PID ]]; then
        stop_app
        return 1
    fi
}

stop_app() {
    exec 4<&-
    [[ -n $MW_PID ]] || return 0
    kill -TERM "$MW_PID" 2>/dev/null || true
    wait "$MW_PID" 2>/dev/null || MW_RC=$?
    forget "$MW_PID"
    # Helpers that left the program's group go with it too.
    [[ -z $APP_PID ]] || stop "-$APP_PID"
    MW_PID='' APP_PID=''
}

# Pids of the process and all its descendants, plus helpers that the peers'
# session bus started since $2 (start time in clock ticks since boot).
proc_tree() {
    local root=$1 since=${2:-} busp=${BUS_PID:-0}
    cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$root" -v bus="$busp" -v since="$since" '{
        # The name in parentheses may hold spaces.
        rest = substr($0, index($0, ") ") + 2); split(rest, f, " ")
        pid = $1; ppid[pid] = f[2]; start[pid] = f[20]; all[pid] = 1
    } END {
        keep[root] = 1
        if (since != "") for (p in all) if (ppid[p] == bus && start[p] >= since) keep[p] = 1
        do { more = 0
            for (p in all) if (!(p in keep) && (ppid[p] in keep)) { keep[p] = 1; more = 1 }
        } while (more)
        for (p in keep) if (p in all) print p
    }'
}

# Per process "P pid ticks threads rss hwm pss uss name", per thread
# "T pid tid voluntary involuntary": threads are matched between two samples,
# so one that ends between them doesn't make the sums go down. PSS shares
# each mapped page among the processes that map it; USS (private clean and
# dirty) is what ending the process would free.
proc_sample() {
    local p st
    for p in "$@"; do
        st=$(cat "/proc/$p/stat" 2>/dev/null) || continue
        awk -v pid="$p" -v st="$st" '
            /^Threads:/ { th = $2 } /^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 }
            /^Pss:/ { pss = $2 } /^Private_(Clean|Dirty):/ { uss += $2 }
            END { rest = substr(st, index(st, ") ") + 2); split(rest, f, " ")
                  n = substr(st, index(st, "(") + 1); sub(/\).*/, "", n); gsub(/ /, "_", n)
                  print "P", pid, f[12] + f[13], th + 0, rss + 0, hwm + 0, pss + 0, uss + 0, n
            }' "/proc/$p/status" "/proc/$p/smaps_rollup" 2>/dev/null
        # grep goes on past threads that end meanwhile. The run time in ns
        # comes from the scheduler, exact where utime+stime count 10 ms ticks.
        grep -H -E '^(non)?voluntary_ctxt_switches:' /proc/"$p"/task/*/status 2>/dev/null |
            awk -F'[/:]+' '{ k = $3 " " $5; if ($7 ~ /^non/) i[k] = $8 + 0; else v[k] = $8 + 0 }
                END { for (k in v) print "T", k, v[k], i[k] + 0 }'
        grep -H . /proc/"$p"/task/*/schedstat 2>/dev/null |
            awk -F'[/: ]+' '{ print "R", $3, $5, $7 }'
    done
}

start_ticks() { local s; s=$(<"/proc/$1/stat"); s=${s##*) }; read -r -a f <<<"$s"; echo "${f[19]}"; }

# measure_app KEY OUT: start-up runs, then the idle period; writes the file OUT.
measure_app() {
    local key=$1 out=$2 i map_ms shown_ms
    : >"$WORK/map_ms.$key"
    : >"$WORK/shown_ms.$key"
    note "${P_LABEL[$key]}: $WARMUP warm-up + $RUNS measured start-ups"
    for ((i = 1; i <= WARMUP + RUNS; i++)); do
        if ! start_app "$key"; then
            # mapwait's 3: the program ended first.
            if ((MW_RC == 3)); then
                echo "status ended before its window showed" >"$out"
            else
                echo "status no window titled \"${P_TITLE[$key]}\" within ${MAP_TIMEOUT} s" >"$out"
            fi
            note "  no window; see the log"
            return 0
        fi
        stop_app
        map_ms=$(awk -v a="$T_EXEC" -v b="$T_MAP" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
        shown_ms=$(awk -v a="$T_EXEC" -v b="$T_SHOWN" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
        if ((i <= WARMUP)); then
            note "  warm-up: map $map_ms ms"
            echo "warmup $map_ms" >>"$out.tmp"
        else
            note "  run $((i - WARMUP)): map $map_ms ms, frame shown $shown_ms ms"
            echo "$map_ms" >>"$WORK/map_ms.$key"
            echo "$shown_ms" >>"$WORK/shown_ms.$key"
        fi
    done
    {
        echo "status ok"
        echo "map_med $(median <"$WORK/map_ms.$key")"
        echo "map_min $(sort -n "$WORK/map_ms.$key" | head -n1)"
        echo "map_max $(sort -n "$WORK/map_ms.$key" | tail -n1)"
        echo "shown_med $(median <"$WORK/shown_ms.$key")"
        echo "runs $(tr '\n' ' ' <"$WORK/map_ms.$key")"
        # The warm-up start, when there was one.
        [ ! -e "$out.tmp" ] || cat "$out.tmp"
    } >"$out"
    rm -f "$out.tmp"

    note "${P_LABEL[$key]}: settling ${SETTLE} s, then measuring ${SECONDS_IDLE} s"
    [[ -z $BUS_PID ]] || : >"$HOST_LOG"
    start_app "$key" || { echo "status window did not show again" >"$out"; return 0; }
    pause "$SETTLE"
    [[ -d /proc/$APP_PID ]] || fail "${P_LABEL[$key]} ended before the measurement"
    local since t0 t1
    since=$(start_ticks "$APP_PID")
    t0=$(mono_ns)
    # shellcheck disable=SC2046
    proc_sample $(proc_tree "$APP_PID" "$since") >"$WORK/s0.$key"
    pause "$SECONDS_IDLE"
    [[ -d /proc/$APP_PID ]] || fail "${P_LABEL[$key]} ended during the measurement"
    t1=$(mono_ns)
    # shellcheck disable=SC2046
    proc_sample $(proc_tree "$APP_PID" "$since") >"$WORK/s1.$key"
    # What the panel shows while the figures were taken.
    if [[ -n $BUS_PID ]]; then
        echo "tray_items $(panel items | grep -c . || true)" >>"$out"
        awk '$1 == "shown" { print $2 }' "$HOST_LOG" | paste -sd' ' | sed 's/^/tray_shown /' >>"$out"
    fi
    stop_app
    # Processes and threads new at the end count whole; ended ones are named.
    awk -v t0="$t0" -v t1="$t1" -v hz="$(getconf CLK_TCK)" '
        NR == FNR { if ($1 == "P") { c[$2] = $3; nm0[$2] = $9 }
                    else if ($1 == "R") r[$2 " " $3] = $4
                    else { v[$2 " " $3] = $4; i[$2 " " $3] = $5 }
                    next }
        $1 == "R" { run += $4 - r[$2 " " $3] }
        $1 == "P" { seen[$2] = 1; cpu += $3 - c[$2]; thr += $4; rss += $5; hwm += $6
                    pss += $7; uss += $8; names = names (names ? "+" : "") $9 }
        $1 == "T" { k = $2 " " $3; tseen[k] = 1; vol += $4 - v[k]; inv += $5 - i[k] }
        END { gone = ""; lost = 0
              for (p in nm0) if (!(p in seen)) gone = gone (gone ? "+" : "") nm0[p]
              for (k in v) if (!(k in tseen)) lost++
              el = (t1 - t0) / 1e9
              print "elapsed", el; print "cpu", cpu / hz; print "run", run / 1e9; print "ctx", (vol + inv) / el
              print "vol", vol / el; print "inv", inv / el
              print "threads", thr; print "rss", rss; print "hwm", hwm
              print "pss", pss; print "uss", uss; print "procs", names
              if (gone != "") print "gone", gone
              if (lost) print "lost_threads", lost }' "$WORK/s0.$key" "$WORK/s1.$key" >>"$out"
}
