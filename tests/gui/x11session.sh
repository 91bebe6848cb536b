# Sourced by the tests that need a real X display: starts Xvfb and openbox
# on a free display and stops them, and anything else listed in PIDS, at exit.
PIDS=()
SESSION_DIR=$(mktemp -d)

stop_session() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$SESSION_DIR"
}
trap stop_session EXIT

start_session() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$SESSION_DIR/display" 2>/dev/null &
    PIDS+=($!)
    for _ in $(seq 100); do [ -s "$SESSION_DIR/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$SESSION_DIR/display")"
    openbox --sm-disable 2>/dev/null &
    PIDS+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    echo "openbox did not start" >&2
    return 1
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to 10 s for a command to succeed.
wait_for() {
    for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
    return 1
}

# Starts the program ($1) from its own folder, where its sounds are, and waits
# for the main window: sets APP and MAIN.
start_program() {
    cd "$(dirname "$1")"
    "$1" 2>/dev/null &
    APP=$!
    PIDS+=($APP)
    MAIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Звонибор$' | head -n1)
    [ -n "$MAIN" ] || fail "main window not shown"
}

question() { xdotool search --onlyvisible --name '^Подтверждение$' | head -n1; }

# Closes the main window the way its close button does, answers Yes, and
# checks that the program ends with code 0.
quit_with_yes() {
    wmctrl -i -c "$MAIN"
    wait_for question >/dev/null || fail "closing did not ask"
    xdotool windowactivate --sync "$(question)"
    xdotool key Return
    timeout 10 tail --pid="$APP" -f /dev/null || fail "Yes did not end the program"
    local code=0
    wait "$APP" || code=$?
    [ "$code" = 0 ] || fail "exit code $code"
}
