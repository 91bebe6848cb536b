#!/usr/bin/env bash
# Screen readers read the sound list's table and the time fields' texts with
# indices and offsets of every kind: reading_calls.py sends each call with an
# alarm armed, and every call is answered at once, rightly when in range,
# while the program lives on and the alarm comes on time.
set -euo pipefail
BIN=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../desktop.sh"
start_desktop
start_accessibility_bus
start_program "$BIN"

interval=10
choose_interval "$MAIN" $interval
click "$MAIN" arm
armed=$(now)
/usr/bin/python3 "$HERE/reading_calls.py" || fail "the calls"
kill -0 "$APP" || fail "the program ended"
timeout 15 xdotool search --sync --onlyvisible --name '^Будильник$' >/dev/null || fail "no alarm"
late=$(awk -v a="$armed" -v b="$(now)" -v i=$interval 'BEGIN { printf "%.2f", b - a - i }')
awk -v d="${late#-}" 'BEGIN { exit !(d <= 1.2) }' || fail "the alarm came ${late} s off its time"
echo "ok: the alarm ${late} s off its time"
