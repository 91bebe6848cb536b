#!/usr/bin/env bash
# The icon waits for whichever tray comes first after the program, an X11
# tray or a D-Bus panel, in every order the desktop's parts may start in:
# nothing yet, or a StatusNotifierWatcher with no panel registered yet. Until
# then minimising is the ordinary one; once the icon is shown, minimising
# hides the window into it. And one icon at a time where both kinds are.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop

shown_to_host() { grep -q '^shown .*/StatusNotifierItem $' "$WORK/host.log" 2>/dev/null; }

listed() { [ -n "$(panel items)" ]; }
minimise_into_tray() {
    xdotool windowminimize "$MAIN"
    wait_for in_tray || fail "$1: minimising did not hide the window into the tray"
}

# Each order: what runs before the program, and the tray that comes after.
for order in "nothing x11" "watcher x11" "nothing panel" "watcher panel"; do
    read -r before after <<<"$order"
    start_session_bus
    [ "$before" = nothing ] || start_panel_watcher
    start_program "$BIN"
    # Minimising before any tray is there keeps the window in reach, once
    # the program has dealt with what is there.
    [ "$before" = nothing ] || wait_for listed || fail "$order: the icon did not register with the watcher"
    program_answered
    minimise_ordinary "$order: with no tray"
    case $after in
    x11)
        start_tray
        find_tray_icon
        ;;
    panel)
        [ -n "$WATCHER" ] || start_panel_watcher
        start_panel_host "$WORK/host.log"
        wait_for shown_to_host || fail "$order: the panel that came after the program did not get the icon"
        ;;
    esac
    minimise_into_tray "$order"
    echo "ok: $before at start, then the $after tray: the icon shows and minimising hides into it"
    stop "$APP"
    [ "$after" = panel ] || stop "$TRAYER"
    stop_session_bus
    rm -f "$WORK/host.log"
done

# One icon at a time: a D-Bus panel that comes takes the icon from the X11
# tray, and the X11 tray gets it back when the panel goes.
no_tray_icon() { ! tray_icon >/dev/null; }
start_session_bus
start_tray
start_program "$BIN"
find_tray_icon
start_panel_watcher
start_panel_host "$WORK/host.log"
wait_for shown_to_host || fail "the panel that came after the X11 tray did not get the icon"
wait_for no_tray_icon || fail "the icon stayed in the X11 tray beside the panel's"
minimise_into_tray "the panel beside the X11 tray"
panel activate
wait_for viewable "$MAIN" || fail "Activate did not bring the window back"
stop "$HOST"
find_tray_icon
minimise_into_tray "the X11 tray after the panel"
echo "ok: a panel takes the icon from the X11 tray, which gets it back when the panel goes"
stop "$APP" "$TRAYER"
stop_session_bus
