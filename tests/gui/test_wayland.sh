#!/usr/bin/env bash
# Under a Wayland session (weston, headless) with XWayland, the program runs
# as an X client, where it may place its windows and keep them on top; a
# platform the user chose is kept, here native Wayland.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"

export XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
weston --backend=headless-backend.so --xwayland --socket=wl-test --width=1024 --height=768 \
    >"$WORK/weston.log" 2>&1 &
PIDS+=($!)
wait_up_to 5 grep -q 'listening on display' "$WORK/weston.log" || true
DISPLAY=$(sed -n 's/.*listening on display \(:[0-9]*\).*/\1/p' "$WORK/weston.log")
[ -n "$DISPLAY" ] || fail "weston started no XWayland: $(cat "$WORK/weston.log")"
export DISPLAY WAYLAND_DISPLAY=wl-test

cd "$(dirname "$BIN")"
"$BIN" 2>"$WORK/xcb.log" &
APP=$!
PIDS+=($APP)
main=$(window_titled_within 20 '^Звонибор$')
[ -n "$main" ] || fail "no X window under Wayland: $(cat "$WORK/xcb.log")"
read -r _ _ width height <<<"$(window_geometry "$main")"
[ "$width" = 200 ] && [ "$height" = 290 ] || fail "client size ${width}x$height"
kill "$APP"
echo "ok: XWayland chosen under a Wayland session"

# The protocol log shows the main window made as a Wayland toplevel.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$BIN" 2>"$WORK/wayland.log" &
APP=$!
PIDS+=($APP)
wait_for grep -q 'set_title("Звонибор")' "$WORK/wayland.log" || fail "no Wayland toplevel: $(tail -5 "$WORK/wayland.log")"
kill -0 "$APP" || fail "the program ended on native Wayland"
[ -z "$(xdotool search --name '^Звонибор$')" ] || fail "QT_QPA_PLATFORM=wayland was overridden"
echo "ok: the user's choice of native Wayland is kept"
