#!/usr/bin/env bash
# The real sound player through null sinks of PulseAudio, or of PipeWire's
# PulseAudio server with SOUND=pipewire: every shipped sound is
# heard whole, a second request restarts the sound from its beginning, a
# request for another sound cuts off the one in progress, and the player keeps
# sounding when its output goes away, when the sound server starts after it,
# and when the server comes back a while after it went. Then what could make it
# fail: no room for a thread, files that block, never end, are not there or
# cannot be read (by an unprivileged user) or decoded (a ring plays the
# program's tone instead, and the next request plays on time), many channels
# and low rates, WAV files in each common encoding (PCM, ADPCM, GSM 6.10,
# µ-law, A-law, float, MPEG Layer III) and in RF64, a burst of requests, how
# soon a sound that is cut off falls silent with the sink at its own latency,
# how soon the player ends, and that requests into a connection held while it
# is set up share it and leave no descriptor open.
# $1: the program, whose folder holds wav/.
set -euo pipefail
RUN_DIR=$(cd "$(dirname "$1")" && pwd)
. "$(dirname "$0")/../desktop.sh"
WAV=$RUN_DIR/wav
PROBE=${SOUND_PROBE:-$RUN_DIR/../tests/sound_probe}
SERVER_TOOLS=(pulseaudio)
[ "${SOUND:-}" != pipewire ] || SERVER_TOOLS=(pipewire pipewire-pulse wireplumber dbus-daemon)
for tool in "${SERVER_TOOLS[@]}" pactl pacat parec sox soxi setpriv "$PYTHON"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -x "$PROBE" ] || fail "no sound probe at $PROBE"
# The probe checks recordings at the sounds' rate.
RECORD_RATE=44100
# Half a second more, for the end of a sound.
end_recording() {
    sleep 0.5
    stop_recording
}

# The player, in a process of its own (run by the user $1 if given), takes
# request lines on fd 3 and logs "played MS PATH ..." for each. No other
# process may hold fd 3.
start_probe() {
    local as=()
    [ -z "${1:-}" ] || as=(setpriv --reuid="$1" --regid="$(id -g "$1")" --clear-groups env HOME="$WORK/$1")
    rm -f "$WORK/requests"
    mkfifo "$WORK/requests"
    "${as[@]}" "$PROBE" serve <"$WORK/requests" >"$WORK/played" 2>"$WORK/probe.log" &
    PROBE_PID=$!
    PIDS+=($PROBE_PID)
    exec 3>"$WORK/requests"
    REQUESTS=0
}
# Sends request $1 ("play", "ring" or "limited") for the file $2.
ask() {
    echo "$1 $2" >&3
    REQUESTS=$((REQUESTS + 1))
}
play() { ask play "$1"; }
# Ends the probe and checks that it ends with code 0 within a second; $1 says
# what it was doing.
end_probe() {
    local start took
    start=$(date +%s%N)
    echo quit >&3
    exec 3>&-
    wait_up_to 1 probe_ended || true
    took=$((($(date +%s%N) - start) / 1000000))
    probe_ended || fail "the player's process did not end within a second of quit, $1"
    echo "ended $took ms after quit, $1"
    wait "$PROBE_PID" || fail "the player's process ended with $?, $1"
}
probe_ended() { ! kill -0 "$PROBE_PID" 2>/dev/null; }
# Waits until the probe has logged every request.
wait_logged() { wait_for all_logged || fail "the player did not take every request"; }
all_logged() { [ "$(wc -l <"$WORK/played")" -ge "$REQUESTS" ]; }
duration() { soxi -D "$WAV/$1.wav"; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
rms() { sox -t raw -r 44100 -e signed -b 16 -c 1 "$1" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
# Checks that recording $1 holds the requests given as PATH@MS, as the probe's
# check takes them, and is not too quiet.
check_heard() {
    local level
    "$PROBE" check "$@" || fail "the recording does not hold the sounds asked for"
    level=$(rms "$1")
    awk -v r="$level" 'BEGIN { exit !(r > 0.01) }' || fail "too quiet: RMS $level"
}
# PATH@MS of the $1-th request from the end (1: the last).
request() { wait_logged; tail -n "$1" "$WORK/played" | head -n1 | sed -E 's/^played ([0-9]+) (.*) call_ms=[0-9]+$/\2@\1/'; }
check() { # $1: the recording, $2: how many of the last requests it holds
    local args=() i
    for ((i = $2; i > 0; i--)); do args+=("$(request "$i")"); done
    check_heard "$1" "${args[@]}"
}

echo "--- the check tells a restart from a mix, a missed request, a later start and a sound cut short"
A3=$WAV/Alarm\ 3.wav
RAW=(-t raw -e signed -b 16 -c 1 -r 44100)
sox "$A3" "$WORK/head.wav" trim 0 0.3
sox "$A3" "$WORK/late.wav" trim 0.5
sox "$A3" "$WORK/delayed.wav" pad 0.3
sox "$WORK/head.wav" "$A3" "${RAW[@]}" "$WORK/restarted.raw" pad 0.2 0.5
# The first start half a sample late, as a server that resamples may play it.
sox "$WORK/head.wav" "$WORK/head resampled.wav" rate 88200 pad 1s@0 rate 44100
sox "$WORK/head resampled.wav" "$A3" "${RAW[@]}" "$WORK/resampled.raw" pad 0.2 0.5
sox "$A3" "${RAW[@]}" "$WORK/missed.raw" pad 0.2 0.8
sox -m "$A3" "$WORK/delayed.wav" "${RAW[@]}" "$WORK/mixed.raw" pad 0.2 0.5
sox "$WORK/head.wav" "$WORK/late.wav" "${RAW[@]}" "$WORK/later.raw" pad 0.2 0.5
sox "$A3" "${RAW[@]}" "$WORK/short.raw" trim 0 1.0 pad 0.2 1.5
for good in restarted resampled; do
    "$PROBE" check "$WORK/$good.raw" "$A3@1000" "$A3@1300" >/dev/null || fail "a clean restart was rejected: $good"
done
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
start_sound_server

echo "--- every sound, one after another"
start_recording "$WORK/all.raw"
for i in 1 2 3 4 5 6 7 8; do
    play "$WAV/Alarm $i.wav"
    sleep "$(plus "$(duration "Alarm $i")" 0.4)"
done
end_recording
check "$WORK/all.raw" 8

echo "--- the same sound again after 0.3 s starts it afresh"
start_recording "$WORK/restart.raw"
play "$A3"
sleep 0.3
play "$A3"
sleep "$(duration "Alarm 3")"
end_recording
check "$WORK/restart.raw" 2

echo "--- another sound after 0.4 s cuts off the first"
start_recording "$WORK/switch.raw"
play "$WAV/Alarm 1.wav"
sleep 0.4
play "$WAV/Alarm 5.wav"
sleep "$(duration "Alarm 5")"
end_recording
check "$WORK/switch.raw" 2

echo "--- when its output goes away, on the one that takes over"
pactl load-module module-null-sink sink_name=spk2 >/dev/null
keep_sink_running spk2
pactl unload-module "$(pactl list short modules | awk -F'\t' '$3 == "sink_name=spk" { print $1 }')"
start_recording "$WORK/moved.raw" spk2
play "$A3"
sleep "$(duration "Alarm 3")"
end_recording
check "$WORK/moved.raw" 1

echo "--- after the sound server was gone for 4 s"
stop "$SOUND_SERVER"
sleep 4
start_sound_server
start_recording "$WORK/again.raw"
play "$A3"
sleep "$(duration "Alarm 3")"
end_recording
check "$WORK/again.raw" 1

play "$A3"
end_probe "a sound playing"
echo "ok: heard whole, restarted, cut off, after the output went, with a server started late and restarted"

echo "--- a request that finds no room for a thread plays nothing, and the next one plays"
start_probe
start_recording "$WORK/nothread.raw"
ask limited "$A3"
sleep 0.5
play "$A3"
sleep "$(duration "Alarm 3")"
end_recording
check "$WORK/nothread.raw" 1
end_probe "after a request that found no room for a thread"

# Files that cannot be played: each is rung (the tone must come instead), then
# asked for plainly (nothing must come), then a sound follows 0.3 s later (it
# must come on time). The player runs as an unprivileged user, for whom a file
# without read permission is unreadable.
TONE=$WORK/tone.wav
"$PROBE" tone "$TONE"
HOSTILE=$WORK/hostile
mkdir "$HOSTILE"
mkfifo "$HOSTILE/pipe.wav"
# 2 GB of empty chunks, none of them the sound.
printf 'RIFF\xf8\xff\xff\x7fWAVE' >"$HOSTILE/empty chunks.wav"
truncate -s 2G "$HOSTILE/empty chunks.wav"
ln -s "$HOSTILE/nowhere.wav" "$HOSTILE/dangling link.wav"
cp "$A3" "$HOSTILE/unreadable.wav"
chmod 000 "$HOSTILE/unreadable.wav"
echo 'not a sound' >"$HOSTILE/not a sound.wav"
PLAYER_USER=
if [ "$(id -u)" = 0 ]; then
    # Root reads any file. nobody needs a way to the sound server and a home.
    PLAYER_USER=nobody
    chmod o+x "$WORK" "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/pulse" "$HOSTILE"
    mkdir "$WORK/nobody"
    chown nobody "$WORK/nobody"
fi
start_probe $PLAYER_USER
for file in "$HOSTILE/pipe.wav" "$HOSTILE/empty chunks.wav" "$HOSTILE/dangling link.wav" /dev/zero \
    "$HOSTILE/unreadable.wav" "$HOSTILE/not a sound.wav"; do
    echo "--- ${file##*/}, played by ${PLAYER_USER:-$(id -un)}: a ring sounds the tone, the next sound comes on time"
    start_recording "$WORK/hostile.raw"
    ask ring "$file"
    sleep "$(plus "$(soxi -D "$TONE")" 0.4)"
    play "$file"
    sleep 0.3
    play "$A3"
    sleep "$(duration "Alarm 3")"
    end_recording
    check_heard "$WORK/hostile.raw" "$TONE@$(request 3 | sed 's/.*@//')" "$(request 1)"
done
end_probe "after the files that cannot be played"
echo "ok: no file held the player up, and each ring of one that cannot be played sounded the tone"

# Plays the sound $1, of a second, alone and prints how loud it was heard;
# fails if not loud enough.
heard_alone() {
    local level
    start_recording "$WORK/alone.raw"
    play "$1"
    sleep 1.3
    end_recording
    level=$(rms "$WORK/alone.raw")
    echo "RMS $level"
    awk -v r="$level" 'BEGIN { exit !(r > 0.05) }'
}

start_probe
# A tone in every channel; at a low rate, a 10 Hz square wave. PipeWire does
# not play very low rates: at 40 and 100 Hz only a blip at the start was
# heard, at 200 Hz the whole sound.
low=40
[ "${SOUND:-}" != pipewire ] || low=200
for format in "in 7 channels:-c 7:sine 440" "in 8 channels:-c 8:sine 440" "in 16 channels:-c 16:sine 440" \
    "in 32 channels:-c 32:sine 440" "at $low Hz:-r $low:square 10"; do
    IFS=: read -r name options wave <<<"$format"
    echo "--- a sound $name is heard"
    # shellcheck disable=SC2086
    sox -n -r 44100 -c 1 -b 16 $options "$WORK/format.wav" synth 1 $wave vol 0.5
    heard_alone "$WORK/format.wav" || fail "$name: not heard"
done
echo "ok: every channel count and rate tried is heard"

# A sine in each encoding, made by sox, or by libsndfile's own writer where
# sox has none; each is heard. All are tried before the verdict.
ENCODED=$WORK/encoded
mkdir "$ENCODED"
for encoding in "16-bit PCM:-e signed -b 16" "IMA ADPCM:-e ima-adpcm" "Microsoft ADPCM:-e ms-adpcm" \
    "GSM 6.10:-e gsm-full-rate" "µ-law:-e u-law" "A-law:-e a-law" "float:-e floating-point -b 32"; do
    IFS=: read -r name options <<<"$encoding"
    # shellcheck disable=SC2086
    sox -n -r 8000 -c 1 $options "$ENCODED/$name.wav" synth 1 sine 440 vol 0.5
done
"$PYTHON" "$TESTS/audio/sndfile_wave.py" rf64 "$ENCODED/RF64.wav"
"$PYTHON" "$TESTS/audio/sndfile_wave.py" mp3 "$ENCODED/MPEG Layer III.wav"
unheard=()
for file in "$ENCODED"/*.wav; do
    name=$(basename "$file" .wav)
    echo "--- a sound in $name is heard"
    heard_alone "$file" || unheard+=("$name")
done
[ ${#unheard[@]} -eq 0 ] || fail "not heard: $(printf '%s, ' "${unheard[@]}" | sed 's/, $//')"
echo "ok: a sound in every encoding tried is heard"

echo "--- 200 requests in about 2 s: no thread or connection more, other clients answered, the last heard"
# Until $WORK/sampled exists, lines of the probe's threads, its connections to
# the server, and whether the server answered another client.
sample() {
    local clients answered
    while [ ! -e "$WORK/sampled" ]; do
        answered=yes
        clients=$(pactl list clients 2>&1) || answered=no
        echo "$(awk '/^Threads:/ { print $2 }' "/proc/$PROBE_PID/status")" \
            "$(grep -c "application.process.id = \"$PROBE_PID\"" <<<"$clients" || true)" "$answered"
    done
}
play "$A3" # the player's thread is there from now on
sleep "$(duration "Alarm 3")"
THREADS=$(awk '/^Threads:/ { print $2 }' "/proc/$PROBE_PID/status")
sample >"$WORK/samples" 3>&- &
SAMPLER=$!
OTHERS=(1 2 4 5 6 7 8)
for i in $(seq 199); do
    play "$WAV/Alarm ${OTHERS[i % 7]}.wav"
    sleep 0.01
done
start_recording "$WORK/burst.raw"
play "$A3"
sleep "$(duration "Alarm 3")"
end_recording
touch "$WORK/sampled"
wait "$SAMPLER"
awk -v threads="$THREADS" '
    { if ($1 > most) most = $1; if ($2 > connections) connections = $2; if ($3 != "yes") refused++ }
    END { printf "%d samples: at most %d threads (%d before), %d connections; other clients refused %d times\n",
              NR, most, threads, connections, refused
          exit !(NR > 0 && most <= threads && connections <= 2 && refused == 0) }' "$WORK/samples" \
    || fail "the burst took more threads or connections, or the server refused another client"
check "$WORK/burst.raw" 1
echo "ok: the burst took no thread and at most two connections, and its last request was heard"

echo "--- with the sink at its own latency, a sound cut off is silent within 50 ms"
# No recorder asks for a short latency here: the probe records without asking
# for any, and the silent stream asks for the sink's longest. A sound that
# starts then may wait for the sink's next wake-up, up to 2 s away. Cut off
# before or after it is heard, nothing of it may come later than 50 ms after
# the request that cuts it off. That request is for silence, or, once the
# sound is heard, for 0.3 s of silence and then the tone, which must come on
# time: the sink may not fall back to its own latency in between. PipeWire's
# sinks have no latency of their own to fall back to: they run at the graph's
# period (pactl shows 0 ms), and the same cuts are measured at that.
sink_latency_ms() {
    pactl list sinks | awk '$1 == "Name:" { spk = $2 == "spk" } spk && $1 == "Latency:" { print int($5 / 1000) }'
}
sink_at_own_latency() { [ "$(sink_latency_ms)" -ge 1000 ]; }
arrived() { [ -s "$1.arrivals" ] && [ "$(tail -n1 "$1.arrivals" | cut -d' ' -f1)" -ge "$2" ]; }
heard_since() { [ -n "$(heard "$1" "$2")" ]; }
heard() { "$PROBE" heard "$1" "$1.arrivals" "$2"; }
LONG=$WORK/long.wav
SILENT=$WORK/silent.wav
LATE_TONE="$WORK/late tone.wav"
sox -n -r 44100 -c 1 -b 16 "$LONG" synth 4 sine 500 vol 0.5
sox -n -r 44100 -c 1 -b 16 "$SILENT" trim 0 1
sox "$TONE" "$LATE_TONE" pad 0.3 0
for cut in 0.1 0.3 0.6 heard; do
    if [ "${SOUND:-}" != pipewire ]; then
        wait_for sink_at_own_latency || fail "the sink is not at its own latency: $(sink_latency_ms) ms"
    fi
    REC=$WORK/cut.raw
    "$PROBE" record spk "$REC" >"$REC.arrivals" 2>>"$WORK/streams.log" 3>&- &
    RECORDER=$!
    PIDS+=($RECORDER)
    wait_up_to 5 test -s "$REC.arrivals" || true
    play "$LONG"
    if [ "$cut" = heard ]; then
        asked=$(request 1 | sed 's/.*@//')
        wait_up_to 5 heard_since "$REC" "$asked" || true
        sleep 0.5
        play "$LATE_TONE"
    else
        sleep "$cut"
        play "$SILENT"
    fi
    asked=$(request 1 | sed 's/.*@//')
    wait_up_to 5 arrived "$REC" $((asked + 1500)) || true
    stop "$RECORDER"
    stretches=$(heard "$REC" "$asked")
    echo "cut off ${cut/heard/once heard}: heard $(awk 'NF { printf "%s%d to %d", (n++ ? ", " : ""), $1, $2 }
        END { if (!n) printf "nothing" }' <<<"$stretches") (ms from the cut)"
    # Before 250 ms, the sound cut off; from then on, the tone.
    awk -v heard="$([ "$cut" = heard ] && echo 1)" '
        !NF { next }
        $1 < 250 && $2 > 50 { print "heard " $2 " ms after the cut"; bad = 1 }
        $1 < 0 { before = 1 }
        $1 >= 250 && !tone { tone = $1 }
        END {
            if (heard && !before) { print "the sound was not heard before the cut"; bad = 1 }
            if (heard && (tone < 250 || tone > 450)) { print "the tone did not start 0.3 s after the cut"; bad = 1 }
            if (!heard && tone) { print "heard " tone " ms after the cut"; bad = 1 }
            exit bad }' <<<"$stretches" || fail "cut off ${cut/heard/once heard}: see above"
done
echo "ok: silent within 50 ms of the cut at the sink's own latency"

kill -STOP "$SOUND_SERVER"
play "$A3"
sleep 0.3
end_probe "its sound server stopped"
kill -CONT "$SOUND_SERVER"
echo "ok: the player's end waits for nothing"

echo "--- 20 requests into a connection held while it is set up share it, and leave no descriptor open"
# The first request's connection is held once the server has first answered
# it, as a server that stops answering would hold it; each newer request
# takes it over instead of making one more.
"$PYTHON" "$TESTS/audio/pulse_hold.py" "$WORK/hold" "$XDG_RUNTIME_DIR/pulse/native" >"$WORK/hold.out" \
    2>"$WORK/hold.log" 3>&- &
HOLDER=$!
PIDS+=("$HOLDER")
wait_for test -S "$WORK/hold" || fail "the connections cannot be held"
# Switches the holding on or off ($1: holding, passing).
hold() {
    kill -USR1 "$HOLDER"
    wait_for said "$1" || fail "the connections are not $1"
}
said() { [ "$(tail -n1 "$WORK/hold.out")" = "$1" ]; }
held() { grep -cx held "$WORK/hold.out" || true; }
any_held() { [ "$(held)" -ge 1 ]; }
# The kinds of the probe's descriptors, once it holds no connection.
unconnected() { [ -z "$(find "/proc/$PROBE_PID/fd" -lname 'socket:*' 2>/dev/null)" ]; }
descriptors() {
    wait_for unconnected || fail "the player keeps a connection after its sound"
    for fd in "/proc/$PROBE_PID/fd"/*; do readlink "$fd"; done | sed -E 's/[0-9]+/N/g' | sort | uniq -c
}
SHORT=$WORK/short.wav
sox -n -r 44100 -c 1 -b 16 "$SHORT" synth 0.1 sine 500 vol 0.5
PULSE_SERVER=unix:$WORK/hold start_probe
play "$SHORT"
wait_logged
BEFORE=$(descriptors)
hold holding
for _ in $(seq 20); do play "$SHORT"; done
wait_logged
wait_for any_held || fail "the connection was not held"
sleep 0.2
[ "$(held)" = 1 ] || fail "$(held) connections held for 20 requests, not one"
hold passing
AFTER=$(descriptors)
diff <(echo "$BEFORE") <(echo "$AFTER") || fail "descriptors left open (< before, > after)"
echo "$(awk '{ n += $1 } END { print n }' <<<"$AFTER") descriptors before and after"
end_probe "after the requests into a held connection"
echo "ok: one connection carried the requests, and no descriptor outlives it"
