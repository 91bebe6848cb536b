#!/usr/bin/env bash
# No StatusNotifierWatcher can stall the program or strand its window: one
# that never answers, one that lists 100,000 icons, one that says a panel is
# registered but never lists the program's icon. With each, the window shows
# at once, every minimise is handled at once and leaves a way back, and an
# alarm armed before them fires on time.
set -euo pipefail
BIN=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../desktop.sh"
start_desktop

seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
within() { awk -v d="$1" -v most="$2" 'BEGIN { exit !(d <= most) }'; }
own_icon_listed() { panel items | grep '^:' >/dev/null; }

# Each watcher, and where minimising must leave the window: hidden in the
# tray only when a panel really shows the icon.
for row in "silent iconic" "many:100000 in_tray" "lying iconic"; do
    read -r mode minimised <<<"$row"
    start_session_bus
    # shellcheck disable=SC2086
    start_panel_watcher ${mode/:/ }
    [ "$mode" = lying ] || [ "$mode" = silent ] || start_panel_host "$WORK/host.log"
    started=$(now)
    start_program "$BIN"
    took=$(seconds_since "$started")
    within "$took" 3 || fail "$mode watcher: the window took $took s to show"
    [ "$minimised" = iconic ] || wait_for own_icon_listed || fail "$mode watcher: the icon did not register"

    choose_interval "$MAIN" 8
    click "$MAIN" arm
    armed=$(now)
    for _ in 1 2 3; do
        asked=$(now)
        xdotool windowminimize "$MAIN"
        wait_for $minimised "$MAIN" || fail "$mode watcher: minimised, the window is not $minimised"
        took=$(seconds_since "$asked")
        within "$took" 1 || fail "$mode watcher: minimising took $took s"
        if [ "$minimised" = in_tray ]; then panel activate; else wmctrl -i -a "$MAIN"; fi
        wait_for viewable "$MAIN" || fail "$mode watcher: the minimised window did not come back"
    done
    timeout 15 xdotool search --sync --onlyvisible --name '^Будильник$' >/dev/null || fail "$mode watcher: no alarm"
    late=$(awk -v a="$armed" -v b="$(now)" 'BEGIN { printf "%.2f", b - a - 8 }')
    within "${late#-}" 1.2 || fail "$mode watcher: the alarm came ${late} s off its time"
    echo "ok: $mode watcher: shown at once, minimised $minimised at once, the alarm ${late} s off its time"
    stop "$APP"
    stop_session_bus
done
