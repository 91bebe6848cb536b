#!/usr/bin/env bash
# Screen readers read the sound list's table and the time fields' texts with
# indices and offsets of every kind: reading_calls.py sends each call with an
# alarm armed, and every call is answered at once, rightly when in range,
# while the program lives on and the alarm comes on time.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_accessibility_bus
start_program "$BIN"

interval=10
choose_interval "$MAIN" $interval
click "$MAIN" arm
armed=$(now)
"$PYTHON" "$TESTS/gui/reading_calls.py" || fail "the calls"
kill -0 "$APP" || fail "the program ended"
[ -n "$(next_message_window)" ] || fail "no alarm"
late=$(alarm_off_time "$armed" $interval)
on_time "$late" || fail "the alarm came ${late} s off its time"
echo "ok: the alarm ${late} s off its time"
