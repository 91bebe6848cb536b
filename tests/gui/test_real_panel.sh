#!/usr/bin/env bash
# The program's icon in a desktop's own panel: LXQt's with its
# StatusNotifierItem tray, or with TRAY_PANEL=xfce4-panel Xfce's, whose tray
# takes both kinds of icon; seen and clicked as a person would, in each order
# the two may start in: the program first, the panel first, and the panel
# restarted while the program runs. In each, the icon's pictures (the
# start-up white dial, green when armed, white with a wider rim when
# disarmed), minimising into it and a left click back, each command of the
# menu that the panel shows, also while the about window is open, and Выход
# with Yes ending the program with code 0.
# Xfce's tray is seen both ways: with the program on the session bus, and
# with the program off it, as an X11 icon.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
NAME=${TRAY_PANEL:-lxqt-panel}
# How each panel may hold the icon: LXQt's tray only over D-Bus.
case $NAME in
lxqt-panel) PATHS='D-Bus' ;;
xfce4-panel) PATHS='D-Bus|XEmbed' ;;
*) fail "no panel called $NAME" ;;
esac
start_desktop
start_session_bus

# Waits for the icon, which must have come one way the panel takes; tells
# how long it took since $1 and which way it came.
icon_shown() {
    local path
    find_panel_icon
    path=$(icon_path)
    [[ "${path% }" =~ ^($PATHS)$ ]] || fail "$ORDER: the icon reached $NAME by '$path'"
    echo "$ORDER: icon at $icon_x,$icon_y, ${icon_size} px, by ${path% }, $(ms_since "$1" "$(now)") ms after $2 started"
}

# The dial's pixels: a white dial, or a green one, over at least a fifth of
# the icon's box. The start-up dial's rim is narrower than the idle one's: it
# has more white pixels (STARTUP_WHITE).
dial() { read -r white green <<<"$(dial_colours)"; }
big() { [ $((5 * $1)) -ge $((icon_size * icon_size)) ]; }
white_dial() { dial && [ "$green" = 0 ] && big "$white"; }
green_dial() { dial && big "$green"; }
startup_dial() {
    wait_for white_dial || fail "$ORDER: no white dial at start-up ($white white, $green green pixels)"
    STARTUP_WHITE=$white
}
arm() {
    choose_interval "$MAIN" 59
    click "$MAIN" arm
    wait_for green_dial || fail "$ORDER: the icon did not turn green when armed ($white white, $green green pixels)"
}
idle_dial() { white_dial && [ "$white" -lt "$STARTUP_WHITE" ]; }
disarm() {
    click "$MAIN" arm
    wait_for idle_dial || fail "$ORDER: no idle dial after disarming ($white white, $green green pixels, $STARTUP_WHITE white at start-up)"
}
pictures() {
    startup_dial
    arm
    disarm
    echo "ok: $ORDER: start-up white ($STARTUP_WHITE px), armed green, idle white again ($white px)"
}

# With the about window open, modal, the icon's menu still runs a command at
# once: Справка opens the help while the about window stays.
menu_over_modal() {
    local about viewer chosen
    choose_from_menu "О программе"
    about=$(about_window)
    [ -n "$about" ] || fail "$ORDER: О программе did not show the about window"
    choose_from_menu Справка
    chosen=$(now)
    viewer=$(help_window)
    [ -n "$viewer" ] || fail "$ORDER: Справка chosen while the about window is open did not open the help"
    echo "$ORDER: the help showed $(ms_since "$chosen" "$(now)") ms after Справка was chosen over the about window"
    end_help "$viewer"
    viewable "$about" || fail "$ORDER: the about window went when Справка was chosen"
    close_about "$about"
}

# Minimising hides the window into the icon, a left click on it brings it
# back; then each command of the panel's menu; Выход with Yes ends it all.
clicks_and_menu() {
    xdotool windowminimize "$MAIN"
    wait_for in_tray || fail "$ORDER: minimising did not hide the window into the tray"
    click_icon 1
    wait_for main_shown || fail "$ORDER: a left click on the icon did not bring the window back"
    menu_commands_run choose_from_menu
    menu_over_modal
    quit_with_yes choose_from_menu Выход
    stop_real_panel
    echo "ok: $ORDER: minimised into the icon and back by a left click, each menu item runs, also over the about window; Выход and Yes end it"
}

# The program on the bus of this way (PROGRAM_BUS).
start_program_on_its_bus() { DBUS_SESSION_BUS_ADDRESS=$PROGRAM_BUS start_program "$BIN"; }
no_watcher() { ! bus_name_owned org.kde.StatusNotifierWatcher; }
program_first() {
    start_program_on_its_bus
    started=$(now)
    start_real_panel "$NAME"
    icon_shown "$started" "the panel"
    pictures
    clicks_and_menu
}
panel_first() {
    start_real_panel "$NAME"
    started=$(now)
    start_program_on_its_bus
    icon_shown "$started" "the program"
    pictures
    clicks_and_menu
}
# Armed before the panel goes: the new panel gets the green icon. With no
# panel, minimising is the ordinary one.
panel_restarted() {
    start_real_panel "$NAME"
    started=$(now)
    start_program_on_its_bus
    icon_shown "$started" "the program"
    startup_dial
    arm
    box="$icon_x $icon_y $icon_size"
    stop_real_panel
    # The panel's tray gone from the bus and the display, and the program
    # told so.
    wait_for no_watcher || fail "$ORDER: the panel's watcher stayed on the bus"
    program_answered
    minimise_ordinary "$ORDER: with the panel gone"
    started=$(now)
    start_real_panel "$NAME"
    icon_shown "$started" "the panel"
    # Found by a green dial, its box is smaller than the start-up dial's:
    # the pictures are compared in that one's.
    read -r icon_x icon_y icon_size <<<"$box"
    wait_for green_dial || fail "$ORDER: the icon came back not green ($white white, $green green pixels)"
    disarm
    echo "ok: $ORDER: minimised the ordinary way without the panel; the icon comes back green, idle white after disarming ($white px, $STARTUP_WHITE at start-up)"
    clicks_and_menu
}

# Each way the program may reach the tray, as "PATHS BUS": over the session
# bus; and for Xfce's tray, which docks X11 icons too, with no session bus,
# by its own icon window.
WAYS=("$PATHS $DBUS_SESSION_BUS_ADDRESS")
[ "$NAME" = lxqt-panel ] || WAYS+=("XEmbed disabled:")
for way in "${WAYS[@]}"; do
    read -r PATHS PROGRAM_BUS <<<"$way"
    for order in program_first panel_first panel_restarted; do
        ORDER="${order//_/ }, with a session bus"
        [ "$PROGRAM_BUS" != disabled: ] || ORDER="${order//_/ }, with no session bus"
        $order
    done
done
