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
    # A loaded machine can take seconds to start either.
    wait_for test -s "$SESSION_DIR/display" || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$SESSION_DIR/display")"
    openbox --sm-disable 2>/dev/null &
    PIDS+=($!)
    wait_for window_manager_running || fail "openbox did not start"
}

window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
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

# Starts the program ($1) from its own folder, where its sounds are, as the
# user $2 if given (with a home in the session's folder), and waits for the
# main window: sets APP and MAIN.
start_program() {
    local as=()
    [ -z "${2:-}" ] || as=(setpriv --reuid="$2" --regid="$(id -g "$2")" --clear-groups env HOME="$SESSION_DIR/$2")
    cd "$(dirname "$1")"
    "${as[@]}" "$1" 2>/dev/null &
    APP=$!
    PIDS+=($APP)
    MAIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Звонибор$' | head -n1) || true
    [ -n "$MAIN" ] || fail "main window not shown"
}

# In the main window: the interval mode ("Звонибор") with $1 in the seconds
# field.
choose_interval() {
    xdotool windowactivate --sync "$MAIN"
    xdotool mousemove --window "$MAIN" 12 145 click 1
    xdotool mousemove --window "$MAIN" 140 165 click --repeat 2 1
    xdotool key ctrl+a type "$1"
}

# Whether a window is shown; whether the window manager holds it minimised.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
iconic() { xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'; }
# A window's client area on the screen, as "x y width height".
client_area() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}

question() { xdotool search --onlyvisible --name '^Подтверждение$' | head -n1; }

# A tray host in the bottom-left corner of the screen.
start_tray() {
    trayer --edge bottom --align left --SetDockType true --widthtype pixel --width 100 --height 24 &
    PIDS+=($!)
}

# The program's icon in the tray host, as "window x y size".
tray_icon() {
    for w in $(xdotool search --classname zvonibor); do
        [ "$w" = "$MAIN" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -le 32 ] && xwininfo -id "$w" | grep -q IsViewable && { echo "$w $X $Y $WIDTH"; return 0; }
    done
    return 1
}

# The tray menu when it is open, as "window x y": the program's one window
# that the window manager does not frame and that is taller than a tool tip.
tray_menu() {
    for w in $(xdotool search --onlyvisible --classname zvonibor); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
        [ "$HEIGHT" -gt 100 ] && { echo "$w $X $Y"; return 0; }
    done
    return 1
}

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

now() { date +%s.%N; }

# A D-Bus session bus of the session's own, with its own runtime and home
# folders, at DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    export XDG_RUNTIME_DIR=$SESSION_DIR/xdg HOME=$SESSION_DIR/home
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
    dbus-daemon --session --nofork --print-address=3 3>"$SESSION_DIR/bus.address" 2>/dev/null &
    PIDS+=($!)
    wait_for test -s "$SESSION_DIR/bus.address" || fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$SESSION_DIR/bus.address")
}

# A PulseAudio server of the session's own with a null sink "spk", found by
# the program and the tools at PULSE_SERVER. use_own_sound_server sets the
# place; start_sound_server starts it there (again after a stop) and sets
# SOUND_SERVER to its pid.
use_own_sound_server() {
    export XDG_RUNTIME_DIR=$SESSION_DIR/xdg HOME=$SESSION_DIR/home
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
    unset PULSE_SINK DBUS_SESSION_BUS_ADDRESS
    # Named, so that no client starts a server of its own when there is none.
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
}
start_sound_server() {
    pulseaudio -D --exit-idle-time=-1 --system=false -n \
        --load="module-null-sink sink_name=spk" \
        --load="module-native-protocol-unix auth-anonymous=1"
    wait_for pactl info >/dev/null || fail "pulseaudio did not start"
    SOUND_SERVER=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
    PIDS+=("$SOUND_SERVER")
    # The silent stream keeps the monitor running in real time while recording.
    pacat -p --raw -d spk </dev/zero &
    PIDS+=($!)
    warm_up_sink spk
}

# A fresh null sink holds its first stream back until its next wake-up, up to
# 2 s away; a moment of silence takes that wait here, not the program's sound.
warm_up_sink() { head -c 4410 /dev/zero | pacat -p --raw -d "$1"; }

# Records the sink into $1 until stop_recording; returns once the first
# 0.1 s has come, so that the recording runs in real time from then on.
start_recording() {
    REC=$1
    parec -d spk.monitor --latency-msec=10 --raw --format=s16le --rate=8000 --channels=1 >"$REC" &
    RECORDER=$!
    PIDS+=($RECORDER)
    wait_for recorded || fail "nothing recorded"
}
recorded() { [ "$(stat -c %s "$REC")" -ge 1600 ]; }

# Stops the recording and sets ONSETS to the onset of each ring heard, as
# wall-clock seconds, one a line. The recording runs in real time up to its
# stop: times count back from that moment. An onset is the first 50 ms window
# out of at least 0.25 s of silence (longer than the gaps inside a sound) of
# each stretch that gets loud; a ring may start mid-window, so the window
# before the loud one can sit between the two levels and still counts as the
# start.
stop_recording() {
    kill "$RECORDER"
    wait "$RECORDER" 2>/dev/null || true
    local end envelope
    end=$(now)
    envelope=$(od -An -v -td2 -w2 "$REC" | awk '{ s += $1 * $1; if (++n == 400) { printf "%d\n", sqrt(s / n); s = 0; n = 0 } }')
    echo "level every 50 ms (# loud, - between, . quiet): $(awk '{ printf "%s", ($1 > 500 ? "#" : ($1 < 100 ? "." : "-")) }' <<<"$envelope")"
    ONSETS=$(awk -v end="$end" -v n="$(wc -l <<<"$envelope")" '
        BEGIN { quiet = 5 }
        $1 < 100 { quiet++; start = 0; next }
        !start { start = NR }
        $1 > 500 { if (quiet >= 5) printf "%.3f\n", end - (n - start + 1) * 0.05; quiet = 0 }' <<<"$envelope")
}
