#!/usr/bin/python3
"""Changes the main window's controls through raw AT-SPI calls, as any client
on the accessibility bus may.

  accessible_changes.py armed READY GO
      finds the controls, creates READY and waits for GO, made once an alarm
      is armed; then sends a table of calls to the controls that arming
      disabled, and edits whose positions or lengths lie outside the text or
      beyond what the control holds: each must be refused at once with its
      error, and leave every control as it was.
  accessible_changes.py disarmed
      sends well-formed edits, a value and an action to the controls enabled
      again: each must be answered and take effect as before.

Each call waits up to CALL_TIMEOUT for its answer, so that the table runs to
its end on a program that stalls; every failure is reported at the end."""
import os
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

from accessible_tree import accessibility_bus, action_index, descendants, fail, the, wait_for

PROPERTIES = 'org.freedesktop.DBus.Properties'
EDITABLE = 'org.a11y.atspi.EditableText'
ACTION = 'org.a11y.atspi.Action'
DENIED = 'org.freedesktop.DBus.Error.AccessDenied'
INVALID = 'org.freedesktop.DBus.Error.InvalidArgs'
# An answer takes longer only when the program stalls.
BOUND = 2.0
CALL_TIMEOUT = 20
HUGE = 2 ** 28

failures = []


def comes(condition, timeout):
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            return False
        time.sleep(0.05)
    return True


class Controls:
    """The main window's controls that arming disables, found by role and name."""

    def __init__(self):
        desktop = pyatspi.Registry.getDesktop(0)
        self.app = wait_for(lambda: next((a for a in desktop if a is not None and a.name == 'zvonibor'), None),
                            'the program is not on the accessibility bus', 20)
        self.pid = self.app.get_process_id()
        window = the(self.app, pyatspi.ROLE_FRAME, 'Звонибор')
        self.sounds = the(window, pyatspi.ROLE_COMBO_BOX, None)
        self.sound = the(self.sounds, pyatspi.ROLE_TEXT, None)
        self.seconds = the(the(window, pyatspi.ROLE_PANEL, 'Звонибор'), pyatspi.ROLE_SPIN_BUTTON, 'Секунды')
        self.seconds_editor = the(self.seconds, pyatspi.ROLE_TEXT, None)
        self.delay = the(window, pyatspi.ROLE_SLIDER, 'Задержка')
        buttons = [b for b in descendants(window) if b.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        self.listen = next(b for b in buttons if b.description == 'Прослушать')
        self.enter_message = the(window, pyatspi.ROLE_PUSH_BUTTON, 'Ввести')
        self.ring_box = the(window, pyatspi.ROLE_CHECK_BOX, 'Звонок')
        self.time_of_day = the(window, pyatspi.ROLE_RADIO_BUTTON, 'Время')

    def state(self):
        """What a change would show: the sound, the interval's seconds (value
        and text), the delay, the ring box and the mode."""
        return (self.sound.queryText().getText(0, -1), self.seconds.queryValue().currentValue,
                self.seconds_editor.queryText().getText(0, -1), self.delay.queryValue().currentValue,
                self.ring_box.getState().contains(pyatspi.STATE_CHECKED),
                self.time_of_day.getState().contains(pyatspi.STATE_CHECKED))

    def alive(self):
        try:
            os.kill(self.pid, 0)
            return True
        except ProcessLookupError:
            return False


def send(bus, acc, interface, member, arguments):
    """The program's answer to the call, arguments given as GVariant text:
    ('reply', values), ('error', name) or ('none', why), and the seconds it
    took."""
    message = Gio.DBusMessage.new_method_call(acc.app.bus_name, acc.path, interface, member)
    message.set_body(GLib.Variant.parse(None, arguments, None, None))
    started = time.monotonic()
    try:
        answer, _ = bus.send_message_with_reply_sync(message, Gio.DBusSendMessageFlags.NONE,
                                                     CALL_TIMEOUT * 1000, None)
    except GLib.Error as error:
        return ('none', error.message), time.monotonic() - started
    took = time.monotonic() - started
    # The bus itself answers for a program that ended without answering.
    if answer.get_sender() != acc.app.bus_name:
        return ('none', answer.get_error_name()), took
    if answer.get_message_type() == Gio.DBusMessageType.ERROR:
        return ('error', answer.get_error_name()), took
    body = answer.get_body()
    return ('reply', body.unpack() if body else ()), took


def set_value(value):
    return PROPERTIES, 'Set', "('org.a11y.atspi.Value', 'CurrentValue', <%r>)" % value


def refusals(c):
    """Each call while armed, on its control, and the error it must get."""
    do_action = lambda acc, name: (acc, ACTION, 'DoAction', '(%d,)' % action_index(acc, name))
    return [
        # Well-formed edits of the disabled sound field.
        ((c.sound, EDITABLE, 'SetTextContents', "('',)"), DENIED),
        ((c.sound, EDITABLE, 'InsertText', "(0, 'x', 1)"), DENIED),
        ((c.sound, EDITABLE, 'DeleteText', '(0, 1)'), DENIED),
        ((c.sound, EDITABLE, 'CutText', '(0, 1)'), DENIED),
        ((c.sound, EDITABLE, 'PasteText', '(0,)'), DENIED),
        # Positions and lengths outside the text of 7 characters, or beyond
        # the seconds field's 2 digits.
        ((c.sound, EDITABLE, 'InsertText', "(0, 'x', %d)" % HUGE), INVALID),
        ((c.sound, EDITABLE, 'PasteText', '(%d,)' % HUGE), INVALID),
        ((c.sound, EDITABLE, 'InsertText', "(%d, 'x', 1)" % HUGE), INVALID),
        ((c.sound, EDITABLE, 'InsertText', "(8, 'x', 1)"), INVALID),
        ((c.sound, EDITABLE, 'InsertText', "(-1, 'x', 1)"), INVALID),
        ((c.sound, EDITABLE, 'InsertText', "(0, 'x', -1)"), INVALID),
        ((c.sound, EDITABLE, 'InsertText', "(0, 'x', 2)"), INVALID),
        ((c.sound, EDITABLE, 'PasteText', '(-1,)'), INVALID),
        ((c.sound, EDITABLE, 'DeleteText', '(0, %d)' % HUGE), INVALID),
        ((c.sound, EDITABLE, 'DeleteText', '(-2, 1)'), INVALID),
        ((c.sound, EDITABLE, 'CutText', '(3, 1)'), INVALID),
        ((c.sound, EDITABLE, 'CopyText', '(0, %d)' % HUGE), INVALID),
        ((c.seconds_editor, EDITABLE, 'SetTextContents', "('123',)"), INVALID),
        ((c.seconds_editor, EDITABLE, 'InsertText', "(0, '12', 2)"), INVALID),
        # The disabled seconds field, its editor, the slider, buttons, a
        # check box, a radio button and the sound list.
        ((c.seconds_editor, EDITABLE, 'SetTextContents', "('5',)"), DENIED),
        ((c.seconds,) + set_value(5.0), DENIED),
        ((c.delay,) + set_value(4.0), DENIED),
        (do_action(c.listen, 'Press'), DENIED),
        (do_action(c.enter_message, 'Press'), DENIED),
        (do_action(c.ring_box, 'Toggle'), DENIED),
        (do_action(c.time_of_day, 'Toggle'), DENIED),
        (do_action(c.sounds, 'Press'), DENIED),
    ]


def describe(call):
    acc, interface, member, arguments = call
    return '%s.%s%s on "%s"' % (interface.rsplit('.', 1)[-1], member, arguments, acc.name)


def check_call(c, bus, call, expected, keeps):
    """Sends the call and records what went wrong with its answer, its time
    and, if it keeps the controls as they were, what it changed."""
    before = c.state() if keeps else None
    answer, took = send(bus, *call)
    what = describe(call)
    if took > BOUND:
        failures.append('%s took %.1f s' % (what, took))
    if answer != expected:
        failures.append('%s answered %s, not %s' % (what, answer, expected))
    if not c.alive():
        fail('%s ended the program' % what)
    if keeps and answer[0] != 'none' and c.state() != before:
        failures.append('%s changed %s into %s' % (what, before, c.state()))


def armed(ready, go):
    c = Controls()
    bus = accessibility_bus()
    calls = refusals(c)
    open(ready, 'w').close()
    wait_for(lambda: os.path.exists(go), 'no alarm armed', 30)
    wait_for(lambda: not c.sound.getState().contains(pyatspi.STATE_ENABLED),
               'the sound field stays enabled while armed')
    if c.state()[0] != 'Alarm 1':
        fail('the sound field reads %s' % c.state()[0])
    for call, error in calls:
        check_call(c, bus, call, ('error', error), True)
    if c.state()[0] != 'Alarm 1':
        failures.append('the sound field reads %s after the calls' % c.state()[0])
    if not failures:
        print('ok: %d calls while armed, each refused within %.0f s, nothing changed' % (len(calls), BOUND))


def disarmed():
    c = Controls()
    bus = accessibility_bus()
    wait_for(lambda: c.sound.getState().contains(pyatspi.STATE_ENABLED),
               'the sound field stays disabled after disarming')
    toggle = '(%d,)' % action_index(c.ring_box, 'Toggle')
    # Each call, what it answers, and what it leaves: the sound field's text,
    # the seconds' value and the ring box's tick.
    edits = (
        ((c.sound, EDITABLE, 'SetTextContents', "('Alarm 2',)"), (True,), 'Alarm 2'),
        ((c.sound, EDITABLE, 'InsertText', "(5, 'xy', 1)"), (True,), 'Alarmx 2'),
        ((c.sound, EDITABLE, 'DeleteText', '(5, 6)'), (True,), 'Alarm 2'),
        ((c.sound, EDITABLE, 'CutText', '(0, 6)'), (True,), '2'),
        ((c.sound, EDITABLE, 'PasteText', '(0,)'), (True,), 'Alarm 2'),
        ((c.sound, EDITABLE, 'CopyText', '(0, 7)'), (True,), 'Alarm 2'),
        ((c.seconds_editor, EDITABLE, 'SetTextContents', "('12',)"), (True,), '12'),
        ((c.seconds,) + set_value(5.0), (), 5),
        ((c.ring_box, ACTION, 'DoAction', toggle), (True,), False),
        ((c.ring_box, ACTION, 'DoAction', toggle), (True,), True),
    )
    shown = {c.sound: lambda: c.sound.queryText().getText(0, -1),
             c.seconds_editor: lambda: c.seconds_editor.queryText().getText(0, -1),
             c.seconds: lambda: c.seconds.queryValue().currentValue,
             c.ring_box: lambda: c.ring_box.getState().contains(pyatspi.STATE_CHECKED)}
    for call, reply, effect in edits:
        check_call(c, bus, call, ('reply', reply), False)
        read = shown[call[0]]
        if not comes(lambda: read() == effect, 2):
            failures.append('%s left %r, not %r' % (describe(call), read(), effect))
    if not failures:
        print('ok: %d well-formed changes of enabled controls answered and made' % len(edits))


def main():
    if sys.argv[1] == 'armed':
        armed(sys.argv[2], sys.argv[3])
    else:
        disarmed()
    for failure in failures:
        print('FAIL: ' + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


main()
