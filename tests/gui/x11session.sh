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
