#!/usr/bin/python3
"""A screen reader's calls on the main window while a modal window of the
program is open, as any client on the accessibility bus may make them.

  accessible_modal.py MAIN
      MAIN: the main window's X11 id, which the window manager closes to
      ask the exit question. Opens each modal window in turn: the message's
      preview, its entry box, the about window (through the panel's menu),
      the exit question and an error box (the preview of a sound that is
      not there). Meanwhile the arm box, the view button and the time of
      day's hours field read as neither sensitive nor enabled, and clients
      were told so; each of their actions and edits is refused with
      AccessDenied (a copy of the text works), and nothing they show
      changes. The modal window's own button closes it over the bus; then
      the controls read and were told as sensitive again and work again.
      Last, an alarm goes off under the about window: its window, shown
      meanwhile, is switched off over the bus, and the settings that this
      enables stay insensitive to clients until the about window closes.

Every failure is reported at the end."""
import os
import re
import subprocess
import sys
import time

import pyatspi

from accessible_tree import (ATSPI, PROPERTIES, accessibility_bus, act, action_index, call, descendants, fail, poll,
                             the, wait_for)

HERE = os.path.dirname(os.path.abspath(__file__))
ACTION = ATSPI + 'Action'
EDITABLE = ATSPI + 'EditableText'
DENIED = ('error', 'org.freedesktop.DBus.Error.AccessDenied')
DONE = ('reply', (True,))
TAKING_INPUT = {pyatspi.STATE_SENSITIVE, pyatspi.STATE_ENABLED}
ALARM_HINT = re.compile(r'^Будильник на \d{1,2}:\d{1,2}:\d{1,2}$')
# How long a change or an event may take to come.
SOON = 3
# Hours of the time of day far from now: arming them sets no alarm that
# goes off during the test.
FAR_HOURS = tuple('%d' % ((time.localtime().tm_hour + d) % 24) for d in (11, 13))

failures = []


def miss(kind, message):
    failures.append('%s: %s' % (kind, message))


def missed(kind):
    return any(f.startswith(kind + ':') for f in failures)


def states(bus, acc):
    """Of the states the checks look at, those the program answers to
    GetState."""
    kind, answer = call(bus, acc, ATSPI + 'Accessible', 'GetState')
    if kind != 'reply':
        fail('GetState of "%s": %s' % (acc.name, answer))
    low, high = answer[0]
    bits = low | high << 32
    return {state for state in TAKING_INPUT | {pyatspi.STATE_CHECKED} if bits >> int(state) & 1}


def named(root, name, but=None):
    """The first object so named below root but of the role but, whatever
    kind of container it is."""
    return next((a for a in descendants(root) if a.name == name and a.getRole() != but), None) or fail(
        'no "%s" in "%s"' % (name, root.name))


def mode_row(window, mode):
    """The container of a mode's fields."""
    return named(window, mode, but=pyatspi.ROLE_RADIO_BUTTON)


def open_about():
    subprocess.run(['/usr/bin/python3', os.path.join(HERE, 'sni_panel.py'), 'click', 'О программе'],
                   check=True, timeout=10)


class Program:
    def __init__(self, main_id):
        self.main_id = main_id
        desktop = pyatspi.Registry.getDesktop(0)
        self.app = wait_for(lambda: next((a for a in desktop if a is not None and a.name == 'zvonibor'), None),
                            'the program is not on the accessibility bus', 20)
        self.bus = accessibility_bus()
        w = self.window = the(self.app, pyatspi.ROLE_FRAME, 'Звонибор')
        self.arm_box = the(w, pyatspi.ROLE_CHECK_BOX, 'Включить звонибор')
        self.indicator = named(w, 'Индикатор будильника')
        buttons = [b for b in descendants(w) if b.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        described = lambda hint: next((b for b in buttons if hint in (b.name, b.description)), None) or fail(
            'no button "%s"' % hint)
        self.view = described('Скрыть')
        self.listen = described('Прослушать')
        self.show_message = described('Просмотр')
        self.enter_message = described('Ввести')
        self.hours = the(mode_row(w, 'Время'), pyatspi.ROLE_SPIN_BUTTON, 'Часы')
        self.hours_editor = the(self.hours, pyatspi.ROLE_TEXT, 'Часы')
        self.sound = the(the(w, pyatspi.ROLE_COMBO_BOX, None), pyatspi.ROLE_TEXT, None)
        # What a refused call must leave, and what clients must be told of.
        self.watched = [self.arm_box, self.view, self.hours, self.hours_editor]
        self.events = []
        pyatspi.Registry.registerEventListener(
            lambda e: self.events.append((e.source.path, e.type.minor, e.detail1)),
            'object:state-changed:sensitive', 'object:state-changed:enabled')
        self.set_hours(FAR_HOURS[0])

    def send(self, acc, interface, member, arguments=None):
        return call(self.bus, acc, interface, member, arguments)

    def do(self, acc, action):
        return self.send(acc, ACTION, 'DoAction', '(%d,)' % action_index(acc, action))

    def set_text(self, acc, text):
        return self.send(acc, EDITABLE, 'SetTextContents', "('%s',)" % text)

    def set_hours(self, text):
        """Writes the hours field's text; whether it took it."""
        return self.set_text(self.hours_editor, text) == DONE and poll(
            lambda: self.hours_editor.queryText().getText(0, -1) == text, SOON)

    def shown(self):
        """What the controls show: the arm box's tick, the indicator's alarm,
        the view, the window's size and the hours field's value and text."""
        size = self.send(self.window, ATSPI + 'Component', 'GetExtents', '(uint32 0,)')[1][0][2:]
        return (pyatspi.STATE_CHECKED in states(self.bus, self.arm_box), self.indicator.description,
                (self.view.name, self.view.description), size, self.hours.queryValue().currentValue,
                self.hours_editor.queryText().getText(0, -1))

    def last_told(self, acc, state):
        told = [detail for path, minor, detail in self.events if path == acc.path and minor == state]
        return told[-1] if told else None

    def told_all(self, sensitive):
        """Whether clients were last told of each watched control that it is
        sensitive and enabled, or that it is neither."""
        return all(self.last_told(acc, state) == int(sensitive)
                   for acc in self.watched for state in ('sensitive', 'enabled'))

    def shown_window(self, title, role):
        return next((a for a in self.app if a is not None and a.name == title and a.getRole() == role
                     and a.getState().contains(pyatspi.STATE_SHOWING)), None)


def refusals(p):
    """Each call on the waiting main window, and its answer."""
    calls = [((acc, ACTION, 'DoAction', '(%d,)' % i), DENIED)
             for acc in (p.arm_box, p.view, p.hours) for i in range(acc.queryAction().nActions)]
    editor = p.hours_editor
    return calls + [
        ((p.hours, PROPERTIES, 'Set', "('org.a11y.atspi.Value', 'CurrentValue', <8.0>)"), DENIED),
        ((editor, EDITABLE, 'SetTextContents', "('5',)"), DENIED),
        ((editor, EDITABLE, 'InsertText', "(0, '1', 1)"), DENIED),
        ((editor, EDITABLE, 'DeleteText', '(0, 1)'), DENIED),
        ((editor, EDITABLE, 'CutText', '(0, 1)'), DENIED),
        ((editor, EDITABLE, 'PasteText', '(0,)'), DENIED),
        # A copy changes nothing of the control.
        ((editor, EDITABLE, 'CopyText', '(0, 1)'), DONE),
    ]


def describe(acc, interface, member, arguments):
    return '%s.%s%s on "%s"' % (interface.rsplit('.', 1)[-1], member, arguments, acc.name or acc.description)


def check_waiting(p, kind, button):
    for acc in p.watched:
        if states(p.bus, acc) & TAKING_INPUT:
            miss(kind, '"%s" reads as %s' % (acc.name, sorted(map(str, states(p.bus, acc)))))
    if not poll(lambda: p.told_all(False), SOON):
        miss(kind, 'clients were not told that the waiting controls are insensitive')
    if not TAKING_INPUT <= states(p.bus, button):
        miss(kind, 'its own button "%s" reads as insensitive' % button.name)
    before = p.shown()
    for arguments, expected in refusals(p):
        answer = p.send(*arguments)
        if answer != expected:
            miss(kind, '%s answered %s, not %s' % (describe(*arguments), answer, expected))
    # A press takes effect a moment after its answer.
    time.sleep(0.5)
    if p.shown() != before:
        miss(kind, 'the calls changed %s into %s' % (before, p.shown()))


def check_working(p, kind):
    """The controls take input again: the view switches there and back, the
    hours field takes a text, the arm box arms and disarms."""
    for acc in p.watched:
        if not TAKING_INPUT <= states(p.bus, acc):
            miss(kind, 'afterwards "%s" reads as insensitive' % acc.name)
    if not poll(lambda: p.told_all(True), SOON):
        miss(kind, 'clients were not told that the controls are sensitive again')
    before = p.shown()
    for _ in range(2):
        view = p.shown()[2]
        p.do(p.view, 'Press')
        if not poll(lambda: p.shown()[2] != view, SOON):
            miss(kind, 'afterwards a press on the view button left the view as %s' % (view,))
    if not p.set_hours(FAR_HOURS[1]):
        miss(kind, 'afterwards the hours field did not take "%s"' % FAR_HOURS[1])
    p.set_hours(before[5])
    for armed in (True, False):
        p.do(p.arm_box, 'Toggle')
        if not poll(lambda: bool(ALARM_HINT.match(p.indicator.description)) == armed, SOON):
            miss(kind, 'afterwards a toggle of the arm box left the indicator at "%s"' % p.indicator.description)
    if p.shown() != before:
        miss(kind, 'afterwards the controls show %s, not %s' % (p.shown(), before))


def modal_windows(p):
    """Each modal window: what it is, how it opens, its title and role, and
    the button that closes it."""
    def error_box():
        p.set_text(p.sound, 'Нет такого')
        p.do(p.listen, 'Press')

    return [
        ('message preview', lambda: p.do(p.show_message, 'Press'), 'Будильник', pyatspi.ROLE_ALERT, 'Выключить'),
        ('entry box', lambda: p.do(p.enter_message, 'Press'), 'Будильник', pyatspi.ROLE_DIALOG, 'Cancel'),
        ('about window', open_about, 'Звонибор - О программе', pyatspi.ROLE_DIALOG, 'OK'),
        ('exit question', lambda: subprocess.run(['wmctrl', '-i', '-c', p.main_id], check=True, timeout=10),
         'Подтверждение', pyatspi.ROLE_ALERT, 'No'),
        ('error box', error_box, 'Ошибка', pyatspi.ROLE_ALERT, 'OK'),
    ]


def each_modal_window(p):
    for kind, opening, title, role, close in modal_windows(p):
        p.events.clear()
        shown = p.shown()
        opening()
        modal = wait_for(lambda: p.shown_window(title, role), '%s: not shown' % kind)
        button = the(modal, pyatspi.ROLE_PUSH_BUTTON, close)
        check_waiting(p, kind, button)
        if p.do(button, 'Press') != DONE:
            miss(kind, 'a press on its "%s" was refused' % close)
        wait_for(lambda: not modal.getState().contains(pyatspi.STATE_SHOWING),
                 '%s: "%s" did not close it' % (kind, close))
        if p.shown() != shown:
            miss(kind, 'closing it changed %s into %s' % (shown, p.shown()))
        # Arming with a sound that is not there would ask about it.
        p.set_text(p.sound, 'Alarm 1')
        check_working(p, kind)
        if not missed(kind):
            print('ok: %s: %d calls refused or made as they must, nothing changed; closed over the bus, '
                  'the controls work again' % (kind, len(refusals(p))))


def alarm_under_about_window(p):
    kind = 'alarm under the about window'
    seconds = the(mode_row(p.window, 'Звонибор'), pyatspi.ROLE_SPIN_BUTTON, 'Секунды')
    act(the(p.window, pyatspi.ROLE_RADIO_BUTTON, 'Звонибор'), 'Toggle')
    wait_for(lambda: pyatspi.STATE_ENABLED in states(p.bus, seconds), '%s: the interval fields stay disabled' % kind)
    p.send(seconds, PROPERTIES, 'Set', "('org.a11y.atspi.Value', 'CurrentValue', <4.0>)")
    act(p.arm_box, 'Toggle')
    wait_for(lambda: ALARM_HINT.match(p.indicator.description), '%s: not armed' % kind)
    open_about()
    about = wait_for(lambda: p.shown_window('Звонибор - О программе', pyatspi.ROLE_DIALOG),
                     '%s: no about window' % kind)
    alarm = wait_for(lambda: p.shown_window('Будильник', pyatspi.ROLE_ALERT),
                     '%s: the alarm did not go off' % kind, 15)
    p.events.clear()
    if p.do(the(alarm, pyatspi.ROLE_PUSH_BUTTON, 'Выключить'), 'Press') != DONE:
        miss(kind, 'its "Выключить" was refused')
    wait_for(lambda: not ALARM_HINT.match(p.indicator.description), '%s: "Выключить" did not disarm' % kind)
    # Disarming enables the settings, the seconds field among them, in the
    # window that still waits; the bridge tells of that first.
    poll(lambda: p.last_told(seconds, 'enabled') is not None, SOON)
    time.sleep(0.5)
    if pyatspi.STATE_ENABLED in states(p.bus, seconds) or p.last_told(seconds, 'enabled') != 0:
        miss(kind, 'the enabled seconds field reads %s, clients were last told %s' % (
            sorted(map(str, states(p.bus, seconds))), p.last_told(seconds, 'enabled')))
    act(the(about, pyatspi.ROLE_PUSH_BUTTON, 'OK'), 'Press')
    wait_for(lambda: not about.getState().contains(pyatspi.STATE_SHOWING), '%s: the about window did not close' % kind)
    if not poll(lambda: p.last_told(seconds, 'enabled') == 1, SOON):
        miss(kind, 'clients were not told that the seconds field is enabled again')
    act(the(p.window, pyatspi.ROLE_RADIO_BUTTON, 'Время'), 'Toggle')
    if not missed(kind):
        print('ok: %s: switched off over the bus; the settings it enabled stayed insensitive until the about '
              'window closed' % kind)


def main():
    try:
        p = Program(sys.argv[1])
        each_modal_window(p)
        alarm_under_about_window(p)
    finally:
        # Also those found before a failure that ends the run.
        for failure in failures:
            print('FAIL: ' + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
