# Sourced by the bench scripts: the firing latency and ring cadence of
# alarms armed through the window.

# The sound server's silent stream asks for 10 ms: at PulseAudio's default of
# 2 s it would also set the null sink's pace, and each new stream would start
# on that pace's grain (+-25 ms); at 10 ms the sink runs as a sound card does
# with nothing else playing.
SINK_LATENCY_MS=10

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
    click "$APP_WIN" arm
    a=$(real_ns)
    (( b / 1000000000 == a / 1000000000 )) || return 1
    TARGET=$(( b / 1000000000 + ALARM_AHEAD ))
}

# Arms within one wall-clock second; a click that straddled a second is
# undone (disarm) and tried again.
arm_within_a_second() {
    local tries=0
    until arm_now; do
        click "$APP_WIN" arm
        ((++tries < 3)) || fail "could not arm within one second"
    done
}

# Waits for the next message window (its MapNotify, from mapwait -w).
# Sets MSG_RT (ns) and MSG_WIN; paints of the main window go to a file.
next_message() {
    local k
    MSG_RT='' MSG_WIN=''
    while read -r -t $((ALARM_AHEAD + 10)) k MSG_RT MSG_WIN <&4; do
        [[ $k == map2 ]] && return 0
        [[ $k == paint ]] && echo "$MSG_RT" >>"$WORK/paints"
    done
    return 1
}

# "Выключить" has the focus in the message window; Return closes it and disarms.
close_message() {
    xdotool windowactivate --sync "$MSG_WIN" key Return
}

# The resident memory of process $1, kB.
vm_rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# Latency of $ALARMS alarms, then one alarm ringing for $CADENCE_SECONDS
# with the delay slider at 5 s. Writes $WORK/res.alarm.
alarm_bench() {
    local out=$WORK/res.alarm k
    note "alarms: $ALARMS armed ${ALARM_AHEAD} s ahead, then ${CADENCE_SECONDS} s of ringing"
    start_app zv -w 'Будильник' || fail "the window \"${P_TITLE[zv]}\" was not mapped"
    choose_interval "$APP_WIN" "$ALARM_AHEAD"
    : >"$WORK/targets"
    : >"$WORK/maps"
    : >"$WORK/paints"
    start_recording "$WORK/latency.raw"
    local rss_idle rss_first=''
    rss_idle=$(vm_rss "$APP_PID")
    for ((k = 1; k <= ALARMS; k++)); do
        arm_within_a_second
        next_message || fail "no message window after arming (alarm $k)"
        echo "$TARGET" >>"$WORK/targets"
        echo "$MSG_RT" >>"$WORK/maps"
        note "  alarm $k: window $(awk -v t="$TARGET" -v m="$MSG_RT" 'BEGIN {printf "%.0f", m / 1e6 - t * 1000}') ms after the target second"
        # Closed before the second ring (2 s); the sound then plays out.
        pause 1
        close_message
        pause 2.5
        [[ -n $rss_first ]] || rss_first=$(vm_rss "$APP_PID")
    done
    stop_recording
    ring_onsets >"$WORK/onsets.latency"
    local gap=$REC_STOP_GAP_MS

    # The slider jumps from 2 to 5 s; then one alarm rings on.
    click "$APP_WIN" delay_end
    start_recording "$WORK/cadence.raw"
    arm_within_a_second
    next_message || fail "no message window after arming (ringing)"
    local ring_target=$TARGET ring_map=$MSG_RT
    # Half a delay more, so the last ring and the closing don't race.
    pause "$CADENCE_SECONDS"
    pause 2.5
    close_message
    pause 3
    stop_recording
    ring_onsets >"$WORK/onsets.cadence"
    ((REC_STOP_GAP_MS < gap)) || gap=$REC_STOP_GAP_MS
    stop_app

    # Each alarm's sound: the first onset from 0.2 s before its target on,
    # within 2 s (later ones belong to the next alarm).
    {
        awk 'NR == FNR { on[++n] = $1; next }
            { t = $1; s = ""; for (i = 1; i <= n; i++) if (on[i] >= t - 0.2) { s = on[i]; break }
              print (s == "" || s - t > 2 ? "none" : sprintf("%.1f", (s - t) * 1000)) }' \
            "$WORK/onsets.latency" "$WORK/targets" | paste -sd' ' | sed 's/^/sound_ms /'
        # The clock's paint at the firing tick: its first at or after the target.
        awk 'NR == FNR { p[++n] = $1; next }
            { t = $1 * 1e9; s = "none"; for (i = 1; i <= n; i++) if (p[i] >= t && p[i] < t + 1e9) { s = sprintf("%.1f", (p[i] - t) / 1e6); break }
              print s }' "$WORK/paints" "$WORK/targets" | paste -sd' ' | sed 's/^/paint_ms /'
        paste -d' ' "$WORK/targets" "$WORK/maps" |
            awk '{ printf "%.1f\n", $2 / 1e6 - $1 * 1000 }' | paste -sd' ' | sed 's/^/map_ms /'
        echo "onsets_latency $(wc -l <"$WORK/onsets.latency")"
        # Rings within the period, from the first at the target on.
        awk -v t="$ring_target" '$1 >= t - 0.2 { if (n++) printf "%.1f\n", ($1 - prev) * 1000; prev = $1 }' \
            "$WORK/onsets.cadence" | paste -sd' ' | sed 's/^/spacing_ms /'
        awk -v t="$ring_target" -v m="$ring_map" '$1 >= t - 0.2 { printf "ring_first_ms %.1f\nring_map_ms %.1f\n", ($1 - t) * 1000, m / 1e6 - t * 1000; exit }' \
            "$WORK/onsets.cadence"
        echo "rss_idle_kb $rss_idle"
        echo "rss_first_alarm_kb ${rss_first:-none}"
        echo "ring_delay_s 5"
        echo "stop_gap_ms $gap"
    } >"$out"
}
