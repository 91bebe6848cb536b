#!/usr/bin/env bash
# A panel that sends "Справка" again and again, as a stuck or scripted panel
# can over D-Bus: 300 clicks as fast as they go start one help viewer, the
# window thread is never held longer than a tick of the clock, and an alarm
# armed before comes on time. Once that viewer is closed, "Справка" opens the
# help again.
set -euo pipefail
BIN=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../desktop.sh"
. "$HERE/tray_rows.sh"
start_desktop

# The viewers that show the help on this desktop: their windows, and the
# viewer's processes that have its display's cookie.
viewer_windows() { xdotool search --onlyvisible --name 'Звонибор: справка' 2>/dev/null || true; }
viewer_processes() {
    local pid
    for pid in $(pgrep -x kchmviewer || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "XAUTHORITY=$XAUTHORITY"; then
            echo "$pid"
        fi
    done
}
counted() { grep -c . || true; }
# Every click sent before has reached the program once it answers a call.
answers() { timeout 60 "${PANEL[@]}" menu >/dev/null; }

start_session_bus
start_panel_watcher
start_panel_host "$WORK/host.log"
begin_row "300 clicks on Справка"
wait_for shown_to "$WORK/host.log" || miss "the host was not shown the icon within 10 s"
panel click Справка 300
answers || miss "the program did not answer after the clicks"
viewer=$(help_window)
[ -n "$viewer" ] || miss "no help viewer"
# Viewers started by later clicks would show meanwhile.
sleep 3
windows=$(viewer_windows | counted)
processes=$(viewer_processes | counted)
echo "after 300 clicks: $windows viewer window(s), $processes viewer process(es)"
[ "$windows" = 1 ] || miss "$windows help viewer windows, not one"
[ "$processes" = 1 ] || miss "$processes help viewer processes, not one"
# shellcheck disable=SC2046
kill $(viewer_processes) 2>/dev/null || true
wait_for bash -c "! xdotool search --onlyvisible --name 'Звонибор: справка' >/dev/null" || miss "the help viewers stayed"

panel click Справка
viewer=$(help_window)
if [ -n "$viewer" ]; then
    end_help "$viewer"
else
    miss "Справка after the closed viewer opened no help"
fi
end_row
end_rows
