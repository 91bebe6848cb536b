# Sourced by run_clock_bench.sh: the sound server with its null sink, and
# the firing latency and ring cadence of alarms armed through the window.

# PulseAudio with a null sink "spk"; its runtime folder is shared with the
# program, which finds the server there.
start_sound_server() {
    PULSE_RUNTIME=$TMP/runtime
    mkdir -p -m 700 "$PULSE_RUNTIME" "$TMP/pulsehome"
    # Named, or it would have D-Bus autolaunch a bus for its name there.
    (export XDG_RUNTIME_DIR=$PULSE_RUNTIME HOME=$TMP/pulsehome DBUS_SESSION_BUS_ADDRESS=disabled:
        unset PULSE_SERVER PULSE_SINK
        # -D returns once the daemon is up.
        pulseaudio -D --exit-idle-time=-1 --system=false -n \
            --load="module-null-sink sink_name=spk" \
            --load="module-native-protocol-unix auth-anonymous=1") >>"$TMP/pulse.log" 2>&1 ||
        die "pulseaudio did not start: $(tail -n 5 "$TMP/pulse.log")"
    KILL_PIDS+=("$(<"$PULSE_RUNTIME/pulse/pid")")
    export PULSE_SERVER=unix:$PULSE_RUNTIME/pulse/native
    pactl info >/dev/null || die "pulseaudio does not answer"
    # The silent stream keeps the sink, so its monitor, running in real time.
    # At PulseAudio's default of 2 s it would also set the null sink's pace,
    # and each new stream would start on that pace's grain (+-25 ms); at
    # 10 ms the sink runs as a sound card does with nothing else playing.
    pacat -p --raw --latency-msec=10 -d spk </dev/zero 2>>"$TMP/pulse.log" &
    KILL_PIDS+=($!)
}

REC_RATE=8000
start_recording() {
    REC=$TMP/$1.raw
    parec -d spk.monitor --latency-msec=10 --raw --format=s16le --rate=$REC_RATE --channels=1 \
        >"$REC" 2>>"$TMP/pulse.log" &
    REC_PID=$!
    KILL_PIDS+=("$REC_PID")
}

# The recording runs in real time up to its stop: sample times count back
# from this moment. Prints onsets as wall-clock seconds, one a line.
stop_recording() {
    local before after end
    before=$(real_ns)
    kill -TERM "$REC_PID" 2>/dev/null
    wait "$REC_PID" 2>/dev/null || true
    after=$(real_ns)
    forget_pid "$REC_PID"
    # The last sample came somewhere in between.
    end=$(((before + after) / 2))
    STOP_GAP_MS=$(((after - before) / 1000000))
    # An onset: the first sample above 200 (of 32767) after at least 0.3 s
    # below it. The sounds start with about 20 ms of near silence.
    od -An -v -td2 -w2 "$REC" | awk -v end="$end" -v rate=$REC_RATE '
        { a[NR] = $1 < 0 ? -$1 : $1 }
        END { quiet = 0
              for (i = 1; i <= NR; i++) {
                  if (a[i] > 200) {
                      if (quiet >= 0.3 * rate) printf "%.4f\n", end / 1e9 - (NR - i + 1) / rate
                      quiet = 0
                  } else quiet++
              } }'
}

# Sleeps until the wall clock's fraction of a second is about $1, so a click
# there cannot straddle a second.
sleep_to_fraction() {
    local ns
    ns=$(real_ns)
    pause "$(awk -v ns="$ns" -v f="$1" 'BEGIN { frac = (ns % 1e9) / 1e9; d = f - frac
        if (d < 0.05) d += 1; printf "%.3f", d }')"
}

# Clicks the arm box; sets TARGET (wall-clock seconds) from the moment of the
# click, or fails if the click straddled a second.
arm_now() {
    local b a
    sleep_to_fraction 0.3
    b=$(real_ns)
    xdotool mousemove --window "$APP_WIN" 16 68 click 1
    a=$(real_ns)
    (( b / 1000000000 == a / 1000000000 )) || return 1
    TARGET=$(( b / 1000000000 + ALARM_AHEAD ))
}

# Arms within one wall-clock second; a click that straddled a second is
# undone (disarm) and tried again.
arm_within_a_second() {
    local tries=0
    until arm_now; do
        xdotool mousemove --window "$APP_WIN" 16 68 click 1
        ((++tries < 3)) || die "could not arm within one second"
    done
}

# Waits for the next message window (its MapNotify, from mapwait -w).
# Sets MSG_RT (ns) and MSG_WIN; paints of the main window go to a file.
next_message() {
    local k
    MSG_RT='' MSG_WIN=''
    while read -r -t $((ALARM_AHEAD + 10)) k MSG_RT MSG_WIN <&4; do
        [[ $k == map2 ]] && return 0
        [[ $k == paint ]] && echo "$MSG_RT" >>"$TMP/paints"
    done
    return 1
}

# "Выключить" has the focus in the message window; Return closes it and disarms.
close_message() {
    xdotool windowactivate --sync "$MSG_WIN" key Return
}

# Latency of $ALARMS alarms, then one alarm ringing for $CADENCE_SECONDS
# with the delay slider at 5 s. Writes $TMP/res.alarm.
alarm_bench() {
    local out=$TMP/res.alarm k
    note "alarms: $ALARMS armed ${ALARM_AHEAD} s ahead, then ${CADENCE_SECONDS} s of ringing"
    start_app zv -w 'Будильник' || die "the window \"${P_TITLE[zv]}\" was not mapped"
    xdotool windowactivate --sync "$APP_WIN"
    # Mode button "Звонибор" (interval mode), then the seconds field.
    xdotool mousemove --window "$APP_WIN" 12 145 click 1
    xdotool mousemove --window "$APP_WIN" 140 165 click --repeat 2 1
    xdotool key ctrl+a type "$ALARM_AHEAD"
    : >"$TMP/targets"
    : >"$TMP/maps"
    : >"$TMP/paints"
    start_recording latency
    for ((k = 1; k <= ALARMS; k++)); do
        arm_within_a_second
        next_message || die "no message window after arming (alarm $k)"
        echo "$TARGET" >>"$TMP/targets"
        echo "$MSG_RT" >>"$TMP/maps"
        note "  alarm $k: window $(awk -v t="$TARGET" -v m="$MSG_RT" 'BEGIN {printf "%.0f", m / 1e6 - t * 1000}') ms after the target second"
        # Closed before the second ring (2 s); the sound then plays out.
        pause 1
        close_message
        pause 2.5
    done
    stop_recording >"$TMP/onsets.latency"
    local gap=$STOP_GAP_MS

    # The slider jumps from 2 to 5 s; then one alarm rings on.
    xdotool mousemove --window "$APP_WIN" 180 235 click 1
    start_recording cadence
    arm_within_a_second
    next_message || die "no message window after arming (ringing)"
    local ring_target=$TARGET ring_map=$MSG_RT
    # Half a delay more, so the last ring and the closing don't race.
    pause "$CADENCE_SECONDS"
    pause 2.5
    close_message
    pause 3
    stop_recording >"$TMP/onsets.cadence"
    ((STOP_GAP_MS < gap)) || gap=$STOP_GAP_MS
    stop_app

    # Each alarm's sound: the first onset from 0.2 s before its target on,
    # within 2 s (later ones belong to the next alarm).
    {
        awk 'NR == FNR { on[++n] = $1; next }
            { t = $1; s = ""; for (i = 1; i <= n; i++) if (on[i] >= t - 0.2) { s = on[i]; break }
              print (s == "" || s - t > 2 ? "none" : sprintf("%.1f", (s - t) * 1000)) }' \
            "$TMP/onsets.latency" "$TMP/targets" | paste -sd' ' | sed 's/^/sound_ms /'
        # The clock's paint at the firing tick: its first at or after the target.
        awk 'NR == FNR { p[++n] = $1; next }
            { t = $1 * 1e9; s = "none"; for (i = 1; i <= n; i++) if (p[i] >= t && p[i] < t + 1e9) { s = sprintf("%.1f", (p[i] - t) / 1e6); break }
              print s }' "$TMP/paints" "$TMP/targets" | paste -sd' ' | sed 's/^/paint_ms /'
        paste -d' ' "$TMP/targets" "$TMP/maps" |
            awk '{ printf "%.1f\n", $2 / 1e6 - $1 * 1000 }' | paste -sd' ' | sed 's/^/map_ms /'
        echo "onsets_latency $(wc -l <"$TMP/onsets.latency")"
        # Rings within the period, from the first at the target on.
        awk -v t="$ring_target" '$1 >= t - 0.2 { if (n++) printf "%.1f\n", ($1 - prev) * 1000; prev = $1 }' \
            "$TMP/onsets.cadence" | paste -sd' ' | sed 's/^/spacing_ms /'
        awk -v t="$ring_target" -v m="$ring_map" '$1 >= t - 0.2 { printf "ring_first_ms %.1f\nring_map_ms %.1f\n", ($1 - t) * 1000, m / 1e6 - t * 1000; exit }' \
            "$TMP/onsets.cadence"
        echo "ring_delay_s 5"
        echo "stop_gap_ms $gap"
    } >"$out"
}
