#!/usr/bin/env bash
# The real program ringing under limits that it reaches after the alarm is
# armed, as a user whose other programs take up what is left: processes
# (RLIMIT_NPROC), descriptors (RLIMIT_NOFILE) and address space (RLIMIT_AS),
# each at a few headrooms above what the armed program holds. Every ring must
# be heard, 2 s apart, and the program's descriptors must be as many after
# each ring as after the first. Then a burst of ">>" into a frozen sound
# server, more than its backlog of connections holds: once it resumes, the
# last sound asked for is heard. The program and the
# sound server run as one user, who is not root (root passes the limit on
# processes), so the server would share its memory with the program.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"

LIMITED=$(id -un)
if [ "$(id -u)" = 0 ]; then
    LIMITED=zvonibor-limits
    id "$LIMITED" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$LIMITED"
fi
as_limited() { setpriv --reuid="$LIMITED" --regid="$(id -g "$LIMITED")" --clear-groups "$@"; }
SOUND_USER=$LIMITED
start_desktop
chmod o+r "$XAUTHORITY"
start_sound_server

# The program runs in a folder of its own, with the ring's sound and two
# sines for the previews, 6 s long: a resumed server catches up with the time
# it was stopped for at once, and so may play the sound's first seconds in a
# moment.
RUN=$WORK/run
mkdir -p "$RUN/wav" "$WORK/$LIMITED"
chown "$LIMITED" "$WORK/$LIMITED"
chmod o+rx "$RUN" "$RUN/wav"
ln -s "$BIN" "$RUN/zvonibor"
cp "$(dirname "$BIN")/wav/Alarm 7.wav" "$RUN/wav/"
sox -n -r 44100 -c 1 -b 16 "$RUN/wav/low.wav" synth 6 sine 300 vol 0.5
sox -n -r 44100 -c 1 -b 16 "$RUN/wav/high.wav" synth 6 sine 1200 vol 0.5
chmod o+r "$RUN/wav"/*

RINGS=3
descriptors() { find "/proc/$APP/fd" -mindepth 1 2>/dev/null | wc -l; }
# Prints "TIME COUNT" of the program's descriptors every 0.1 s.
count_descriptors() {
    while kill -0 "$APP" 2>/dev/null; do
        echo "$(now) $(descriptors)"
        sleep 0.1
    done
}

# The count 1.6 s after the time $1; fails while there is none yet.
counted_after() { awk -v t="$1" '$1 >= t + 1.6 { print $2; found = 1; exit } END { exit !found }' "$WORK/descriptors"; }

# Lowers the limit $1 (nproc, nofile, as) of the running program to $2 above
# what it takes now: tasks of its user, descriptors, or MiB of address space.
limit() {
    local used
    case $1 in
        nproc) used=$(ps -L -u "$LIMITED" --no-headers | wc -l) ;;
        nofile) used=$(descriptors) ;;
        as) used=$(awk '/^VmSize/ { print $2 * 1024 }' "/proc/$APP/status") ;;
    esac
    local to=$((used + $2))
    [ "$1" != as ] || to=$((used + $2 * 1024 * 1024))
    as_limited prlimit --pid "$APP" --"$1"="$to" || fail "$1 not limited"
}

# A row runs in a subshell; its faults are told one by one (miss), and it
# fails at its end, where what it started ends with it.
begin_row() {
    NAME=$1 FROM=${#PIDS[@]} MISSED=0
    echo "--- $NAME"
    trap end_row EXIT
    trap 'exit 143' TERM
}
end_row() {
    local code=$?
    set +e
    kill -CONT "$SOUND_SERVER"
    stop_from "$FROM"
    exit "$code"
}

# One row, in a subshell: $1 the limit, $2 its headroom. The alarm in the
# interval mode, 2 s, with "Alarm 7", limited once armed.
ring_row() {
    begin_row "$1 +$2"
    local onset counts first at
    start_recording "$WORK/rings.raw"
    start_program "$RUN/zvonibor" "$LIMITED"
    choose_interval "$MAIN" 2
    click "$MAIN" sound
    xdotool key ctrl+a type "Alarm 7"
    click "$MAIN" arm
    ARMED=$(now)
    wait_for armed || fail "not armed"
    limit "$1" "$2"
    count_descriptors >"$WORK/descriptors" &
    PIDS+=("$!")
    # Past the last ring's sound; the first comes up to 2 s after arming.
    sleep "$(awk -v a="$ARMED" -v n="$(now)" -v r="$RINGS" 'BEGIN { print a + 2 * r + 1.7 - n }')"
    hear_rings
    echo "rings at: $(while read -r onset; do [ -z "$onset" ] || echo -n "$(since_armed "$onset") "; done <<<"$ONSETS")s after arming"
    [ "$(grep -c . <<<"$ONSETS")" -ge "$RINGS" ] || miss "not $RINGS rings heard"
    awk 'NR > 1 { d = $1 - prev; if (d < 1.8 || d > 2.2) exit 1 } { prev = $1 }' <<<"$ONSETS" \
        || miss "rings not 2 s apart"
    # Counted 1.6 s after each ring, when its sound has played out.
    counts=''
    while read -r onset; do
        wait_for counted_after "$onset" || true
        at=$(counted_after "$onset")
        counts+="${at:-?} "
    done < <(grep . <<<"$ONSETS" | head -n "$RINGS")
    echo "descriptors after each ring: $counts"
    first=${counts%% *}
    for at in $counts; do
        [ "$at" = "$first" ] || miss "descriptors went from $first to $at from ring to ring"
    done
    kill -0 "$APP" 2>/dev/null || miss "the program ended: $(tail -n 3 "$WORK/program.log")"
    exit "$MISSED"
}

# $1 previews of "low" and one of "high" into a frozen sound server.
preview_row() {
    begin_row "$1 previews into a frozen server"
    local resumed pitch t
    start_program "$RUN/zvonibor" "$LIMITED"
    click "$MAIN" sound
    xdotool key ctrl+a type "low"
    start_recording "$WORK/previews.raw"
    kill -STOP "$SOUND_SERVER"
    # shellcheck disable=SC2046
    xdotool mousemove --window "$MAIN" $(control_at preview) click --repeat "$1" --delay 10 1
    click "$MAIN" sound
    xdotool key ctrl+a type "high"
    click "$MAIN" preview
    sleep 0.5
    kill -CONT "$SOUND_SERVER"
    resumed=$(now)
    sleep 3.5
    hear_rings
    for t in 1.0 1.5 2.0; do
        pitch=$(pitch_at "$(awk -v r="$resumed" -v t="$t" 'BEGIN { printf "%.6f", r + t }')")
        echo "$t s after the server resumed: $pitch Hz"
        awk -v p="$pitch" 'BEGIN { exit !(p > 1100 && p < 1300) }' || miss "not the last sound asked for at $t s"
    done
    exit "$MISSED"
}

ROWS=("nproc 0" "nproc 3" "nofile 1" "nofile 3" "as 8" "as 100" "as 150")
failed=()
for row in "${ROWS[@]}"; do
    # shellcheck disable=SC2086
    (ring_row $row) || failed+=("$row")
done
for previews in 20 200; do
    (preview_row "$previews") || failed+=("$previews previews")
done
[ ${#failed[@]} -eq 0 ] || fail "rows failed: $(printf '%s, ' "${failed[@]}" | sed 's/, $//')"
echo "ok: every ring was heard under each limit, the descriptors stayed as they were, and the last preview was the one heard"
