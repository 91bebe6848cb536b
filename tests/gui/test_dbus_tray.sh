#!/usr/bin/env bash
# The tray as the panels of most desktops reach it: over D-Bus, with a
# StatusNotifierItem watcher and host (sni_panel.py) on a private session
# bus, everything asked and clicked through D-Bus alone. First the pictures
# an X11 tray (trayer) shows, as the reference; then a program started before
# the panel's host: the icon reaches the host, its pictures match the X11
# ones, its tool tip follows arming, Activate brings the hidden window back in
# its view, each menu item runs its command; minimising hides only while a
# host is registered, and a host or watcher that comes back gets the icon.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_session_bus
no_host() { ! panel host-registered; }
no_tip() { [ -z "$(panel tip)" ]; }
PICTURES=$WORK/pictures
mkdir "$PICTURES"

# --- The reference: start-up, armed and idle pictures in an X11 tray.
start_tray
start_program "$BIN"
find_tray_icon
grab() { import -window root -crop "${icon_size}x${icon_size}+${icon_x}+${icon_y}" +repage "$PICTURES/$1.png"; }
green() { convert "$PICTURES/now.png" -alpha off txt:- | grep -ci '#00FF00' >/dev/null; }
armed_in_tray() { grab now && green; }
idle_in_tray() { grab now && ! green; }
grab startup
choose_interval "$MAIN" 59
click "$MAIN" arm
wait_for armed_in_tray || fail "the X11 tray's icon did not turn green"
grab armed
click "$MAIN" arm
wait_for idle_in_tray || fail "the X11 tray's icon stayed green"
grab idle
quit_with_yes
# Its tray selection goes with it, so the next program sees no X11 tray.
stop "$TRAYER"
echo "ok: X11 tray pictures (${icon_size} px) taken"

# Each D-Bus picture of that size, laid on the X11 tray's background as a
# panel does, is the X11 tray's picture pixel for pixel, but for one level of
# rounding where the dial's edge is part transparent.
background=$(convert "$PICTURES/startup.png" -format '%[pixel:p{0,0}]' info:)
same_as() {
    rm -f "$PICTURES"/*.pam
    panel icon "$PICTURES"
    [ -e "$PICTURES/${icon_size}x${icon_size}.pam" ] || fail "no ${icon_size} px picture over D-Bus"
    convert "$PICTURES/${icon_size}x${icon_size}.pam" -background "$background" -alpha remove -alpha off \
        "$PICTURES/dbus.png"
    # The peak difference per channel, where 257 is one level of 255.
    local peak
    peak=$(compare -metric PAE "$PICTURES/$1.png" "$PICTURES/dbus.png" null: 2>&1 | cut -d' ' -f1) || true
    [ "${peak%.*}" -le 257 ]
}
# The three reference pictures differ, so matching one is telling.
for pair in "startup idle" "idle armed" "startup armed"; do
    read -r a b <<<"$pair"
    [ "$(compare -metric AE "$PICTURES/$a.png" "$PICTURES/$b.png" null: 2>&1 || true)" != 0 ] \
        || fail "the $a and $b pictures look the same"
done

# --- A watcher without a host: a desktop whose panel is still starting. The
# icon registers with it at once, for the host to find.
start_panel_watcher
start_program "$BIN"
listed() { [ -n "$(panel items)" ]; }
wait_for listed || fail "the icon did not register with the watcher"
minimise_ordinary "while no panel shows the icon"
start_host() {
    HOST_LOG=$WORK/host.$1.log
    start_panel_host "$HOST_LOG"
}
shown_to_host() { grep -q "^shown .*/StatusNotifierItem $1\$" "$HOST_LOG" 2>/dev/null; }
start_host late
wait_for shown_to_host "" || fail "a host that came after the program did not get the icon"
echo "ok: a host that comes later gets the icon; minimising before was ordinary"

# --- Tool tip and pictures, idle and armed.
[ -z "$(panel tip)" ] || fail "tool tip before arming: $(panel tip)"
wait_for same_as startup || fail "the start-up picture differs from the X11 tray's"
choose_interval "$MAIN" 59
click "$MAIN" arm
armed_tip() { panel tip | grep -qx 'Будильник на [0-9]*:[0-9]*:[0-9]*'; }
wait_for armed_tip || fail "armed tool tip: $(panel tip)"
wait_for same_as armed || fail "the armed picture differs from the X11 tray's"
click "$MAIN" arm
wait_for no_tip || fail "tool tip after disarming: $(panel tip)"
wait_for same_as idle || fail "the idle picture differs from the X11 tray's"
echo "ok: tool tip and pictures follow arming, the pictures as the X11 tray's"

# --- Activate (a left click on the panel's icon) brings the hidden window
# back in the view it had.
click "$MAIN" view
wait_for compact_view || fail "the compact view did not come: $(view_size)"
xdotool windowminimize "$MAIN"
wait_for in_tray || fail "minimising did not hide the window in the tray"
panel activate
wait_for viewable "$MAIN" || fail "Activate did not bring the window back"
compact_view || fail "Activate changed the view: $(view_size)"
echo "ok: minimised into the tray, back by Activate in the compact view"

# --- The menu, in order, each item running its command.
expected=$'standard Открыть\nstandard Настройка\nseparator \nstandard Справка\nstandard О программе\nseparator \nstandard Выход'
[ "$(panel menu | cut -d' ' -f2-)" = "$expected" ] || fail "menu: $(panel menu)"
menu_commands_run "panel click"
echo "ok: the menu in order, each item runs its command, No keeps running"

# --- The host goes away: minimising is ordinary; a new host gets the icon
# and minimising hides again.
stop "$HOST"
wait_for no_host || fail "the host stayed registered"
minimise_ordinary "with no host"
start_host restarted
wait_for shown_to_host "" || fail "a restarted host did not get the icon"
xdotool windowminimize "$MAIN"
wait_for in_tray || fail "minimising with the new host did not hide the window"
panel activate
wait_for viewable "$MAIN" || fail "Activate through the new host did not bring the window back"
echo "ok: without a host minimising is ordinary; a new host gets the icon"

# --- The watcher restarts (its panel with it): the icon registers again,
# with its current tool tip.
click "$MAIN" arm
wait_for armed_tip || fail "armed tool tip: $(panel tip)"
stop "$HOST" "$WATCHER"
start_panel_watcher
start_host after-watcher
wait_for shown_to_host 'Будильник на [0-9]*:[0-9]*:[0-9]*' || fail "the icon did not come back to a restarted watcher"
click "$MAIN" arm
echo "ok: a restarted watcher gets the icon again, with its tool tip"

quit_with_yes
echo "ok: ended with code 0"
