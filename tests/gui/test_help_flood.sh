#!/usr/bin/env bash
# A panel that sends "Справка" again and again, as a stuck or scripted panel
# can over D-Bus: 300 clicks as fast as they go start one help viewer, the
# window thread is never held longer than a tick of the clock, and an alarm
# armed before comes on time. Once that viewer is closed, "Справка" opens the
# help again.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
. "$TESTS/gui/tray_rows.sh"
start_desktop

# The viewers that show the help on this desktop: their windows, and the
# viewer's processes that have its display's cookie.
viewer_windows() { xdotool search --onlyvisible --name 'Звонибор: справка' 2>/dev/null || true; }
no_viewer_window() { [ -z "$(viewer_windows)" ]; }
viewer_processes() { desktop_processes kchmviewer; }
desktop_processes() {
    local pid
    for pid in $(pgrep -x "$1" || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "XAUTHORITY=$XAUTHORITY"; then
            echo "$pid"
        fi
    done
}
# Each opening of the help that the program started, its launcher, has
# started its viewer: the launcher waits for it.
viewers_started() {
    local launcher
    for launcher in $(desktop_processes xdg-open); do
        pgrep -P "$launcher" -x kchmviewer >/dev/null || return 1
    done
}
counted() { grep -c . || true; }

start_bus_with_panel "$WORK/host.log"
begin_row "300 clicks on Справка"
wait_for shown_to "$WORK/host.log" || miss "the host was not shown the icon within 10 s"
panel click Справка 300
panel_answered || miss "the program did not answer after the clicks"
viewer=$(help_window)
[ -n "$viewer" ] || miss "no help viewer"
# The openings that the clicks started have each come to their viewer.
wait_for viewers_started || miss "a launcher of the help started no viewer"
windows=$(viewer_windows | counted)
processes=$(viewer_processes | counted)
echo "after 300 clicks: $windows viewer window(s), $processes viewer process(es)"
[ "$windows" = 1 ] || miss "$windows help viewer windows, not one"
[ "$processes" = 1 ] || miss "$processes help viewer processes, not one"
# shellcheck disable=SC2046
kill $(viewer_processes) 2>/dev/null || true
wait_for no_viewer_window || miss "the help viewers stayed"

panel click Справка
viewer=$(help_window)
if [ -n "$viewer" ]; then
    end_help "$viewer"
else
    miss "Справка after the closed viewer opened no help"
fi
end_row
end_rows
