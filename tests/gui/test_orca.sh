#!/usr/bin/env bash
# The program as a blind user hears it with Orca, Debian's screen reader,
# speaking through speech-dispatcher and espeak-ng into a null sink; what it
# says is read from its debug log. Orca's desktop layout: Insert is the Orca
# key, KP_7/8/9 read lines, KP_4/5/6 items, Insert+KP_5 the reviewed item's
# object in full, KP_Divide clicks the reviewed item, KP_Enter says where the
# focus is. Each step tells its own fault and the run goes on; where flat
# review can't arm the alarm, a mouse click does, so that the fired alarm is
# still heard.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop
start_accessibility_bus
start_sound_server
MISSED=0

# Orca in C.UTF-8 speaks its own words in English: "radio button", "checked".
export LC_ALL=C.UTF-8
unset LANGUAGE
# Orca's and speech-dispatcher's settings are looked up in these.
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache

# Started here, so that no client spawns one of its own.
start_speech_dispatcher() {
    local socket=$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock
    mkdir -p "${socket%/*}"
    setsid speech-dispatcher --run-single --timeout 0 --socket-path "$socket" --log-dir "$WORK" \
        >>"$WORK/speechd.log" 2>&1 3>&- &
    PIDS+=("-$!")
    wait_for test -S "$socket" || fail "speech-dispatcher did not start"
}

# Orca's settings as its setup would leave them: the desktop layout, speech
# by espeak-ng, no braille display, no sounds, no echo of the keys pressed.
orca_settings() {
    mkdir -p "$XDG_DATA_HOME/orca"
    cat >"$XDG_DATA_HOME/orca/user-settings.conf" <<'END'
{
    "general": {
        "firstStart": false,
        "keyboardLayout": 1,
        "orcaModifierKeys": ["Insert", "KP_Insert"],
        "speechServerInfo": ["espeak-ng", "espeak-ng"],
        "enableSpeech": true,
        "enableBraille": false,
        "enableSound": false,
        "enableKeyEcho": false,
        "startingProfile": ["Default", "default"]
    },
    "profiles": {"default": {"profile": ["Default", "default"]}},
    "pronunciations": {},
    "keybindings": {}
}
END
}

# Orca writes its debug log to its terminal, a line at a time, where a file
# would hold the last lines back in its buffer: script gives it one and
# copies it into ORCA_LOG at once. ORCA is Orca's own process.
ORCA_LOG=$WORK/orca.log
start_orca() {
    orca_settings
    script --quiet --flush --return --command "orca --debug-file=/dev/tty" "$ORCA_LOG" \
        </dev/null >/dev/null 2>&1 3>&- &
    local terminal=$!
    PIDS+=("$terminal")
    ORCA=''
    wait_for orca_started "$terminal" || fail "Orca did not start"
    PIDS+=("$ORCA")
    MARK=0
    hear 'Screen reader on' 20 || fail "Orca did not greet: $(said)"
}
# Orca handles a signal only once it runs again, at its next event: the
# main window's coming to the front, or a key that the program passes on.
stop_orca() {
    kill -TERM "$ORCA"
    xdotool windowactivate --sync "$MAIN" key shift
    stop "$ORCA"
}
orca_started() {
    ORCA=$(cat "/proc/$1/task/$1/children" 2>/dev/null) && ORCA=${ORCA%% *} && [ -n "$ORCA" ]
}

# What Orca said since MARK (a line of its log), one utterance a line.
said() {
    tail -n +"$((MARK + 1))" "$ORCA_LOG" | tr -d '\r' |
        sed -n -E "s/^[0-9:.]+ - SPEECH OUTPUT: '(.*)'( voice=[a-z]+)? ?[[{].*$/\1/p"
}
said_in_line() { said | paste -sd'|' | sed 's/|/ | /g'; }
mark() { MARK=$(wc -l <"$ORCA_LOG"); }
# Waits up to $2 seconds (10 by default) for Orca to have said, since MARK,
# something matching the extended regular expression $1 (utterances joined
# by " | ").
hear() { wait_up_to "${2:-10}" said_matching "$1"; }
said_matching() { said_in_line | grep -qE -- "$1"; }

# Presses the keys $1 ("ctrl+a") for the program, and returns once Orca has
# seen all of them go by.
press() {
    local keys
    keys=$(tr '+' '\n' <<<"$1" | wc -l)
    mark
    xdotool key "$1"
    wait_for orca_saw "PROCESS ATSPI_KEY_RELEASED_EVENT" "$keys" || fail "Orca did not see $1"
}
# Gives Orca the command $1 ("Insert+KP_Home"), and returns once Orca has
# carried it out: what it says then is in its log.
orca_key() {
    mark
    xdotool key "$1"
    wait_for orca_saw "CONSUME ATSPI_KEY_PRESSED_EVENT" 1 || fail "Orca did not carry out $1"
}
# Whether Orca's log has a line matching $1 since MARK.
logged() { tail -n +"$((MARK + 1))" "$ORCA_LOG" | grep -aqE -- "$1"; }
orca_saw() {
    [ "$(tail -n +"$((MARK + 1))" "$ORCA_LOG" | grep -ac "^^^^^^ $1")" -ge "$2" ]
}

# Flat review: from the top of the window (Insert+KP_7), then on item by
# item (KP_6) until an item matches $1, or line by line (KP_9) to the end.
# REVIEWED holds what was heard on the way, between " | ". Orca says nothing
# when there is no next item or line.
REVIEWED=''
review_from_top() {
    orca_key Insert+KP_Home
    REVIEWED="$(said_in_line) | "
}
review_to() {
    local item
    for _ in $(seq 80); do
        orca_key KP_Right
        item=$(said_in_line)
        [ -n "$item" ] || return 1
        REVIEWED+="$item | "
        grep -qE -- "$1" <<<"$item" && return 0
    done
    return 1
}
review_lines() {
    local line
    review_from_top
    for _ in $(seq 40); do
        orca_key KP_Page_Up
        line=$(said_in_line)
        [ -n "$line" ] || return 0
        REVIEWED+="$line | "
    done
}

start_speech_dispatcher
start_recording "$WORK/speech.raw"
started=$(now)
start_orca
echo "Orca greeted $(ms_since "$started" "$(now)") ms after its start"
# espeak-ng's voice reached the sink while Orca greeted.
sleep 1
hear_rings 2>/dev/null
[ -n "$ONSETS" ] || fail "no speech came to the sound sink"

# The program starts: its window and the focused mode button are heard.
NAME=start
mark
start_program "$BIN"
hear 'Звонибор frame.*Время.*radio button' \
    || miss "at the start, Orca did not say the window and the mode button Время: $(said_in_line)"

# The arrow keys move between the mode buttons, each heard.
NAME='mode buttons'
press Down
hear 'Звонибор.*radio button' || miss "Down did not say Звонибор: $(said_in_line)"
press Up
hear 'Время.*radio button' || miss "Up did not say Время: $(said_in_line)"
press Down
hear 'Звонибор.*radio button' || miss "Down did not say Звонибор again: $(said_in_line)"

# A time field's number: the interval's seconds field, the third number
# after its mode button in flat review, clicked into, then typed into. The
# click is heard as the focus comes to it, unless Orca takes the focus from
# the mouse button, silently; what is typed, from "where am I" (KP_Enter),
# with the caret at the end.
NAME='time field'
review_from_top
numbers=0
if review_to 'Звонибор'; then
    while ((numbers < 3)) && review_to '^[0-9]+$'; do numbers=$((numbers + 1)); done
fi
if ((numbers == 3)); then
    orca_key KP_Divide
    focus='Changing locusOfFocus from .* to \[text \| Секунды\]\. Notify'
    if ! wait_for logged "$focus"; then
        miss "the click in flat review did not bring the focus to the seconds field"
    elif logged "$focus: False"; then
        echo "Orca took the focus from the mouse button and said nothing of the click"
    else
        hear 'Секунды text\.? \| 0\.?( |$)' 3 || miss "clicked into, the seconds field did not say its number 0: $(said_in_line)"
    fi
else
    miss "flat review found no three fields after Звонибор: $REVIEWED"
    click "$MAIN" interval_seconds
fi
press ctrl+a
press 7
wait_for logged 'object:text-changed:insert for \[text \| Секунды\]' || fail "7 did not reach the seconds field"
orca_key KP_Enter
hear 'Секунды text\.? \| 7\.?( |$)' 3 || miss "typed into, the seconds field did not say its number 7: $(said_in_line)"

# The mode button has the focus again; the window's lines in flat review
# say in words what each control is.
NAME='words in flat review'
press Tab
hear 'Звонибор.*radio button' || miss "Tab did not go back to Звонибор: $(said_in_line)"
review_lines
unsaid=''
for words in {Часы,Минуты,Секунды}': '{увеличить,уменьшить} Прослушать Просмотр; do
    grep -qE -- "(^| )$words( |$)" <<<"$REVIEWED" || unsaid+=" \"$words\""
done
[ -z "$unsaid" ] || miss "flat review did not say$unsaid; it said: $REVIEWED"

# Flat review reads the slider by its value alone ("slider 66 percent"); the
# slider in full says what it sets and its value in words.
NAME=slider
review_from_top
if review_to '(^| )slider( |$)'; then
    orca_key Insert+KP_Begin
    hear '(^| )Задержка( \| | )slider.*Задержка [2-5] сек\.' 3 \
        || miss "the slider in full did not say Задержка and its value in words: $(said_in_line)"
else
    miss "flat review did not reach the slider: $REVIEWED"
fi

# Flat review reaches the clock strip's time and both boxes below it, and
# its click on "Включить звонибор" arms the alarm, heard with its time.
NAME=arming
review_from_top
if review_to 'Поверх всех' && review_to 'Включить звонибор'; then
    grep -qE '[0-9]{2}.[0-9]{2}.[0-9]{2}' <<<"$REVIEWED" || miss "flat review did not read the clock's time: $REVIEWED"
    orca_key KP_Divide
    ARMED=$(now)
    wait_for armed || miss "the click in flat review on Включить звонибор did not arm the alarm"
    hear '(^|[^t] )checked' || miss "arming did not say checked: $(said_in_line)"
    hear 'Будильник на [0-9]+:[0-9]+:[0-9]+' 3 || miss "arming did not say the alarm time: $(said_in_line)"
else
    miss "flat review did not reach Поверх всех and Включить звонибор: $REVIEWED"
    mark
    click "$MAIN" arm
    ARMED=$(now)
    wait_for armed || fail "a click on Включить звонибор did not arm the alarm"
fi

# The alarm goes off 7 s later: its text and Выключить are heard, and
# Return on Выключить switches it off.
NAME='fired alarm'
hear 'Будильник.*Время истекло!!!.*Выключить.*push button' 15 \
    || miss "the fired alarm was not heard with its text and Выключить: $(said_in_line)"
echo "the alarm was heard $(since_armed "$(now)") s after arming"
[ -n "$(message_window)" ] || fail "no alarm window"
# Выключить closes the alarm window as Return goes down; the key's release
# reaches Orca only if the main window is active again by then.
mark
xdotool key Return
wait_for orca_saw "PROCESS ATSPI_KEY_PRESSED_EVENT" 1 || fail "Orca did not see Return"
wait_for no_message_window || fail "Return on Выключить did not close the alarm window"
wait_for disarmed || fail "not disarmed by Выключить"

stop_orca
quit_with_yes
echo "took $(ms_since "$started" "$(now)") ms with Orca"
((MISSED == 0)) || exit 1
echo "ok: Orca said each step"
