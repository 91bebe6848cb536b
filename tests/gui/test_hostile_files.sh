#!/usr/bin/env bash
# The real program ringing a sound that its file system holds back, as a hung
# network mount would: hanging_fs.py serves it with reads that never return,
# with reads of 3 s each, with its header at once and its samples 1.5 s a
# read, and with a look-up that never returns. Then a WAV file without sample
# frames, and the sound server frozen while a ring falls due. Each row arms
# the interval alarm, 2 s; the rings must be the program's tone, each
# within its bound of falling due, while the clock runs on; "Выключить"
# closes the alarm window at once and no ring comes after it (nor after the
# frozen server is resumed); "Да" to the exit question ends the program
# within a second.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
[ -c /dev/fuse ] || fail "no /dev/fuse for the file system that holds the sounds back"
start_desktop
start_sound_server

# The program runs in a folder of its own, whose wav/ holds the sounds: a 200
# Hz sine, so that the tone's beeps of 880 and 660 Hz stand apart from it; a
# WAV file without sample frames; and "held", a link to the sine as the file
# system of the row serves it. A link is never rewritten: that would look up
# what it leads to.
RUN=$WORK/run
mkdir -p "$RUN/wav"
ln -s "$BIN" "$RUN/zvonibor"
SINE=$RUN/wav/sine.wav
sox -n -r 44100 -c 1 -b 16 "$SINE" synth 1 sine 200 vol 0.5
sox -n -r 44100 -c 1 -b 16 "$RUN/wav/empty.wav" trim 0 0
[ "$(soxi -s "$RUN/wav/empty.wav")" = 0 ] || fail "the empty WAV file has samples"
MOUNT=$WORK/mount
mkdir "$MOUNT"
ln -s "$MOUNT/sound.wav" "$RUN/wav/held.wav"

# The row's file system and processes end with it, the file system first: a
# process waiting on it could not end before.
end_row() {
    local code=$?
    set +e
    kill -CONT "$SOUND_SERVER"
    [ -z "$FS" ] || stop "$FS"
    stop_from "$FROM"
    if mountpoint -q "$MOUNT"; then
        echo "FAIL: $NAME: $MOUNT is still mounted" >&2
        code=1
    fi
    exit "$code"
}

# One row, run in a subshell: $1 its name, $2 where its sound comes from
# (a mode of hanging_fs.py, "empty" or "frozen"), $3 the bound in ms from a
# ring's falling due to its sound.
ring_row() {
    NAME=$1 FROM=${#PIDS[@]} FS='' MISSED=0
    local source=$2 bound=$3 sound=held onset frozen='' before shot
    trap end_row EXIT
    trap 'exit 143' TERM
    echo "--- $NAME"
    case $source in
        empty) sound=empty ;;
        frozen) sound=sine ;;
        *)
            "$PYTHON" "$TESTS/gui/hanging_fs.py" "$source" "$SINE" "$MOUNT" 2>>"$WORK/fs.log" 3>&- &
            FS=$!
            PIDS+=("$FS")
            wait_for mountpoint -q "$MOUNT" || fail "hanging_fs.py did not mount"
            ;;
    esac
    start_recording "$WORK/rings.raw"
    start_and_arm "$RUN/zvonibor" "$sound"
    if [ "$source" = frozen ]; then
        # After the first ring has played out and before the next falls due.
        sleep_until "$(after "$FIRED" 1.5)"
        kill -STOP "$SOUND_SERVER"
        frozen=$(now)
    fi
    # Shots 1.5 s apart hold a tick into a new second each.
    before=$(face)
    while [ "$(awk -v t="$(after "$FIRED" $((2 * RINGS - 1)))" -v n="$(now)" 'BEGIN { print (n + 1.5 < t) }')" = 1 ]; do
        sleep 1.5
        shot=$(face)
        [ "$shot" != "$before" ] || miss "the clock stood still while it rang"
        before=$shot
    done
    switch_off_after_rings
    if [ -n "$frozen" ]; then
        sleep_until "$(after "$OFF" 2)"
        kill -CONT "$SOUND_SERVER"
        echo "server frozen $(since_armed "$frozen") s after arming, resumed $(since_armed "$(now)") s"
    fi
    # Past the next ring's time and its bound.
    sleep 2
    hear_rings
    tell_rings
    # Nothing sounds while the server is frozen; what it plays once resumed
    # comes after that in the recording, which it may fill in at once.
    if [ -n "$frozen" ]; then
        [ -n "$(onset_between 0 "$frozen")" ] || miss "the first ring was not heard"
        onset=$(onset_between "$frozen" 1e12)
        [ -z "$onset" ] || miss "a ring was heard $(since_armed "$onset") s after arming, after the server was resumed"
    else
        check_rings tone "$bound"
    fi
    no_ring_after_off
    quit_within_a_second
    exit "$MISSED"
}

ROWS=(
    "hung reads:hang:500"
    "slow reads:slow:500"
    "fast header, slow data:header:500"
    "hung look-up:stat:200"
    "no sample frames:empty:500"
    "sound server frozen at a ring:frozen:"
)
failed=()
for row in "${ROWS[@]}"; do
    IFS=: read -r name source bound <<<"$row"
    (ring_row "$name" "$source" "$bound") || failed+=("$name")
done
[ ${#failed[@]} -eq 0 ] || fail "rows failed: $(printf '%s, ' "${failed[@]}" | sed 's/, $//')"
echo "ok: every ring of a held-back file sounded the tone on time, and nothing outlasted Выключить or Да"
