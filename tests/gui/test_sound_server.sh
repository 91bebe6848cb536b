#!/usr/bin/env bash
# The real program and its sound server. An alarm in the interval mode, 2 s,
# ringing every 2 s with "Alarm 7" (shorter than that, so the rings stand
# apart). First with no sound server at all: it fires, shows its window and
# rings into nothing while the clock runs on; a server started then is heard
# from the next ring on, and "Выключить" switches it off. Then with a server
# that is killed while the alarm rings and started again 4 s later: the rings
# come back every 2 s and stop at "Выключить". Last, with sound files that
# arm but cannot be played (a pipe, a link to nothing, a device, a file the
# program's user cannot read, one that is no sound): the alarm fires and
# rings the program's tone every 2 s all the same.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop

show_rings() { echo "rings at: $(grep . <<<"$ONSETS" | while read -r t; do echo -n "$(since_armed "$t") "; done)s after arming"; }
# The onsets from the $1-th on are 2 s apart.
two_seconds_apart() {
    awk -v from="$1" 'NR > from { d = $1 - prev; if (d < 1.8 || d > 2.2) exit 1 } { prev = $1 }' <<<"$ONSETS"
}
# Every ring connects afresh, so rings are heard again from the first after
# the sound server is back ($BACK). A fresh server may hold back a ring that
# comes while it starts, until it runs into the next one; from the second
# heard on they keep to the 2 s.
rings_resumed() {
    [ "$(grep -c . <<<"$ONSETS")" -ge 3 ] || fail "not 3 rings heard"
    awk -v back="$BACK" 'NR == 1 { exit !($1 - back < 2.6) }' <<<"$ONSETS" \
        || fail "no ring within 2.6 s of the sound server's start"
    two_seconds_apart 2 || fail "rings not 2 s apart"
}

start_and_arm
sleep 4.5 # two more rings into nothing
before=$(face)
sleep 1.2
[ "$(face)" != "$before" ] || fail "the clock stood still while ringing without a sound server"
armed || fail "the alarm went off by itself"
start_sound_server
BACK=$(now)
start_recording "$WORK/late.raw"
sleep 7
hear_rings
echo "server started $(since_armed "$BACK") s after arming"
show_rings
rings_resumed
switch_off
quit_with_yes
echo "ok: no sound server: fired, window shown, clock running; rings heard once a server started"

kill_sound_server() {
    kill -KILL "$SOUND_SERVER"
    forget "$SOUND_SERVER"
    wait_for bash -c '! pactl info >/dev/null 2>&1' || fail "the killed sound server still answers"
    # Until the dead server is reaped, a new one takes its pid file for a live one.
    rm "$XDG_RUNTIME_DIR/pulse/pid"
}
start_recording "$WORK/first.raw"
start_and_arm
sleep 4.5
hear_rings
show_rings
[ "$(grep -c . <<<"$ONSETS")" -ge 3 ] || fail "not 3 rings heard"
two_seconds_apart 1 || fail "rings not 2 s apart"

kill_sound_server
KILLED=$(now)
sleep 4
start_sound_server
BACK=$(now)
start_recording "$WORK/again.raw"
sleep 9
message_window >/dev/null || fail "the message window went with the sound server"
switch_off
sleep 2.5
hear_rings
echo "server killed $(since_armed "$KILLED") s, back $(since_armed "$BACK") s after arming"
show_rings
rings_resumed
# A ring already playing at the switch-off plays on: its onset reaches the
# recording up to the server's latency after the key.
awk -v off="$OFF" '$1 > off + 0.25 { exit 1 }' <<<"$ONSETS" || fail "rings heard after Выключить"
echo "ok: the rings come back after the sound server's restart and stop at Выключить"

quit_with_yes
echo "ok: ended with code 0"

# The files stand in a folder of their own, beside a link to the program,
# which still finds its sound player beside itself.
RUN=$WORK/run
mkdir -p "$RUN/wav"
ln -s "$BIN" "$RUN/zvonibor"
mkfifo "$RUN/wav/pipe.wav"
ln -s "$RUN/nowhere.wav" "$RUN/wav/dangling link.wav"
ln -s /dev/zero "$RUN/wav/zero.wav"
cp "$(dirname "$BIN")/wav/Alarm 7.wav" "$RUN/wav/unreadable.wav"
chmod 000 "$RUN/wav/unreadable.wav"
echo 'not a sound' >"$RUN/wav/not a sound.wav"
PLAYER_USER=
if [ "$(id -u)" = 0 ]; then
    # Root reads any file. nobody needs a way to the files, the sound server,
    # the display's cookie and a home.
    PLAYER_USER=nobody
    chmod o+x "$WORK" "$RUN" "$RUN/wav" "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/pulse"
    chmod o+r "$XAUTHORITY"
    mkdir "$WORK/nobody"
    chown nobody "$WORK/nobody"
fi
for name in pipe "dangling link" zero unreadable "not a sound"; do
    echo "--- $name, run by ${PLAYER_USER:-$(id -un)}: fired, the tone rings every 2 s"
    start_recording "$WORK/tone.raw"
    start_and_arm "$RUN/zvonibor" "$name" "$PLAYER_USER"
    sleep 4.5
    hear_rings
    show_rings
    [ "$(grep -c . <<<"$ONSETS")" -ge 3 ] || fail "$name: not 3 rings heard"
    two_seconds_apart 1 || fail "$name: rings not 2 s apart"
    switch_off
    quit_with_yes
done
echo "ok: every alarm whose file cannot be played rang the tone"
