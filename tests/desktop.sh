# Sourced by the tests that drive the real program and by the benchmark: a
# desktop of their own for it, and what they look at it with. Everything
# started here is stopped at exit; on a failure the last lines of the logs
# in WORK are shown.
#
#   fail MESSAGE              prints it as a failure and exits
#   wait_for COMMAND...       tries the command every 50 ms, up to 10 s of tries
#   wait_up_to SECONDS COMMAND...   the same, up to SECONDS (whole) of tries
#   PYTHON                    Debian's python, with the bindings the helpers use
#   now                       wall-clock seconds, to the nanosecond
#   stop PID...               ends processes (-PGID: a group) and forgets them
#   forget PID...             no longer stops them at exit
#   start_display [SIZE]      Xvfb at DISPLAY, 1024x768 unless given
#   start_window_manager      openbox
#   start_desktop             both: the display and its window manager
#   start_tray [HEIGHT]       trayer, an X11 tray in the bottom-left corner, 24 high unless given, at TRAYER,
#                             once it holds the system tray
#   start_session_bus         dbus-daemon at DBUS_SESSION_BUS_ADDRESS
#   stop_session_bus          ends it and its panel
#   start_accessibility_bus   AT-SPI's bus beside the session bus (started if none), for screen readers
#   panel ARGS...             sni_panel.py, a StatusNotifierItem panel's side
#   start_panel_watcher [MODE]  its watcher, or a misbehaving one, once on the bus
#   start_panel_host LOG [flap S]  its host, once registered
#   start_bus_with_panel LOG  the session bus, the watcher and the host
#   panel_answered            the program has handled the panel's calls so far
#   start_real_panel NAME     lxqt-panel or xfce4-panel, with its tray alone, at REAL_PANEL
#   stop_real_panel           ends it
#   find_panel_icon           waits for the icon in it by its picture: icon_x, icon_y, icon_size
#   icon_path                 how the icon reaches the tray: D-Bus or XEmbed
#   click_icon BUTTON, dial_colours, choose_from_menu LABEL
#   start_sound_server [MS]   PulseAudio with the null sink "spk", or PipeWire
#                             with its PulseAudio server (SOUND=pipewire), run
#                             by SOUND_USER if set
#   keep_sink_running SINK [PACAT OPTIONS...]
#   start_recording FILE [SINK], stop_recording, ring_onsets, hear_rings
#   hear_rings_since TIME FILE   the rings since then while the recording runs on
#   after, sleep_until, ms_since, pitch_at, onset_between   times and the recording
#   miss MESSAGE              tells a fault of the part NAME; MISSED is then 1
#   tell_rings, check_rings HEARD BOUND, no_ring_after_off   the rings of an alarm
#   start_program BIN [USER] [FOLDER]   the program, once its window shows
#   program_answered [WINDOW]  the program (MAIN unless given) and the window
#                             manager have handled all that was sent to them
#   past_tip_delay [WINDOW]   that, and the time a tool tip waits for
#   control_at CONTROL [SCALE], click WINDOW CONTROL [SCALE]   the controls' places
#   choose_interval WINDOW SECONDS
#   arm_interval [SOUND]      armed in the interval mode, 2 s, until its window shows
#   start_and_arm [BIN] [SOUND] [USER]   the program started and armed so
#   armed, disarmed, face, message_window, no_message_window, since_armed
#   next_message_window [SECONDS]   the alarm window once it shows
#   note_alarm_window FILE SECONDS  writes the time it shows to FILE
#   alarm_off_time ARMED INTERVAL [AT], on_time OFF [EARLY LATE]   an alarm on time
#   switch_off, switch_off_after_rings
#   find_tray_icon            waits for the docked icon: icon_x, icon_y, icon_size
#   icon_centre, tray_green, tray_command LABEL   the icon's middle, its picture, its menu
#   viewable, hidden, iconic, client_area, window_geometry, window_titled_within
#   in_tray, main_shown, compact_view, full_view, minimise_ordinary
#   shown_titled, count_titled, active_window, stacked_above, state_has, tool_tip
#   question, no_question, answer_no, answer_yes, tray_icon, tray_menu
#   about_window, close_about, help_window, end_help
#   menu_commands_run CHOOSE  each tray menu command, chosen by CHOOSE LABEL
#   quit_with_yes [ASK...], quit_within_a_second
#   stop_from N               stops the processes started from the N-th on

TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d)
PIDS=()
# A home and runtime folder of its own; no session bus until one is started,
# and the sound server named, so that no client starts one of its own.
export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/xdg
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS=disabled: PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
unset PULSE_SINK PULSE_RUNTIME_PATH

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

wait_up_to() {
    local tries=$(($1 * 20))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
    return 1
}
wait_for() { wait_up_to 10 "$@"; }

# Debian's python, which has the bindings of GLib, GTK, AT-SPI, Xlib and FUSE
# that the helpers here use, whatever python3 comes first on PATH.
PYTHON=/usr/bin/python3

now() { date +%s.%N; }

# Each process gets 5 s to end before it is killed.
stop() {
    local pid
    for pid in "$@"; do kill -- "$pid" 2>/dev/null || true; done
    for pid in "$@"; do
        for _ in $(seq 50); do kill -0 -- "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "$pid" 2>/dev/null || true
        wait "${pid#-}" 2>/dev/null || true
    done
    forget "$@"
}
forget() {
    local keep=() pid
    for pid in "${PIDS[@]}"; do [[ " $* " == *" $pid "* ]] || keep+=("$pid"); done
    PIDS=("${keep[@]}")
}

# The newest first, so that the program ends before its display.
stop_from() {
    local i
    for ((i = ${#PIDS[@]} - 1; i >= $1; i--)); do stop "${PIDS[i]}"; done
}
stop_everything() {
    local code=$? log
    set +e
    stop_from 0
    if ((code != 0)); then
        for log in "$WORK"/*.log; do
            [ -s "$log" ] && { echo "--- last lines of ${log##*/}:"; tail -n 10 "$log"; } >&2
        done
    fi
    rm -rf "$WORK"
    exit "$code"
}
trap stop_everything EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- Display, window manager, tray ------------------------------------------

start_display() {
    local cookie
    cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
    touch "$WORK/server.auth" "$WORK/client.auth"
    # The server takes every cookie of its file, whatever its display.
    xauth -q -f "$WORK/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset -auth "$WORK/server.auth" \
        3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    PIDS+=("$!")
    # The number comes once the server takes connections.
    wait_for test -s "$WORK/display" || fail "Xvfb did not start"
    DISPLAY=":$(cat "$WORK/display")"
    export DISPLAY XAUTHORITY=$WORK/client.auth
    xauth -q add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
    unset WAYLAND_DISPLAY
    # The first client was seen, now and then, failing to open a display
    # that Xvfb had just announced: the clients that follow wait for one
    # that connects. Without -noreset, that one leaving would reset the
    # server, turning away whoever connects then.
    wait_for xdpyinfo >/dev/null 2>&1 || fail "the display $DISPLAY takes no clients"
}

start_window_manager() {
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    PIDS+=("$!")
    wait_for window_manager_running || fail "openbox did not start"
}
start_desktop() {
    start_display
    start_window_manager
}
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

start_tray() {
    trayer --edge bottom --align left --SetDockType true --widthtype pixel --width 100 --height "${1:-24}" \
        >"$WORK/trayer.log" 2>&1 &
    TRAYER=$!
    PIDS+=("$TRAYER")
    wait_for selection_owned _NET_SYSTEM_TRAY_S0 || fail "trayer did not take the system tray"
}
# Whether a client holds the X selection $1.
selection_owned() {
    "$PYTHON" -c 'import sys
from Xlib import display
d = display.Display()
sys.exit(d.get_selection_owner(d.intern_atom(sys.argv[1])) == 0)' "$1" 2>/dev/null
}

# ---- Session bus and a StatusNotifierItem panel -----------------------------

# BUS_PID, and WATCHER and HOST for its panel, are empty without them.
BUS_PID='' WATCHER='' HOST=''
start_session_bus() {
    rm -f "$WORK/bus.address"
    dbus-daemon --session --nofork --print-address=3 3>"$WORK/bus.address" >>"$WORK/bus.log" 2>&1 &
    BUS_PID=$!
    PIDS+=("$BUS_PID")
    wait_for test -s "$WORK/bus.address" || fail "the session bus did not start"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus.address")
}
stop_session_bus() {
    stop $HOST $WATCHER $BUS_PID
    HOST='' WATCHER='' BUS_PID=''
    DBUS_SESSION_BUS_ADDRESS=disabled:
}

start_accessibility_bus() {
    [ -n "$BUS_PID" ] || start_session_bus
    /usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
    PIDS+=($!)
    wait_for accessibility_bus || fail "the accessibility bus did not start"
    # Qt otherwise waits for a screen reader to switch accessibility on.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
# Asked of the bus itself: asking the launcher would have the bus start another.
accessibility_bus() { bus_name_owned org.a11y.Bus; }
bus_name_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q 'boolean true'
}

PANEL=("$PYTHON" "$TESTS/gui/sni_panel.py")
panel() { "${PANEL[@]}" "$@"; }
# The calls a panel sent before reach the program ahead of one more, which
# it answers: its menu.
panel_answered() { timeout 60 "${PANEL[@]}" menu >/dev/null; }
# It takes its name once it is ready; a silent one answers nobody.
start_panel_watcher() {
    "${PANEL[@]}" watcher "$@" >>"$WORK/panel.log" 2>&1 &
    WATCHER=$!
    PIDS+=("$WATCHER")
    wait_for bus_name_owned org.kde.StatusNotifierWatcher || fail "the tray's watcher did not start"
}
# The host appends "shown SERVICE TIP" to LOG for each icon it is shown; the
# arguments after LOG may have it flap (sni_panel.py).
start_panel_host() {
    "${PANEL[@]}" host "$@" >>"$WORK/panel.log" 2>&1 &
    HOST=$!
    PIDS+=("$HOST")
    wait_for panel host-registered 2>/dev/null || fail "the tray's host did not register"
}
# A desktop's session bus with its panel's tray on it, as before any program
# starts: the watcher, and the host appending to $1.
start_bus_with_panel() {
    start_session_bus
    start_panel_watcher
    start_panel_host "$1"
}

# ---- Real panels ---------------------------------------------------------------

# A desktop's own panel at the bottom of the screen with its tray alone, in
# its own process group (Xfce's runs its plugins in processes of their own),
# written into HOME's settings: LXQt's with its StatusNotifierItem tray,
# Xfce's with its tray of both kinds. Xfce's panel reads its settings from
# xfconfd, started on the session bus here before the bus would start one of
# its own. Returns once the panel shows and its watcher is on the bus; sets
# REAL_PANEL (the process group) and PANEL_WINDOW.
REAL_PANEL=''
start_real_panel() {
    case $1 in
    lxqt-panel) lxqt_panel_settings ;;
    xfce4-panel) xfce_panel_settings ;;
    *) fail "no panel called $1" ;;
    esac
    # Without NO_AT_BRIDGE, Xfce's panel would have the bus start AT-SPI's
    # processes, which no test here asks for.
    NO_AT_BRIDGE=1 setsid "$1" >>"$WORK/$1.log" 2>&1 3>&- &
    REAL_PANEL=-$!
    PIDS+=("$REAL_PANEL")
    wait_for panel_window "$1" || fail "$1 did not show"
    wait_for bus_name_owned org.kde.StatusNotifierWatcher || fail "$1 started no StatusNotifierWatcher"
}
stop_real_panel() {
    stop "$REAL_PANEL"
    REAL_PANEL=''
}
# Its bar: its widest window.
panel_window() {
    PANEL_WINDOW=$(for w in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
        echo "$(window_geometry "$w" | cut -d' ' -f3) $w"
    done | sort -n | tail -n1 | cut -d' ' -f2)
    [ -n "$PANEL_WINDOW" ]
}
lxqt_panel_settings() {
    mkdir -p "$HOME/.config/lxqt"
    cat >"$HOME/.config/lxqt/panel.conf" <<'END'
[General]
__userfile__=true

[panel1]
plugins=statusnotifier
position=Bottom
desktop=0

[statusnotifier]
type=statusnotifier
END
}
XFCONFD=/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
xfce_panel_settings() {
    local folder=$HOME/.config/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$folder"
    cat >"$folder/xfce4-panel.xml" <<'END'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
END
    bus_name_owned org.xfce.Xfconf && return 0
    "$XFCONFD" >>"$WORK/xfconfd.log" 2>&1 3>&- &
    PIDS+=("$!")
    wait_for bus_name_owned org.xfce.Xfconf || fail "xfconfd did not start"
}

# The program's icon in the panel, found by its picture, as "x y width
# height" on the screen: the box around the pixels of its dial (#FFFFFF at
# rest, #00FF00 armed; nothing else in a panel with its tray alone has those
# colours), with the rim around them. A panel draws an icon that
# it got over D-Bus itself, with no window of the icon's, so the picture
# finds it whichever way it came. Not found when that box is not one icon's.
panel_icon() {
    local x y w h
    read -r x y w h <<<"$(client_area "$PANEL_WINDOW")"
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$WORK/panel.png" 2>/dev/null || return 1
    convert "$WORK/panel.png" -alpha off txt:- | awk -F'[,: ]+' -v x="$x" -v y="$y" -v rim=2 '
        / #(FFFFFF|00FF00) / {
            if (!n++) { l = r = $1; t = b = $2 }
            l = $1 < l ? $1 : l; r = $1 > r ? $1 : r; t = $2 < t ? $2 : t; b = $2 > b ? $2 : b
        }
        END {
            w = r - l + 1 + 2 * rim; h = b - t + 1 + 2 * rim
            if (!n || w < 8 || h < 8 || w > 64 || h > 64 || w > 1.5 * h || h > 1.5 * w) exit 1
            print x + l - rim, y + t - rim, w, h
        }'
}
# Waits for it; sets icon_x, icon_y and icon_size (its width).
find_panel_icon() {
    wait_for panel_icon >/dev/null || fail "no icon of the program in the panel"
    read -r icon_x icon_y icon_size _ <<<"$(panel_icon)"
}
# The number of the dial's white and green pixels in the icon's box, "WHITE GREEN".
dial_colours() {
    import -window root -crop "${icon_size}x${icon_size}+${icon_x}+${icon_y}" +repage "$WORK/icon.png"
    convert "$WORK/icon.png" -alpha off txt:- | awk '/ #FFFFFF / { w++ } / #00FF00 / { g++ } END { print w + 0, g + 0 }'
}
# Whether the icon shows the armed dial: more than 20 of its green pixels.
tray_green() {
    local green
    read -r _ green <<<"$(dial_colours)"
    [ "$green" -gt 20 ]
}
# The icon's middle on the screen, "x y".
icon_centre() { echo $((icon_x + icon_size / 2)) $((icon_y + icon_size / 2)); }
# Clicks button $1 at the icon's middle, then moves the pointer off the
# panel, where no tool tip covers it.
click_icon() {
    local x y
    read -r x y <<<"$(icon_centre)"
    xdotool mousemove "$x" "$y" click "$1" mousemove 1000 10
}

# How the icon reaches the tray, "D-Bus" or "XEmbed": a StatusNotifierItem
# of the program's registered with the watcher, or the program's own icon
# window docked in an X11 tray; "D-Bus XEmbed" when it is in both at once.
icon_path() {
    local item
    for item in $(panel items 2>/dev/null); do
        [ "$(bus_pid "${item%%/*}")" = "$APP" ] && echo -n "D-Bus "
    done
    tray_icon >/dev/null && echo -n "XEmbed "
    echo
}
bus_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:"$1" 2>/dev/null | awk '/uint32/ { print $2 }'
}

# The tray menu's rows from its top, as "item Y" or "separator Y" (Y on the
# screen), read off its picture inside its border: a row of an item has ink
# (pixels far from the row's commonest shade) on the menu's background; a
# separator is a line of at most 3 rows in a shade of its own.
menu_rows() {
    local x y w h
    read -r x y w h <<<"$(client_area "$1")"
    import -window root -crop "$((w - 8))x$((h - 4))+$((x + 4))+$((y + 2))" +repage -colorspace gray -depth 8 gray:- |
        od -An -v -tu1 -w$((w - 8)) | awk -v top=$((y + 2)) '
        {
            delete seen; best = 0
            for (i = 1; i <= NF; i++) if (++seen[$i] > best) { best = seen[$i]; mode[NR] = $i }
            ink[NR] = 0
            for (i = 1; i <= NF; i++) if ($i - mode[NR] > 100 || mode[NR] - $i > 100) ink[NR]++
            if (++modes[mode[NR]] > most) { most = modes[mode[NR]]; background = mode[NR] }
        }
        function row(kind, from, to) { print kind, top + int((from + to) / 2) - 1 }
        END {
            for (r = 1; r <= NR + 1; r++) {
                kind = r > NR ? "" : mode[r] != background ? "line" : ink[r] ? "ink" : ""
                # The ink of an item may break for a row or two, below an accent.
                if (kind == "" && run == "ink" && r <= NR - 2 && (ink[r + 1] || ink[r + 2]) && mode[r + 1] == background) kind = "ink"
                if (kind == run) continue
                if (run == "ink") row("item", from, r - 1)
                if (run == "line" && r - from <= 3) row("separator", from, r - 1)
                run = kind; from = r
            }
        }'
}
# Opens the tray menu with a right click on the icon, checks that its rows
# lie as the program's menu's (what each item does tells its label), and
# clicks the item LABEL.
MENU_ITEMS=(Открыть Настройка - Справка "О программе" - Выход)
MENU_KINDS=$(for item in "${MENU_ITEMS[@]}"; do [ "$item" = - ] && echo -n "separator " || echo -n "item "; done)
choose_from_menu() {
    local menu i x y w
    click_icon 3
    wait_for tray_menu >/dev/null || fail "a right click on the icon opened no menu"
    read -r menu _ <<<"$(tray_menu)"
    wait_for menu_as_expected "$menu" || fail "the menu's rows are not the program's menu: $(menu_rows "$menu" | tr '\n' ',')"
    for i in "${!MENU_ITEMS[@]}"; do
        [ "${MENU_ITEMS[i]}" = "$1" ] || continue
        read -r _ y <<<"$(menu_rows "$menu" | sed -n "$((i + 1))p")"
        read -r x _ w _ <<<"$(client_area "$menu")"
        xdotool mousemove $((x + w / 2)) "$y" click 1 mousemove 1000 10
        return 0
    done
    fail "no item $1 in the tray menu"
}
menu_as_expected() { [ "$(menu_rows "$1" | cut -d' ' -f1 | tr '\n' ' ')" = "$MENU_KINDS" ]; }

# ---- Sound server and recordings ---------------------------------------------
# The background processes here leave out fd 3: a test may write to a pipe
# there whose reader waits for its end.

# A sound server with a null sink "spk" at PULSE_SERVER, started again after
# a stop; sets SOUND_SERVER to the pid of the server that clients talk to.
# Run by SOUND_USER, it owns the runtime folder, and shares its memory with
# that user's clients.
# SOUND picks which: "pulseaudio" (the default) or "pipewire", PipeWire with
# its PulseAudio server and WirePlumber, as Debian's desktops run it. A silent
# stream keeps the sink's monitor running in real time, asking for a latency
# of $1 ms (by default none: the sink's own, the longest).
start_sound_server() {
    # What runs the server's processes as SOUND_USER: a prefix that execs
    # them, so that a pid taken is theirs.
    SOUND_AS=()
    if [ -n "${SOUND_USER:-}" ]; then
        SOUND_AS=(setpriv --reuid="$SOUND_USER" --regid="$(id -g "$SOUND_USER")" --clear-groups)
        chown "$SOUND_USER" "$XDG_RUNTIME_DIR" "$HOME"
        touch "$WORK/pulse.log"
        chown "$SOUND_USER" "$WORK/pulse.log"
        chmod o+x "$WORK"
    fi
    case ${SOUND:-pulseaudio} in
        pulseaudio) start_pulseaudio ;;
        pipewire) start_pipewire ;;
        *) fail "no sound server called $SOUND" ;;
    esac
    keep_sink_running spk ${1:+--latency-msec=$1}
    # A fresh null sink holds its first stream back until its next wake-up,
    # up to 2 s away; a moment of silence takes that wait here.
    head -c 4410 /dev/zero | pacat -p --raw -d spk 2>>"$WORK/streams.log" 3>&-
}
start_pulseaudio() {
    "${SOUND_AS[@]}" pulseaudio -D --exit-idle-time=-1 --system=false -n --log-target=file:"$WORK/pulse.log" \
        --load="module-null-sink sink_name=spk" \
        --load="module-native-protocol-unix auth-anonymous=1" 2>>"$WORK/pulse.log" 3>&- \
        || fail "pulseaudio did not start"
    wait_for pactl info >/dev/null 2>&1 || fail "pulseaudio does not answer"
    SOUND_SERVER=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
    PIDS+=("$SOUND_SERVER")
}
# PipeWire and WirePlumber stay when the PulseAudio server stops. They get a
# session bus of their own, which WirePlumber can't do without, so that the
# program's is the test's.
PIPEWIRE=''
start_pipewire() {
    if [ -z "$PIPEWIRE" ]; then
        local address=$WORK/pipewire-bus.address
        "${SOUND_AS[@]}" dbus-daemon --session --nofork --print-address=3 3>"$address" >>"$WORK/pipewire.log" 2>&1 &
        PIDS+=("$!")
        wait_for test -s "$address" || fail "PipeWire's session bus did not start"
        PIPEWIRE_BUS=$(head -n1 "$address")
        DBUS_SESSION_BUS_ADDRESS=$PIPEWIRE_BUS "${SOUND_AS[@]}" pipewire >>"$WORK/pipewire.log" 2>&1 3>&- &
        PIPEWIRE=$!
        PIDS+=("$PIPEWIRE")
        wait_for test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "pipewire did not start"
        DBUS_SESSION_BUS_ADDRESS=$PIPEWIRE_BUS "${SOUND_AS[@]}" wireplumber >>"$WORK/pipewire.log" 2>&1 3>&- &
        PIDS+=("$!")
    fi
    DBUS_SESSION_BUS_ADDRESS=$PIPEWIRE_BUS "${SOUND_AS[@]}" pipewire-pulse >>"$WORK/pipewire.log" 2>&1 3>&- &
    SOUND_SERVER=$!
    PIDS+=("$SOUND_SERVER")
    wait_for pactl info >/dev/null 2>&1 || fail "pipewire-pulse does not answer"
    pactl load-module module-null-sink sink_name=spk >/dev/null || fail "no null sink on PipeWire"
    # WirePlumber would pick its own default once it sees the sink.
    pactl set-default-sink spk
}
keep_sink_running() {
    pacat -p --raw -d "$@" </dev/zero 2>>"$WORK/streams.log" 3>&- &
    PIDS+=("$!")
}

# Samples a second of the recordings; the sound probe's checks take 44100.
RECORD_RATE=8000

# Records sink $2 (default spk) into $1 until stop_recording; returns once
# the first 0.1 s has come, so that the recording runs in real time from then
# on.
start_recording() {
    RECORDING=$1 REC=$1
    parec -d "${2:-spk}.monitor" --latency-msec=10 --raw --format=s16le --rate=$RECORD_RATE --channels=1 \
        >"$RECORDING" 2>>"$WORK/streams.log" 3>&- &
    RECORDER=$!
    PIDS+=("$RECORDER")
    wait_for recorded || fail "nothing recorded from ${2:-spk}"
}
recorded() { [ "$(stat -c %s "$RECORDING")" -ge $((RECORD_RATE / 5)) ]; }

# The recording runs in real time up to its stop: its last sample came at
# REC_END (wall-clock seconds), between the times taken before and after the
# stop, REC_STOP_GAP_MS apart.
stop_recording() {
    local before after
    before=$(now)
    kill "$RECORDER"
    wait "$RECORDER" 2>/dev/null || true
    after=$(now)
    forget "$RECORDER"
    REC=$RECORDING
    ended_between "$before" "$after"
}
ended_between() {
    read -r REC_END REC_STOP_GAP_MS < <(awk -v b="$1" -v a="$2" 'BEGIN { printf "%.6f %d\n", (a + b) / 2, (a - b) * 1000 }')
}

# The onset of each ring in the recording, as wall-clock seconds, one a line:
# the first sample louder than RING_LOUD (of 32767) after at least RING_GAP s
# of samples no louder; the recording's start counts as such a pause. The
# pause is longer than any inside a sound (Alarm 2's 0.35 s) and shorter than
# those between rings every 2 s (0.75 s after Alarm 7). On stderr, the level
# every 50 ms.
RING_LOUD=200
RING_GAP=0.4
ring_onsets() {
    od -An -v -td2 -w2 "$REC" | awk -v end="$REC_END" -v n=$(($(stat -c %s "$REC") / 2)) -v rate=$RECORD_RATE \
        -v loud=$RING_LOUD -v gap=$RING_GAP '
        BEGIN { window = rate / 20; quiet = gap * rate; printf "level every 50 ms (# loud, . quiet): " >"/dev/stderr" }
        { a = $1 < 0 ? -$1 : $1; if (a > peak) peak = a }
        NR % window == 0 { printf "%s", (peak > loud ? "#" : ".") >"/dev/stderr"; peak = 0 }
        a <= loud { quiet++; next }
        { if (quiet >= gap * rate) printf "%.4f\n", end - (n - NR + 1) / rate; quiet = 0 }
        END { print "" >"/dev/stderr" }'
}
# Stops the recording; its onsets in ONSETS.
hear_rings() {
    stop_recording
    ONSETS=$(ring_onsets)
}
# The onsets since the wall-clock time $1 while the recording runs on: what
# it holds from then, copied into $2, becomes REC as a stopped one would. (A
# new recorder has the null sink's monitor hold it back up to 2 s.)
hear_rings_since() {
    local before after bytes
    before=$(now)
    bytes=$(($(stat -c %s "$RECORDING") / 2 * 2))
    after=$(now)
    ended_between "$before" "$after"
    head -c "$bytes" "$RECORDING" | tail -c "$(awk -v end="$REC_END" -v from="$1" -v rate=$RECORD_RATE -v bytes="$bytes" \
        'BEGIN { n = 2 * int((end - from) * rate); print (n < bytes ? n : bytes) }')" >"$2"
    REC=$2
    ONSETS=$(ring_onsets)
}

after() { awk -v t="$1" -v d="$2" 'BEGIN { printf "%.6f", t + d }'; }
sleep_until() { sleep "$(awk -v t="$1" -v n="$(now)" 'BEGIN { print (t > n ? t - n : 0) }')"; }
ms_since() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", (b - a) * 1000 }'; }

# The rough frequency of the recording over 0.1 s from the wall-clock time $1.
pitch_at() {
    local from
    from=$(awk -v t="$1" -v end="$REC_END" -v n="$(($(stat -c %s "$REC") / 2))" -v rate="$RECORD_RATE" \
        'BEGIN { printf "%.4f", t - (end - n / rate) }')
    sox -t raw -r "$RECORD_RATE" -e signed -b 16 -c 1 "$REC" -n trim "$from" 0.1 stat 2>&1 |
        awk '/Rough +frequency/ { print $3 }'
}
# The first onset heard in [$1, $2), wall-clock seconds.
onset_between() { awk -v from="$1" -v to="$2" '$1 >= from && $1 < to { print; exit }' <<<"$ONSETS"; }

# A part of a test (a row of a table, NAME) tells its faults one by one and
# fails at its end.
miss() {
    echo "FAIL: $NAME: $*" >&2
    MISSED=1
}

# How much later than its bound a ring may be heard: the sound server's
# latency and the time a shot of the clock face takes (FIRED). Rings that
# wait for nothing were heard from 9 ms before to 19 ms after FIRED.
LATENCY_MS=100
RINGS=2 # heard before "Выключить"

tell_rings() {
    echo "fired $(since_armed "$FIRED") s after arming; sounds at: $(while read -r onset; do
        [ -z "$onset" ] || echo -n "$(since_armed "$onset") s ($(pitch_at "$onset") Hz) "
    done <<<"$ONSETS")"
}
# The RINGS rings due 2 s apart from FIRED, in ONSETS: each heard within $2
# ms (plus LATENCY_MS) of falling due, and each the program's tone ($1
# "tone": its beeps of 880 and 660 Hz) or else a sound of $1 Hz.
check_rings() {
    local heard=$1 bound=$2 k due onset pitch
    for ((k = 0; k < RINGS; k++)); do
        due=$(after "$FIRED" $((2 * k)))
        onset=$(onset_between "$(after "$due" -0.3)" "$(after "$due" 1.7)")
        if [ -z "$onset" ]; then
            miss "ring $((k + 1)) not heard"
            continue
        fi
        echo "ring $((k + 1)) heard $(ms_since "$due" "$onset") ms after it fell due"
        pitch=$(pitch_at "$onset")
        if [ "$heard" = tone ]; then
            awk -v p="$pitch" 'BEGIN { exit !(p > 500) }' || miss "ring $((k + 1)) was not the tone but a sound of $pitch Hz"
        else
            awk -v p="$pitch" -v f="$heard" 'BEGIN { exit !(p > 0.9 * f && p < 1.1 * f) }' \
                || miss "ring $((k + 1)) was a sound of $pitch Hz, not of $heard Hz"
        fi
        [ "$(ms_since "$due" "$onset")" -le $((bound + LATENCY_MS)) ] \
            || miss "ring $((k + 1)) came later than $bound + $LATENCY_MS ms"
    done
}
no_ring_after_off() {
    local onset
    onset=$(onset_between "$OFF" 1e12)
    [ -z "$onset" ] || miss "a ring was heard $(ms_since "$OFF" "$onset") ms after Выключить"
}

# ---- The program and its windows ---------------------------------------------

# Starts the program ($1) in its own folder, where its sounds are, or in $3,
# as the user $2 if given (with a home in WORK), and waits for the main
# window: sets APP and MAIN.
start_program() {
    local as=()
    [ -z "${2:-}" ] || as=(setpriv --reuid="$2" --regid="$(id -g "$2")" --clear-groups env HOME="$WORK/$2")
    cd "${3:-$(dirname "$1")}" || fail "no folder ${3:-$(dirname "$1")}"
    "${as[@]}" "$1" 2>>"$WORK/program.log" &
    APP=$!
    PIDS+=("$APP")
    MAIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Звонибор$' | head -n1) || true
    [ -n "$MAIN" ] || fail "main window not shown"
}

# Whether the program has handled everything sent to it before, and the
# window manager what the program asked of it meanwhile: the window manager,
# the program's window thread (pinged at its window $1, MAIN unless given)
# and the window manager again answer in turn (ping_probe answered). What
# did not happen by then is not coming from what was sent.
program_answered() {
    [ -x "${PING_PROBE:-}" ] || fail "no ping probe at PING_PROBE"
    "$PING_PROBE" answered "${1:-$MAIN}" && return 0
    kill -0 "${APP:-}" 2>/dev/null || fail "the program ended"
    fail "the program did not answer"
}
# A pointer at rest shows a tool tip once the style's wake-up delay (Qt's
# 700 ms) has passed since the program saw it come: twice that after it
# has answered, no tip is coming.
past_tip_delay() {
    program_answered "$@"
    sleep 1.4
}

# Where a click on each control lands: the window and the control, by their
# object names, and the point in the control (x y from its top left, "mid"
# its middle). CONTROL_PLACES (written by the build's control_places) tells
# where the windows place each control, "WINDOW CONTROL X Y WIDTH HEIGHT" a
# line in the window's client area at scale 1; Form1.compact is the main
# window in its compact view.
declare -A CONTROLS=(
    [view]='Form1 Button3 mid mid'                 # " < ", between the full and the compact view
    [view_compact]='Form1.compact Button3 mid mid' # " > ", the same in the compact view
    [on_top]='Form1 CheckBox4 10 mid'              # "Поверх всех"
    [arm]='Form1 CheckBox1 6 mid'                  # "Включить звонибор"
    [interval]='Form1 RadioButton2 10 mid'         # the mode button "Звонибор"
    [interval_seconds]='Form1 SpinEdit6 9 8'       # its seconds field
    [sound]='Form1 ComboBox1 29 mid'               # the sound list
    [preview]='Form1 Button1 mid mid'              # ">>", which plays the sound
    [message_entry]='Form1 Button2 mid mid'        # "Ввести", the message's input box
    [message_preview]='Form1 Button4 mid mid'      # ">>", which shows the alarm window
    # The delay slider, 180 wide: its right end, where a page leaves the
    # thumb; below the groove, right of the thumb at 2 s; the ticks' row.
    [delay_end]='Form1 TrackBar1 170 4'
    [delay_beside_thumb]='Form1 TrackBar1 140 10'
    [delay_ticks]='Form1 TrackBar1 90 17'
    [alarm_off]='Form2 Button1 mid mid'            # the alarm window's "Выключить"
    [about_ok]='Fabout Button1 mid mid'            # the about window's "OK"
)
# The point of CONTROL in its window's client area at scale $2 (1 unless
# given), "x y".
control_at() {
    local window name x y
    read -r window name x y <<<"${CONTROLS[$1]:-}"
    [ -n "$name" ] || fail "no control called $1"
    [ -s "${CONTROL_PLACES:-}" ] || fail "no places of the controls at CONTROL_PLACES"
    awk -v window="$window" -v name="$name" -v x="$x" -v y="$y" -v scale="${2:-1}" '
        $1 == window && $2 == name {
            print scale * ($3 + (x == "mid" ? int($5 / 2) : x)), scale * ($4 + (y == "mid" ? int($6 / 2) : y))
            found = 1
            exit
        }
        END { exit !found }' "$CONTROL_PLACES" || fail "no place of $window's $name in $CONTROL_PLACES"
}
# Moves the pointer to CONTROL in the window $1 at scale $3, then does what
# follows as xdotool's commands.
point_at() {
    local at
    at=$(control_at "$2" "${3:-1}") || exit 1 # control_at has told why
    # shellcheck disable=SC2086
    xdotool mousemove --window "$1" $at "${@:4}"
}
click() { point_at "$1" "$2" "${3:-1}" click 1; }

# The interval mode ("Звонибор") with $2 in the seconds field.
choose_interval() {
    xdotool windowactivate --sync "$1"
    click "$1" interval
    point_at "$1" interval_seconds 1 click --repeat 2 1
    xdotool key ctrl+a type "$2"
}

# The red or green panel at the clock's left end.
panel_is() {
    import -window "$MAIN" -crop 11x30+4+5 "$WORK/panel.png"
    [ "$(convert "$WORK/panel.png" -alpha off txt:- | grep -c -i "$1")" -gt 165 ]
}
armed() { panel_is '#008000'; }
disarmed() { panel_is '#FF0000'; }
# The clock strip as drawn.
face() { import -window "$MAIN" -crop 200x40+0+0 rgb:- | md5sum; }
# A window that goes while it is searched makes xdotool complain.
message_window() { xdotool search --onlyvisible --name '^Будильник$' 2>/dev/null | head -n1; }
no_message_window() { [ -z "$(message_window)" ]; }
message_window_shown() { [ -n "$(message_window)" ]; }
# The alarm window once it shows, within $1 s (15 unless given), else nothing.
next_message_window() { window_titled_within "${1:-15}" '^Будильник$'; }
since_armed() { awk -v a="$ARMED" -v t="$1" 'BEGIN { printf "%.2f", t - a }'; }

# Writes the time when the alarm window shows to $1, waiting up to $2 s;
# fails if it does not. Run in the background, it notes the time whatever
# the test does meanwhile.
note_alarm_window() {
    wait_up_to "$2" message_window_shown || return 1
    now >"$1"
}
# How far from its due time an alarm armed at $1 for $2 s came at $3 (now
# unless given), in seconds: negative when early.
alarm_off_time() { awk -v a="$1" -v i="$2" -v t="${3:-$(now)}" 'BEGIN { printf "%.2f", t - a - i }'; }
# Whether an alarm $1 s off its time came on time: at most $2 s early and $3
# s late (1.2 each unless given), the clock's tick (450 ms) and the drawing
# of the window or the start of the sound.
on_time() { awk -v d="$1" -v early="${2:-1.2}" -v late="${3:-1.2}" 'BEGIN { exit !(d >= -early && d <= late) }'; }

# Arms the alarm of the program started in the interval mode, 2 s, with the
# sound $1 (default "Alarm 7"); returns once its window is shown. ARMED is
# when it was armed, FIRED when the clock face last changed before the window
# showed: the tick that fires the alarm draws its second, then rings and
# shows the window.
arm_interval() {
    choose_interval "$MAIN" 2
    click "$MAIN" sound
    xdotool key ctrl+a type "${1:-Alarm 7}"
    click "$MAIN" arm
    ARMED=$(now)
    wait_for armed || fail "not armed"
    local before shot at shown=''
    before=$(face)
    FIRED=''
    for _ in $(seq 400); do
        at=$(now)
        shot=$(face)
        [ "$shot" = "$before" ] || FIRED=$at before=$shot
        [ -z "$(message_window)" ] || { shown=$(now) && break; }
    done
    [ -n "$shown" ] || fail "no message window"
    # The firing tick may come between the last shot and the look for the
    # window: its second is then drawn on a face that the last shot saw
    # unchanged, and it fired as the window showed.
    [ "$(face)" = "$before" ] || FIRED=$shown
    [ -n "$FIRED" ] || fail "the clock stood still until the alarm fired"
    on_time "$(alarm_off_time "$ARMED" 2 "$shown")" 1.1 1.5 \
        || fail "message window $(since_armed "$shown") s after arming, not 2"
}
# The program ($1, default $BIN, as the user $3 if given) started and armed
# with the sound $2.
start_and_arm() {
    start_program "${1:-$BIN}" "${3:-}"
    arm_interval "${2:-}"
}
switch_off() {
    xdotool windowactivate --sync "$(message_window)"
    xdotool key Return
    OFF=$(now)
    wait_for no_message_window || fail "Выключить did not close the message window"
    wait_for disarmed || fail "not disarmed by Выключить"
}
# Once the last of the RINGS rings has played a second, "Выключить", which
# closes the alarm window within a second.
switch_off_after_rings() {
    local closed
    sleep_until "$(after "$FIRED" $((2 * RINGS - 1)))"
    switch_off
    closed=$(ms_since "$OFF" "$(now)")
    [ "$closed" -le 1000 ] || miss "Выключить took $closed ms to close the alarm window"
}

# Whether a window is shown, or not; whether the window manager holds it
# minimised.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
hidden() { ! viewable "$1"; }
iconic() { xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'; }
# Whether the window manager's state of window $1 holds $2 (_NET_WM_STATE_...).
state_has() { xprop -id "$1" _NET_WM_STATE | grep -q "$2"; }
# A window's client area on the screen, as "x y width height".
client_area() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}
# A window's place and size as xdotool tells them, "x y width height";
# fails for a window that is gone.
window_geometry() {
    xdotool getwindowgeometry --shell "$1" 2>/dev/null \
        | awk -F= '{ v[$1] = $2 } END { if (!("WIDTH" in v)) exit 1; print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}
# The first window titled so (a pattern) once it shows, within $1 s, else
# nothing.
window_titled_within() {
    timeout "$1" xdotool search --sync --onlyvisible --name "$2" 2>/dev/null | head -n1 || true
}
# The shown windows titled so (a pattern), but for the main window, one a line.
shown_titled() { xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$MAIN" || true; }
any_titled() { [ -n "$(shown_titled "$1")" ]; }
count_titled() { shown_titled "$1" | grep -c . || true; }
active_window() { printf '%d\n' "$(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*')"; }
# Whether window $1 is stacked above window $2 (or $2 is not mapped).
stacked_above() {
    xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r w; do printf '%d\n' "$w"; done \
        | awk -v a="$1" -v b="$2" '$1 == a { ia = NR } $1 == b { ib = NR } END { exit !(ia > ib) }'
}
# The program's tool tip when one shows, as "x y": its one window wider than
# high and lower than 40.
tool_tip() {
    local w x y width height
    for w in $(xdotool search --onlyvisible --classname zvonibor 2>/dev/null); do
        read -r x y width height <<<"$(window_geometry "$w")"
        [ -n "$height" ] && [ "$height" -lt 40 ] && [ "$width" -gt 40 ] && { echo "$x $y"; return 0; }
    done
    return 1
}

# Hidden into the tray: neither shown nor minimised the ordinary way.
in_tray() { ! viewable "$MAIN" && ! iconic "$MAIN"; }
# Qt may give the main window a new native window as it shows it again: it is
# looked up by its title, into MAIN, which keeps the last one found.
main_shown() {
    local shown
    shown=$(xdotool search --onlyvisible --name '^Звонибор$' 2>/dev/null | head -n1) && [ -n "$shown" ] && MAIN=$shown
}
view_size() { window_geometry "$MAIN" | cut -d' ' -f3-; }
full_view() { [ "$(view_size)" = "200 290" ]; }
compact_view() { [ "$(view_size)" = "130 40" ]; }
# Minimising the main window minimises it the ordinary way, where no tray
# shows the icon ($1 tells when), and it comes back.
minimise_ordinary() {
    xdotool windowminimize "$MAIN"
    wait_for iconic "$MAIN" || fail "$1: minimising was not the ordinary one"
    wmctrl -i -a "$MAIN"
    wait_for viewable "$MAIN" || fail "$1: the minimised window did not come back"
}

question() { xdotool search --onlyvisible --name '^Подтверждение$' | head -n1; }
no_question() { [ -z "$(question)" ]; }
answer_no() {
    xdotool windowactivate --sync "$(question)"
    xdotool key Tab space
    wait_for no_question || fail "No did not close the question"
}

# The program's icon in the X11 tray, as "window x y size".
# Waits for the icon to dock, else fails; sets icon_x, icon_y and icon_size.
find_tray_icon() {
    wait_for tray_icon >/dev/null || fail "no icon in the notification area"
    read -r _ icon_x icon_y icon_size <<<"$(tray_icon)"
}

tray_icon() {
    local w x y width
    for w in $(xdotool search --classname zvonibor); do
        [ "$w" = "$MAIN" ] && continue
        read -r x y width _ <<<"$(window_geometry "$w")"
        [ -n "$width" ] && [ "$width" -le 32 ] && viewable "$w" && { echo "$w $x $y $width"; return 0; }
    done
    return 1
}

# The tray menu when it is open, as "window x y": the one window that the
# window manager does not frame and that is taller than a tool tip, the
# program's own in an X11 tray, the panel's when a panel shows it.
tray_menu() {
    local w x y height
    for w in $(xdotool search --onlyvisible --name ''); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        read -r x y _ height <<<"$(window_geometry "$w")"
        [ -n "$height" ] && [ "$height" -gt 100 ] && { echo "$w $x $y"; return 0; }
    done
    return 1
}
no_tray_menu() { ! tray_menu >/dev/null; }
# Chooses LABEL in the X11 tray's menu, opened by a right click on the icon,
# with the keys: Down to each item, Return.
tray_command() {
    local x y keys=() item
    read -r x y <<<"$(icon_centre)"
    xdotool mousemove "$x" "$y" click 3
    wait_for tray_menu >/dev/null || fail "a right click on the icon opened no menu"
    for item in "${MENU_ITEMS[@]}"; do
        [ "$item" = - ] && continue
        keys+=(Down)
        [ "$item" = "$1" ] && { xdotool key "${keys[@]}" Return; return 0; }
    done
    fail "no item $1 in the tray menu"
}

# The about window and the help viewer's once they show, else nothing;
# closing the one, ending the other.
about_window() { window_titled_within 10 '^Звонибор - О программе$'; }
help_window() { window_titled_within 20 'Звонибор: справка'; }
close_about() {
    xdotool windowactivate --sync "$1"
    xdotool key Return
    wait_for hidden "$1" || fail "the about window did not close"
}
end_help() { kill "$(xdotool getwindowpid "$1")"; }

# Each command of the tray menu, chosen by "$1 LABEL": Настройка shows the
# hidden window in the full view, Открыть shows it, О программе the about
# window (closed again), Справка the help in a viewer (ended again), Выход
# asks, and No keeps the program running.
menu_commands_run() {
    local choose=$1 about viewer
    compact_view || { click "$MAIN" view && wait_for compact_view; } || fail "the compact view did not come: $(view_size)"
    xdotool windowminimize "$MAIN"
    wait_for in_tray || fail "minimising did not hide the window into the tray"
    $choose Настройка
    wait_for main_shown || fail "Настройка did not show the window"
    wait_for full_view || fail "Настройка did not bring the full view: $(view_size)"
    xdotool windowminimize "$MAIN"
    wait_for in_tray || fail "minimising did not hide the window into the tray"
    $choose Открыть
    wait_for main_shown || fail "Открыть did not show the window"
    $choose "О программе"
    about=$(about_window)
    [ -n "$about" ] || fail "О программе did not show the about window"
    close_about "$about"
    $choose Справка
    viewer=$(help_window)
    [ -n "$viewer" ] || fail "Справка did not open the help in a viewer"
    end_help "$viewer"
    $choose Выход
    wait_for question >/dev/null || fail "Выход did not ask"
    answer_no
    kill -0 "$APP" || fail "No ended the program"
}

# Asks to quit by "$@" (by default closing the main window the way its close
# button does), answers Yes, and checks that the program ends with code 0.
quit_with_yes() {
    if [ $# -gt 0 ]; then "$@"; else wmctrl -i -c "$MAIN"; fi
    wait_for question >/dev/null || fail "closing did not ask"
    answer_yes
}
# Yes to the question asked: the program ends with code 0.
answer_yes() {
    xdotool windowactivate --sync "$(question)"
    xdotool key Return
    timeout 10 tail --pid="$APP" -f /dev/null \
        || fail "Yes did not end the program; its threads (state, wait): $(ps -L -o stat=,wchan= -p "$APP" |
            awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $1, $2 }')"
    local code=0
    wait "$APP" || code=$?
    forget "$APP"
    [ "$code" = 0 ] || fail "exit code $code"
}
quit_within_a_second() {
    local asked took
    asked=$(now)
    quit_with_yes
    took=$(ms_since "$asked" "$(now)")
    echo "ended $took ms after its window was closed"
    [ "$took" -le 1000 ] || miss "Да took $took ms to end the program"
}
