#!/usr/bin/env bash
# The icon waits for whichever tray comes first after the program, an X11
# tray or a D-Bus panel, in every order the desktop's parts may start in:
# nothing yet, or a StatusNotifierWatcher with no panel registered yet. Until
# then minimising is the ordinary one; once the icon is shown, minimising
# hides the window into it.
set -euo pipefail
BIN=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../desktop.sh"
start_desktop

shown_to_host() { grep -q '^shown .*/StatusNotifierItem $' "$WORK/host.log" 2>/dev/null; }

# Minimising before any tray is there keeps the window in reach.
minimise_ordinary() {
    xdotool windowminimize "$MAIN"
    wait_for iconic "$MAIN" || fail "$1: minimised with no tray: not the ordinary way"
    wmctrl -i -a "$MAIN"
    wait_for viewable "$MAIN" || fail "$1: the minimised window did not come back"
}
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
    sleep 1
    minimise_ordinary "$order"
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
