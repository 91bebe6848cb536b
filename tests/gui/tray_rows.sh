# shellcheck shell=bash
# Sourced after desktop.sh by the tests that drive the program against
# misbehaving StatusNotifierItem panels, one row each. A row starts the
# program on a session bus that the row has set up, arms an alarm 8 s away,
# lets the panel misbehave, and ends with what it saw: the alarm's time and
# the window thread's longest stall, which no row may have longer than one
# tick of the clock (RxClock's 450 ms). Its faults are told with miss and
# fail the test at its end.
#
#   begin_row NAME          the program started, its stall watched, armed
#   minimise_to STATE       minimised, the window ends in STATE: in_tray (hidden in the tray)
#                           or iconic (the ordinary way) at once; back again
#   shown_to LOG            whether the host of LOG shows the program's icon
#   end_row                 the alarm and the stall checked; all stopped
#   end_rows                the test's end: fails if a row missed

TICK_MS=450
[ -x "${PING_PROBE:-}" ] || fail "no ping probe at PING_PROBE"

seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
at_most() { awk -v d="$1" -v most="$2" 'BEGIN { exit !(d <= most) }'; }
shown_to() { panel shown "$1" "$APP"; }

# The window thread's longest stall since the probe started, in ms.
start_stall_probe() {
    "$PING_PROBE" "$MAIN" >"$WORK/stall" 2>>"$WORK/probe.log" &
    PROBE=$!
    PIDS+=("$PROBE")
}
longest_stall() {
    stop "$PROBE"
    read -r STALL_MS ANSWERED SENT <"$WORK/stall"
}

begin_row() {
    NAME=$1 MISSED=0 ROW_STARTED=$(now)
    local started took
    started=$(now)
    start_program "$BIN"
    took=$(seconds_since "$started")
    at_most "$took" 3 || miss "the window took $took s to show"
    start_stall_probe
    choose_interval "$MAIN" 8
    click "$MAIN" arm
    ARMED=$(now)
    # When the alarm's window shows, noted at once whatever the row does then.
    rm -f "$WORK/alarm"
    note_alarm_window "$WORK/alarm" 15 &
    ALARM_SEEN=$!
    PIDS+=("$ALARM_SEEN")
}

minimise_to() {
    local asked took
    asked=$(now)
    xdotool windowminimize "$MAIN"
    if wait_for "$1" "$MAIN"; then
        took=$(seconds_since "$asked")
        at_most "$took" 1 || miss "minimising to $1 took $took s"
    else
        miss "minimised, the window is not $1 but $(window_state) after 10 s"
    fi
    case $(window_state) in
    iconic) wmctrl -i -a "$MAIN" ;;
    in_tray) panel activate || miss "no icon to bring the hidden window back with" ;;
    esac
    wait_for viewable "$MAIN" || miss "the minimised window did not come back"
}
window_state() {
    if iconic "$MAIN"; then echo iconic; elif viewable "$MAIN"; then echo shown; else echo in_tray; fi
}

end_row() {
    local late='none'
    wait "$ALARM_SEEN" || miss "no alarm within 15 s of arming"
    forget "$ALARM_SEEN"
    if [ -s "$WORK/alarm" ]; then
        late=$(alarm_off_time "$ARMED" 8 "$(cat "$WORK/alarm")")
        on_time "$late" || miss "the alarm came ${late} s off its time"
    fi
    longest_stall
    [ "$STALL_MS" -le "$TICK_MS" ] || miss "the window thread was held ${STALL_MS} ms, longer than a tick"
    [ "$MISSED" = 0 ] || ROWS_MISSED=1
    echo "$([ "$MISSED" = 0 ] && echo ok || echo FAILED): $NAME: longest stall ${STALL_MS} ms" \
        "($ANSWERED of $SENT pings answered), the alarm ${late} s off its time, the row $(seconds_since "$ROW_STARTED") s"
    stop "$APP"
    stop_session_bus
}

ROWS_MISSED=0
end_rows() { [ "$ROWS_MISSED" = 0 ] || fail "some rows missed"; }
