#!/usr/bin/env bash
# The real sound player through PulseAudio null sinks: every shipped sound is
# heard whole, a second request restarts the sound from its beginning, a
# request for another sound cuts off the one in progress, and the player keeps
# sounding when its output goes away, when the sound server starts after it,
# and when the server comes back a while after it went.
# $1: the program, whose folder holds wav/.
set -euo pipefail

RUN_DIR=$(cd "$(dirname "$1")" && pwd)
WAV=$RUN_DIR/wav
PROBE=${SOUND_PROBE:-$RUN_DIR/../tests/sound_probe}
for tool in pulseaudio pactl pacat parec sox soxi; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -x "$PROBE" ] || { echo "FAIL: no sound probe at $PROBE"; exit 1; }

WORK=$(mktemp -d)
export XDG_RUNTIME_DIR=$WORK/xdg HOME=$WORK/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
# Only this server, whatever the session around offers.
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
unset PULSE_SINK PULSE_RUNTIME_PATH
SERVER=
PIDS=()

stop() { # ends the given processes of this script and waits for them
    local pid
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
cleanup() {
    exec 3>&- || true
    stop "${PIDS[@]}" $SERVER
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
    echo "FAIL: $*"
    tail -n 5 "$WORK"/*.log 2>/dev/null || true
    exit 1
}

# A silent stream keeps a sink's monitor running in real time.
keep_running() {
    pacat -p --raw -d "$1" </dev/zero 2>>"$WORK/streams.log" 3>&- &
    PIDS+=($!)
}
start_server() {
    pulseaudio -D --exit-idle-time=-1 --system=false -n --log-target=file:"$WORK/pulse.log" \
        --load="module-null-sink sink_name=spk" \
        --load="module-native-protocol-unix auth-anonymous=1" 2>>"$WORK/pulse.log" 3>&- \
        || fail "pulseaudio did not start"
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    pactl info >/dev/null 2>&1 || fail "pulseaudio does not answer"
    SERVER=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
    keep_running spk
    # A fresh null sink holds its first stream back until its next wake-up, up
    # to 2 s away; a moment of silence takes that wait here.
    head -c 4410 /dev/zero | pacat -p --raw -d spk 2>>"$WORK/streams.log" 3>&-
}
stop_server() {
    stop "$SERVER"
    SERVER=
}

# Records sink $2 (default spk) into $1 until stop_recording. The first data
# come a while after parec starts: wait for 0.1 s of it.
start_recording() {
    parec -d "${2:-spk}.monitor" --latency-msec=10 --raw --format=s16le --rate=44100 --channels=1 >"$1" 2>>"$WORK/streams.log" 3>&- &
    RECORDER=$!
    PIDS+=($RECORDER)
    for _ in $(seq 100); do [ "$(stat -c %s "$1")" -ge 8820 ] && return; sleep 0.1; done
    fail "nothing recorded from ${2:-spk}"
}
stop_recording() { sleep 0.5; stop "$RECORDER"; }

# The player, in a process of its own, takes "play PATH" lines on fd 3 and
# logs "played MS PATH ..." for each. No other process may hold fd 3.
start_probe() {
    mkfifo "$WORK/requests"
    "$PROBE" serve <"$WORK/requests" >"$WORK/played" 2>"$WORK/probe.log" &
    PROBE_PID=$!
    PIDS+=($PROBE_PID)
    exec 3>"$WORK/requests"
    REQUESTS=0
}
play() {
    echo "play $1" >&3
    REQUESTS=$((REQUESTS + 1))
}
# Waits until the probe has logged every request.
wait_logged() {
    for _ in $(seq 100); do [ "$(wc -l <"$WORK/played")" -ge "$REQUESTS" ] && return; sleep 0.1; done
    fail "the player did not take every request"
}
duration() { soxi -D "$WAV/$1.wav"; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
rms() { sox -t raw -r 44100 -e signed -b 16 -c 1 "$1" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
check() { # $1: the recording, $2: how many of the last requests it holds
    local args=() level
    wait_logged
    mapfile -t args < <(tail -n "$2" "$WORK/played" | sed -E 's/^played ([0-9]+) (.*) call_ms=[0-9]+$/\2@\1/')
    "$PROBE" check "$1" "${args[@]}" || fail "the recording does not hold the sounds asked for"
    level=$(rms "$1")
    awk -v r="$level" 'BEGIN { exit !(r > 0.01) }' || fail "too quiet: RMS $level"
}

echo "--- the check tells a restart from a mix, a missed request, a later start and a sound cut short"
A3=$WAV/Alarm\ 3.wav
RAW=(-t raw -e signed -b 16 -c 1 -r 44100)
sox "$A3" "$WORK/head.wav" trim 0 0.3
sox "$A3" "$WORK/late.wav" trim 0.5
sox "$A3" "$WORK/delayed.wav" pad 0.3
sox "$WORK/head.wav" "$A3" "${RAW[@]}" "$WORK/restarted.raw" pad 0.2 0.5
sox "$A3" "${RAW[@]}" "$WORK/missed.raw" pad 0.2 0.8
sox -m "$A3" "$WORK/delayed.wav" "${RAW[@]}" "$WORK/mixed.raw" pad 0.2 0.5
sox "$WORK/head.wav" "$WORK/late.wav" "${RAW[@]}" "$WORK/later.raw" pad 0.2 0.5
sox "$A3" "${RAW[@]}" "$WORK/short.raw" trim 0 1.0 pad 0.2 1.5
"$PROBE" check "$WORK/restarted.raw" "$A3@1000" "$A3@1300" >/dev/null || fail "a clean restart was rejected"
for bad in missed mixed later; do
    if "$PROBE" check "$WORK/$bad.raw" "$A3@1000" "$A3@1300" >/dev/null; then
        fail "the check took a $bad recording for a restart"
    fi
done
if "$PROBE" check "$WORK/short.raw" "$A3@1000" >/dev/null; then
    fail "the check took a sound cut short for a whole one"
fi

echo "--- a player started before its sound server"
start_probe
play "$A3"
wait_logged
start_server

echo "--- every sound, one after another"
start_recording "$WORK/all.raw"
for i in 1 2 3 4 5 6 7 8; do
    play "$WAV/Alarm $i.wav"
    sleep "$(plus "$(duration "Alarm $i")" 0.4)"
done
stop_recording
check "$WORK/all.raw" 8

echo "--- the same sound again after 0.3 s starts it afresh"
start_recording "$WORK/restart.raw"
play "$A3"
sleep 0.3
play "$A3"
sleep "$(duration "Alarm 3")"
stop_recording
check "$WORK/restart.raw" 2

echo "--- another sound after 0.4 s cuts off the first"
start_recording "$WORK/switch.raw"
play "$WAV/Alarm 1.wav"
sleep 0.4
play "$WAV/Alarm 5.wav"
sleep "$(duration "Alarm 5")"
stop_recording
check "$WORK/switch.raw" 2

echo "--- when its output goes away, on the one that takes over"
pactl load-module module-null-sink sink_name=spk2 >/dev/null
keep_running spk2
pactl unload-module "$(pactl list short modules | awk -F'\t' '$3 == "sink_name=spk" { print $1 }')"
start_recording "$WORK/moved.raw" spk2
play "$A3"
sleep "$(duration "Alarm 3")"
stop_recording
check "$WORK/moved.raw" 1

echo "--- after the sound server was gone for 4 s"
stop_server
sleep 4
start_server
start_recording "$WORK/again.raw"
play "$A3"
sleep "$(duration "Alarm 3")"
stop_recording
check "$WORK/again.raw" 1

echo quit >&3
exec 3>&-
for _ in $(seq 50); do kill -0 "$PROBE_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PROBE_PID" 2>/dev/null && fail "the player's process did not end"
wait "$PROBE_PID" || fail "the player's process ended with $?"
echo "ok: heard whole, restarted, cut off, after the output went, with a server started late and restarted"
