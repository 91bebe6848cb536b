#!/usr/bin/env bash
# The arrow keys on every push button of the main window, the alarm window
# and the about window: each moves the focus to the next (Right, Down) or the
# one before (Left, Up) of the button's own parent in tab order, round the
# end, and changes no setting. The focus is read as a screen reader reads it.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_tray
start_accessibility_bus

start_program "$BIN"
find_tray_icon

focused() { "$PYTHON" "$TESTS/gui/focus_reader.py" | sed -n 1p; }
settings() { echo "$("$PYTHON" "$TESTS/gui/focus_reader.py" | sed -n 2p) view $(client_area "$MAIN" | cut -d' ' -f3-)"; }
# A press that ends off a button focuses it without pressing it.
focus_button() { point_at "$1" "$2" 1 mousedown 1 mousemove_relative 0 30 mouseup 1; }

# The window, the button, and where the focus goes from it by Right or Down,
# and by Left or Up. The main window's buttons in the action group have the
# group's controls as neighbours: "Звонок", "Сообщение", the sound list,
# ">>" (Прослушать), the slider, "Ввести", ">>" (Просмотр). The view button
# and the other windows' buttons are alone in their parents.
sound_list='combo box: Alarm 1: Выбрать звук звонка / text: Выбрать звук звонка: '
slider='slider: Задержка: '
declare -a TABLE=(
    "main|view|push button: Скрыть: Скрыть|push button: Скрыть: Скрыть"
    "main|preview|$slider|$sound_list"
    "main|message_entry|push button: Просмотр: Просмотр|$slider"
    "main|message_preview|check box: Звонок: Сигнализировать звонком|push button: Ввести: Ввести текст сообщения"
    "alarm|alarm_off|push button: Выключить: |push button: Выключить: "
    "about|about_ok|push button: OK: |push button: OK: "
)

run_table() {
    local window=$1 row name control forward backward key expected
    for row in "${TABLE[@]}"; do
        IFS='|' read -r name control forward backward <<<"$row"
        [ "$name" = "$window" ] || continue
        for key in Right Down Left Up; do
            focus_button "${!window}" "$control"
            xdotool key "$key"
            case $key in Right | Down) expected=$forward ;; *) expected=$backward ;; esac
            [ "$(focused)" = "$expected" ] \
                || fail "$key on $control: the focus is on \"$(focused)\", not \"$expected\""
            [ "$(settings)" = "$before" ] || fail "$key on $control changed the settings: $(settings)"
            echo "ok: $key on $control: $expected"
        done
    done
}

main=$MAIN
before=$(settings)
echo "settings: $before"
run_table main

# The preview of the message: the alarm window, modal.
click "$main" message_preview
alarm=$(next_message_window 10)
[ -n "$alarm" ] || fail "no alarm window"
run_table alarm
xdotool key Return
focus_on() { [ "$(focused)" = "$1" ]; }
wait_for focus_on "push button: Просмотр: Просмотр" || fail "the focus did not return to >>: $(focused)"

# "О программе" from the tray menu.
tray_command "О программе"
about=$(about_window)
[ -n "$about" ] || fail "no about window"
run_table about
xdotool key Return

quit_with_yes
echo "ok: ended with code 0"
