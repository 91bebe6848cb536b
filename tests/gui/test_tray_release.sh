#!/usr/bin/env bash
# A click on the program's icon in an X11 tray counts only when the button is
# released over the icon: a press released off it neither shows the hidden
# window (left) nor opens the menu (right); released over it, both act.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_tray

start_program "$BIN"
find_tray_icon
xdotool windowminimize "$MAIN"
wait_for hidden "$MAIN" || fail "minimise did not hide the window"

menu_open() { tray_menu >/dev/null; }
# Presses button $1 on the icon and releases it $2 pixels right of where it
# was pressed: off the icon, on the empty screen beside the tray.
press_and_release() {
    # shellcheck disable=SC2046
    xdotool mousemove $(icon_centre) mousedown "$1" sleep 0.3 mousemove_relative "$2" 0 sleep 0.3 mouseup "$1"
}

# Each button, and what it must not bring once the program has answered.
for row in "1 main_shown" "3 menu_open"; do
    read -r button shows <<<"$row"
    press_and_release "$button" 300
    program_answered
    $shows && fail "button $button released off the icon: $shows"
done
echo "ok: a press released off the icon does nothing"

press_and_release 1 2
wait_for main_shown || fail "a left click on the icon did not show the window"
press_and_release 3 2
wait_for menu_open || fail "a right click on the icon did not open the menu"
xdotool key Escape
echo "ok: released over the icon, the left button shows the window, the right opens the menu"

quit_with_yes
echo "ok: ended with code 0"
