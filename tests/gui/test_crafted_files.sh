#!/usr/bin/env bash
# The real program ringing WAV files made to hold libsndfile's decoder for
# good: an ordinary PCM file with, between its format and its samples, an
# empty LIST chunk, then an INFO and a "LIS\xac" chunk whose sizes wrap round;
# and each hang kept in tests/fuzz/wave_found, moved past the first MiB by a
# JUNK chunk in front of its first chunk. Then files that make the decoding
# helper crash or allocate without end, through its test build (DECODER_PROBE)
# put beside copies of the program and its sound module. One run of the
# program per helper rings its rows in turn, after a playable sound that
# shows the helper at work. Each row arms the interval alarm, 2 s: every ring
# is heard within 500 ms of falling due (plus the sink's latency), the tone
# for a crafted file; "Выключить" closes the alarm window at once and no ring
# comes after it. The program has no <defunct> child a second after a burst
# of 20 ">>" previews, a ring's helper finished or killed at its bound, or
# "Выключить", and no child at all left for the next row; "Да" ends it within
# a second.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
PROBE=${DECODER_PROBE:-}
[[ -f $PROBE && -x $PROBE ]] || fail "DECODER_PROBE names no test build of the decoding helper"
start_desktop
start_sound_server

# A run folder beside a link to the program, which finds its helper beside
# itself, and one with copies of the program and its sound module and the
# probe as their helper. Both play a 200 Hz sine, which stands apart from
# the tone's beeps of 880 and 660 Hz.
HELPER=$WORK/helper PROBED=$WORK/probed
mkdir -p "$HELPER/wav" "$PROBED/wav"
ln -s "$BIN" "$HELPER/zvonibor"
cp "$BIN" "$(dirname "$BIN")/zvonibor_sound.so" "$PROBED/"
cp "$PROBE" "$PROBED/zvonibor-decoder"
SINE=$HELPER/wav/sine.wav
sox -n -r 44100 -c 1 -b 16 "$SINE" synth 1 sine 200 vol 0.5
cp "$SINE" "$PROBED/wav/"
[ "$(dd if="$SINE" bs=1 skip=36 count=4 status=none)" = data ] || fail "sox's sine has no 44-byte header"

# $1 as 4 bytes, little-endian.
le32() {
    # shellcheck disable=SC2059
    printf "$(printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
# A chunk's header: its marker ($1, with escapes) and its size.
chunk() {
    printf '%b' "$1"
    le32 "$2"
}

EMPTY_LIST=$HELPER/wav/empty\ list.wav
{
    head -c 36 "$SINE"
    chunk LIST 0
    chunk INFO 0x6d660000
    chunk 'LIS\xac' 0xfffffff7
    tail -c +37 "$SINE"
} >"$EMPTY_LIST"
le32 $(($(stat -c %s "$EMPTY_LIST") - 8)) | dd of="$EMPTY_LIST" bs=1 seek=4 conv=notrunc status=none

MIB=$((1024 * 1024))
for found in "$TESTS"/fuzz/wave_found/*.wav; do
    {
        head -c 12 "$found"
        chunk JUNK "$MIB"
        head -c "$MIB" /dev/zero
        tail -c +13 "$found"
    } >"$HELPER/wav/${found##*/}"
done
# Not named like the shipped sounds, which the sound list would complete.
printf 'PROBE crash' >"$PROBED/wav/crash.wav"
printf 'PROBE allocate' >"$PROBED/wav/memory hog.wav"

BOUND_MS=500
# From a ring's falling due to its bound, the sound's latency too.
LATE=$(awk -v b=$BOUND_MS -v l="$LATENCY_MS" 'BEGIN { print (b + l) / 1000 }')

# The program's children, "pid state" a line, Z for <defunct>.
children() {
    local child
    for child in $(cat /proc/"$APP"/task/*/children 2>/dev/null); do
        echo "$child $(sed 's/.*) //' /proc/"$child"/stat 2>/dev/null | cut -d' ' -f1)"
    done
}
# $1: what came a second before.
no_defunct_children() {
    local defunct
    defunct=$(children | awk '$2 == "Z" { printf " %s", $1 }')
    [ -z "$defunct" ] || miss "<defunct> children a second after $1:$defunct"
}

# A part's processes end with it; one that fails is named at the end.
end_part() {
    local code=$?
    set +e
    stop_from "$FROM"
    ((code == 0)) || echo "$NAME" >>"$WORK/failed"
    exit "$code"
}

# One row, run in a subshell while the program runs: $1 its name, $2 its
# sound, $3 what its rings sound ("tone", or the sound's pitch in Hz), $4 how
# many ">>" previews of it come first.
crafted_row() {
    NAME=$1 FROM=${#PIDS[@]} MISSED=0
    local sound=$2 heard=$3 previews=$4 started left
    trap end_part EXIT
    trap 'exit 143' TERM
    echo "--- $NAME"
    started=$(now)
    # Shared, the program must start each row afresh: a helper still there
    # could have the row's rings sound the tone without one of their own.
    left=$(children | paste -sd ,)
    [ -z "$left" ] || miss "children left from before (pid state): $left"
    if ((previews > 0)); then
        click "$MAIN" sound
        xdotool key ctrl+a type "$sound"
        for _ in $(seq "$previews"); do click "$MAIN" preview; done
        sleep 1
        no_defunct_children "$previews previews"
    fi
    arm_interval "$sound"
    sleep_until "$(after "$FIRED" "$(after "$LATE" 1)")"
    no_defunct_children "the first ring's bound"
    switch_off_after_rings
    sleep 1
    no_defunct_children "Выключить"
    sleep_until "$(after "$FIRED" "$(after "$LATE" $((2 * RINGS)))")"
    hear_rings_since "$started" "$WORK/row.raw"
    tell_rings
    check_rings "$heard" "$BOUND_MS"
    no_ring_after_off
    exit "$MISSED"
}

# One run of the program, in a subshell: $1 its name, $2 its folder, then
# its rows, "name:sound:heard:previews" each.
program_run() {
    NAME=$1 FROM=${#PIDS[@]} MISSED=0
    local folder=$2 row name sound heard previews
    shift 2
    trap end_part EXIT
    trap 'exit 143' TERM
    echo "=== $NAME"
    start_recording "$WORK/rings.raw"
    start_program "$folder/zvonibor"
    for row; do
        IFS=: read -r name sound heard previews <<<"$row"
        (crafted_row "$name" "$sound" "$heard" "$previews") || true
    done
    quit_within_a_second
    exit "$MISSED"
}

HELPER_ROWS=(
    "a playable sound:sine:200:20"
    "an empty LIST before sizes that wrap round:empty list:tone:20"
)
for found in "$TESTS"/fuzz/wave_found/*.wav; do
    name=${found##*/}
    HELPER_ROWS+=("${name%.wav} moved past the first MiB:${name%.wav}:tone:0")
done
PROBED_ROWS=(
    "a playable sound through the probe:sine:200:0"
    "a helper that crashes:crash:tone:20"
    "a helper that allocates without end:memory hog:tone:0"
)
(program_run "the program's helper" "$HELPER" "${HELPER_ROWS[@]}") || true
(program_run "the probe as the helper" "$PROBED" "${PROBED_ROWS[@]}") || true
[ ! -s "$WORK/failed" ] || fail "failed: $(paste -sd ';' "$WORK/failed" | sed 's/;/; /g')"
echo "ok: every crafted file rang the tone on time, no helper was left <defunct>, and nothing outlasted Выключить or Да"
