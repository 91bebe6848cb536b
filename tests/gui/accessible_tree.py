#!/usr/bin/python3
"""Reads the running program through AT-SPI, as a screen reader does: the
names, roles, states and values of the main window's controls; then arms an
alarm of three seconds through the tree alone and switches off the alarm
window that comes up."""
import re
import sys
import time

import pyatspi
from gi.repository import GLib

TIME = re.compile(r'^\d\d:\d\d:\d\d$')
ALARM_HINT = re.compile(r'^Будильник на \d{1,2}:\d{1,2}:\d{1,2}$')
# What a user reads or operates; frames, panels and fillers only hold them.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TEXT, pyatspi.ROLE_LABEL, pyatspi.ROLE_IMAGE,
}

name_changes = []
description_changes = []


def fail(message):
    print('FAIL: ' + message, file=sys.stderr)
    sys.exit(1)


def wait_for(get, what, timeout=10):
    """Polls get() for up to timeout seconds, delivering AT-SPI events meanwhile."""
    end = time.monotonic() + timeout
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        value = get()
        if value or time.monotonic() > end:
            break
        time.sleep(0.05)
    if not value:
        fail(what)
    return value


def descendants(root):
    for child in root:
        if child is not None:
            yield child
            yield from descendants(child)


def find_all(root, role, name=None):
    return (a for a in descendants(root) if a.getRole() == role and name in (None, a.name))


def find(root, role, name=None):
    return next(find_all(root, role, name), None)


def the(root, role, name):
    found = find(root, role, name)
    if found is None:
        fail('no %s "%s"' % (role, name))
    return found


def has(acc, state):
    return acc.getState().contains(state)


def act(acc, action):
    actions = acc.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            actions.doAction(i)
            return
    fail('"%s" offers no %s' % (acc.name, action))


def time_fields(window, mode):
    row = the(window, pyatspi.ROLE_FRAME, mode)
    fields = {f.name: f for f in find_all(row, pyatspi.ROLE_SPIN_BUTTON)}
    if sorted(fields) != sorted(['Часы', 'Минуты', 'Секунды']):
        fail('fields of "%s": %s' % (mode, sorted(fields)))
    for name, top in (('Часы', 24), ('Минуты', 60), ('Секунды', 60)):
        value = fields[name].queryValue()
        if (value.minimumValue, value.maximumValue) != (0, top):
            fail('%s "%s" ranges %s..%s' % (mode, name, value.minimumValue, value.maximumValue))
        editor = find(fields[name], pyatspi.ROLE_TEXT)
        if editor is None or editor.name != name:
            fail('the editor of %s "%s" is not named after it' % (mode, name))
    return fields


def check_all_named(window):
    unnamed = [a for a in descendants(window) if a.getRole() in CONTROL_ROLES and not a.name.strip()]
    if unnamed:
        fail('controls of "%s" without a name: %s' % (window.name, [a.getRoleName() for a in unnamed]))


def check_main_window(window):
    check_all_named(window)

    clock = next((a for a in find_all(window, pyatspi.ROLE_LABEL) if TIME.match(a.name)), None)
    if clock is None:
        fail('no clock reading HH:MM:SS')
    first = clock.name
    wait_for(lambda: clock.name != first, 'the clock\'s name stays at %s' % first, 3)

    if not has(the(window, pyatspi.ROLE_RADIO_BUTTON, 'Время'), pyatspi.STATE_CHECKED):
        fail('mode "Время" not selected at start')
    if has(the(window, pyatspi.ROLE_RADIO_BUTTON, 'Звонибор'), pyatspi.STATE_CHECKED):
        fail('mode "Звонибор" selected at start')
    for box, ticked in (('Включить звонибор', False), ('Поверх всех', False),
                        ('Звонок', True), ('Сообщение', True)):
        if has(the(window, pyatspi.ROLE_CHECK_BOX, box), pyatspi.STATE_CHECKED) != ticked:
            fail('check box "%s" should be %s' % (box, 'ticked' if ticked else 'unticked'))

    for field in time_fields(window, 'Время').values():
        if not has(field, pyatspi.STATE_ENABLED):
            fail('time-of-day field "%s" disabled at start' % field.name)
    for field in time_fields(window, 'Звонибор').values():
        if has(field, pyatspi.STATE_ENABLED) or field.queryValue().currentValue != 0:
            fail('interval field "%s" not disabled at 0 at start' % field.name)

    sounds = find(window, pyatspi.ROLE_COMBO_BOX)
    if sounds is None or sounds.name != 'Alarm 1' or sounds.description != 'Выбрать звук звонка':
        fail('sound list not read as "Alarm 1", "Выбрать звук звонка"')
    delay = the(window, pyatspi.ROLE_SLIDER, 'Задержка').queryValue()
    if (delay.currentValue, delay.minimumValue, delay.maximumValue) != (2, 2, 5):
        fail('delay slider reads %s in %s..%s' % (
            delay.currentValue, delay.minimumValue, delay.maximumValue))
    buttons = {(b.name, b.description) for b in find_all(window, pyatspi.ROLE_PUSH_BUTTON)}
    for button in ((' < ', 'Скрыть'), ('>>', 'Прослушать'), ('Ввести', 'Ввести текст сообщения'),
                   ('>>', 'Просмотр')):
        if button not in buttons:
            fail('no button "%s" described as "%s"' % button)
    return clock


def arm_for_three_seconds(window, clock):
    act(the(window, pyatspi.ROLE_RADIO_BUTTON, 'Звонибор'), 'Toggle')
    interval = time_fields(window, 'Звонибор')
    wait_for(lambda: has(interval['Секунды'], pyatspi.STATE_ENABLED),
             'choosing "Звонибор" left the interval fields disabled')
    interval['Секунды'].queryValue().currentValue = 3
    wait_for(lambda: interval['Секунды'].queryValue().currentValue == 3,
             'the interval seconds did not take 3')

    arm_box = the(window, pyatspi.ROLE_CHECK_BOX, 'Включить звонибор')
    act(arm_box, 'Toggle')
    wait_for(lambda: has(arm_box, pyatspi.STATE_CHECKED), 'the arm box does not read as ticked')
    indicator = the(window, pyatspi.ROLE_FRAME, 'Индикатор будильника')
    wait_for(lambda: ALARM_HINT.match(indicator.description),
             'the indicator is not described with the alarm time')
    if clock.description != indicator.description:
        fail('the clock is described as "%s"' % clock.description)
    wait_for(lambda: any(ALARM_HINT.match(d) for d in description_changes),
             'screen readers were not told of the alarm time')
    if has(interval['Секунды'], pyatspi.STATE_ENABLED):
        fail('an interval field stays enabled while armed')
    return arm_box, indicator


def switch_off_alarm_window(app, arm_box, indicator):
    # A window that was shown once stays in the tree, without "showing", when hidden.
    alert = wait_for(lambda: next((a for a in find_all(app, pyatspi.ROLE_ALERT, 'Будильник')
                                   if has(a, pyatspi.STATE_SHOWING)), None),
                     'no alarm window "Будильник" on screen', 15)
    check_all_named(alert)
    the(alert, pyatspi.ROLE_LABEL, 'Время истекло!!!')
    act(the(alert, pyatspi.ROLE_PUSH_BUTTON, 'Выключить'), 'Press')
    wait_for(lambda: not has(alert, pyatspi.STATE_SHOWING),
             '"Выключить" did not close the alarm window')
    wait_for(lambda: not has(arm_box, pyatspi.STATE_CHECKED), 'the arm box is still ticked')
    wait_for(lambda: indicator.description == '', 'the indicator still describes an alarm')


def main():
    pyatspi.Registry.registerEventListener(
        lambda e: name_changes.append((e.source.getRole(), e.source.name)),
        'object:property-change:accessible-name')
    pyatspi.Registry.registerEventListener(
        lambda e: description_changes.append(e.source.description),
        'object:property-change:accessible-description')
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: next((a for a in desktop if a is not None and a.name == 'zvonibor'), None),
                   'the program is not on the accessibility bus')
    window = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, 'Звонибор'), 'no main window "Звонибор"')
    clock = check_main_window(window)
    print('ok: main window, clock %s, modes, arm box, fields, sound list, slider' % clock.name)

    before = clock.name
    arm_box, indicator = arm_for_three_seconds(window, clock)
    print('ok: armed through the tree: %s' % indicator.description)
    switch_off_alarm_window(app, arm_box, indicator)
    print('ok: alarm window read and switched off')

    if clock.name == before:
        fail('the clock did not move while armed')
    ticks = [name for role, name in name_changes if role == pyatspi.ROLE_LABEL and TIME.match(name)]
    if ticks:
        fail('the clock announced its ticks: %s' % ticks)
    print('ok: the clock moved without announcing its ticks')


main()
