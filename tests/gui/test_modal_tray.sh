#!/usr/bin/env bash
# The tray menu's commands while a modal window of the program is open: the
# about window (opened from the tray), an error box, the message's preview
# and the question on closing the main window, each with every command
# chosen through a D-Bus panel. Each runs at
# once: "Выход" asks above the modal window (or, with the question open, not
# again), and No leaves that window open and in front; "Открыть" and
# "Настройка" show the main window, which still takes no input and whose
# close by the window manager stays refused; "О программе" opens no second
# about window; "Справка" opens the help. Yes to "Выход" ends the program.
# An alarm that goes off while the about window is open can be switched off
# at once: its window, shown meanwhile, does not wait.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_bus_with_panel "$WORK/host.log"

in_front() { [ "$(active_window)" = "$1" ] && stacked_above "$1" "$MAIN"; }
question_shown() { [ -n "$(question)" ]; }
# No exit question but the modal window itself.
no_other_question() { [ "$(shown_titled '^Подтверждение$' | grep -vx "$MODAL" | grep -c .)" = 0 ]; }
# No to the exit question.
say_no() {
    local box
    box=$(question)
    xdotool windowactivate --sync "$box" key Tab space
    wait_for hidden "$box" || miss "No did not close the question"
    kill -0 "$APP" || fail "$NAME: No ended the program"
}

# ---- The modal windows: each opener sets MODAL.

# The about window from the tray, the main window on screen in its compact
# view: it waits for the about window.
open_about() {
    xdotool windowactivate --sync "$MAIN"
    full_view && click "$MAIN" view
    wait_for compact_view || fail "the compact view did not come: $(view_size)"
    panel click "О программе"
    MODAL=$(about_window)
}
# The sound's preview of a file that is not there.
open_error() {
    xdotool windowactivate --sync "$MAIN"
    click "$MAIN" sound
    xdotool key ctrl+a type "Нет такого"
    click "$MAIN" preview
    MODAL=$(window_titled_within 10 '^Ошибка$')
}
# The alarm window as the message's preview shows it.
open_preview() {
    xdotool windowactivate --sync "$MAIN"
    click "$MAIN" message_preview
    MODAL=$(next_message_window 10)
}
# The exit question, asked by the window manager's close of the main window.
open_question() {
    wmctrl -i -c "$MAIN"
    wait_for question_shown || fail "closing the main window did not ask"
    MODAL=$(question)
}
# Enter: the about window's OK, the box's OK, the alarm window's "Выключить".
close_window() {
    xdotool windowactivate --sync "$1" key Return
    wait_for hidden "$1" || miss "Enter did not close $(xdotool getwindowname "$1")"
}
close_modal() { if [ "$ROW" = question ]; then say_no; else close_window "$MODAL"; fi; }

# ---- The commands: each checks what it did, with MODAL open, and tells it
# in SEEN.

# A click on the main window's view button changes nothing, its close by the
# window manager is refused, and the modal window stays in front.
still_waiting() {
    local before view=view
    before=$(view_size)
    compact_view && view=view_compact
    click "$MAIN" "$view"
    program_answered "$MODAL"
    [ "$(view_size)" = "$before" ] || miss "a click on the waiting main window changed its view to $(view_size)"
    wait_for in_front "$MODAL" || miss "a click on the main window put it in front of the modal window"
    wmctrl -i -c "$MAIN"
    program_answered "$MODAL"
    no_other_question || { miss "the window manager's close of the waiting main window asked" && say_no; }
    viewable "$MAIN" || miss "the window manager closed the waiting main window"
    viewable "$MODAL" || miss "the modal window went"
}

# Asks at once, above the modal window; No leaves it as it was. The exit
# question itself is not asked again.
exit_command() {
    local asked took box
    asked=$(now)
    panel click "Выход"
    if [ "$ROW" = question ]; then
        panel_answered || miss "the program did not answer the panel"
        program_answered "$MODAL"
        no_other_question || miss "Выход asked again"
        viewable "$MAIN" || miss "the main window went"
        wait_for in_front "$MODAL" || miss "the question is not in front"
        SEEN="not asked again"
        return
    fi
    if ! wait_for question_shown; then
        miss "Выход did not ask"
        return
    fi
    took=$(ms_since "$asked" "$(now)")
    ((took <= 1500)) || miss "Выход asked after $took ms"
    box=$(question)
    wait_for in_front "$box" || miss "the question is not in front"
    stacked_above "$box" "$MODAL" || miss "the question is below the modal window"
    say_no
    viewable "$MODAL" || miss "No closed the modal window"
    wait_for in_front "$MODAL" || miss "after No the modal window is not in front"
    SEEN="asked in $took ms, No leaves the modal window in front"
}
open_command() {
    local was
    was=$(view_size)
    panel click "Открыть"
    wait_for viewable "$MAIN" || { miss "the main window is not shown" && return; }
    [ "$(view_size)" = "$was" ] || miss "the view changed from $was to $(view_size)"
    wait_for in_front "$MODAL" || miss "the shown main window is in front of the modal window"
    still_waiting
    SEEN="the main window shown, waiting"
}
settings_command() {
    panel click "Настройка"
    wait_for viewable "$MAIN" || { miss "the main window is not shown" && return; }
    wait_for full_view || miss "not the full view: $(view_size)"
    wait_for in_front "$MODAL" || miss "the shown main window is in front of the modal window"
    still_waiting
    SEEN="the main window shown in the full view, waiting"
}
# A second about window is refused with the error box; the first one, or a
# new one above another modal window, stays until closed.
about_command() {
    local box about
    panel click "О программе"
    if [ "$ROW" = about ]; then
        wait_for any_titled '^Звонибор$' || true
        box=$(shown_titled '^Звонибор$' | head -n1)
        [ -n "$box" ] || { miss "no error box for the second about window" && return; }
        [ "$(count_titled '^Звонибор - О программе$')" = 1 ] || miss "$(count_titled '^Звонибор - О программе$') about windows"
        close_window "$box"
    else
        about=$(about_window)
        [ -n "$about" ] || { miss "no about window" && return; }
        wait_for in_front "$about" || miss "the about window is not in front"
        stacked_above "$about" "$MODAL" || miss "the about window is below the modal window"
        close_window "$about"
    fi
    viewable "$MODAL" || miss "the modal window went"
    wait_for in_front "$MODAL" || miss "the modal window is not in front again"
    SEEN="one about window"
}
help_command() {
    local viewer
    panel click "Справка"
    viewer=$(help_window)
    [ -n "$viewer" ] || { miss "no help viewer" && return; }
    end_help "$viewer"
    wait_for hidden "$viewer" || miss "the help viewer stayed"
    viewable "$MODAL" || miss "the modal window went"
    SEEN="the help viewer opened"
}

shown_to_host() { grep -q '^shown ' "$WORK/host.log" 2>/dev/null; }
declare -A SHOWN=([about]="about window" [error]="error box" [preview]="message preview"
    [question]="exit question")
FAULTS=0
for ROW in about error preview question; do
    start_program "$BIN"
    wait_for shown_to_host || fail "the panel did not get the icon"
    for command in exit open settings about help; do
        NAME="${SHOWN[$ROW]}, $command" MISSED=0 SEEN=''
        "open_$ROW"
        [ -n "$MODAL" ] || fail "$NAME: it did not open"
        "${command}_command"
        viewable "$MODAL" && close_modal
        no_other_question || fail "$NAME: a question stayed open"
        if ((MISSED)); then FAULTS=1; else echo "ok: $NAME: $SEEN"; fi
    done
    # Yes ends the program from under the modal window.
    NAME="${SHOWN[$ROW]}, exit with yes"
    "open_$ROW"
    panel click "Выход"
    if wait_for question_shown; then
        answer_yes
        echo "ok: $NAME: ended with code 0"
    else
        echo "FAIL: $NAME: Выход did not ask" >&2
        FAULTS=1
        stop "$APP"
    fi
    : >"$WORK/host.log"
done
((FAULTS == 0)) || fail "see above"

start_program "$BIN"
choose_interval "$MAIN" 3
click "$MAIN" arm
wait_for armed || fail "not armed"
panel click "О программе"
about=$(about_window)
[ -n "$about" ] || fail "no about window"
[ -n "$(next_message_window 10)" ] || fail "the alarm did not go off"
click "$(message_window)" alarm_off
wait_for no_message_window || fail "Выключить did nothing while the about window is open"
wait_for disarmed || fail "not disarmed by Выключить"
viewable "$about" || fail "the about window went"
close_about "$about"
quit_with_yes
echo "ok: an alarm that goes off under the about window is switched off at once"
