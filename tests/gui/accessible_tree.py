#!/usr/bin/python3
"""Reads the running program through AT-SPI, as a screen reader does: the
names, roles, states and values of the main window's controls. Asks the
program's objects for all their properties at once and sends calls short of
their arguments, as other clients may, and the program must answer each;
then arms an alarm of three seconds through the tree alone and switches off
the alarm window that comes up."""
import os
import re
import sys
import time
import xml.etree.ElementTree as ElementTree

import pyatspi
from gi.repository import Gio, GLib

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


def poll(get, timeout):
    """Polls get() for up to timeout seconds, delivering AT-SPI events
    meanwhile, until it gives a true value; returns its last."""
    end = time.monotonic() + timeout
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        value = get()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.05)


def wait_for(get, what, timeout=10):
    value = poll(get, timeout)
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


def action_index(acc, action):
    actions = acc.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            return i
    fail('"%s" offers no %s' % (acc.name, action))


def act(acc, action):
    acc.queryAction().doAction(action_index(acc, action))


def time_fields(window, mode):
    row = the(window, pyatspi.ROLE_PANEL, mode)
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
    # A screen reader takes the nearest frame above the focus for the window
    # and reviews no further: the window is the only one.
    frames = [a.name for a in find_all(window, pyatspi.ROLE_FRAME)]
    if frames:
        fail('parts of the main window read as windows: %s' % frames)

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
    slider = the(window, pyatspi.ROLE_SLIDER, 'Задержка')
    if slider.getAttributes() != ['valuetext:Задержка 2 сек.']:
        fail('the delay slider\'s value is not worded: %s' % slider.getAttributes())
    delay = slider.queryValue()
    if (delay.currentValue, delay.minimumValue, delay.maximumValue) != (2, 2, 5):
        fail('delay slider reads %s in %s..%s' % (
            delay.currentValue, delay.minimumValue, delay.maximumValue))
    buttons = {(b.name, b.description) for b in find_all(window, pyatspi.ROLE_PUSH_BUTTON)}
    # A button whose caption is a sign is named by its hint.
    for button in (('Скрыть', 'Скрыть'), ('Прослушать', 'Прослушать'), ('Ввести', 'Ввести текст сообщения'),
                   ('Просмотр', 'Просмотр')):
        if button not in buttons:
            fail('no button "%s" described as "%s"' % button)
    arrows = [a.name for a in find_all(time_fields(window, 'Время')['Минуты'], pyatspi.ROLE_PUSH_BUTTON)]
    if arrows != ['Минуты: увеличить', 'Минуты: уменьшить']:
        fail('the arrows of "Минуты" read as %s' % arrows)
    return clock


def arm_while_field_out_of_range(window):
    """Writes -5 into the hours of the time of day, as a screen reader may,
    which leaves the field as it stands, and ticks the arm box: what is armed
    is the time that leaving the field shows, hour 0."""
    fields = time_fields(window, 'Время')
    editor = find(fields['Часы'], pyatspi.ROLE_TEXT)
    editor.queryEditableText().setTextContents('-5')
    wait_for(lambda: editor.queryText().getText(0, -1) == '-5', 'the hours field did not take -5')
    arm_box = the(window, pyatspi.ROLE_CHECK_BOX, 'Включить звонибор')
    act(arm_box, 'Toggle')
    indicator = the(window, pyatspi.ROLE_PANEL, 'Индикатор будильника')
    wait_for(lambda: ALARM_HINT.match(indicator.description),
             'arming with -5 in the hours field set no alarm')
    expected = 'Будильник на 0:%d:%d' % (fields['Минуты'].queryValue().currentValue,
                                         fields['Секунды'].queryValue().currentValue)
    if indicator.description != expected or editor.queryText().getText(0, -1) != '0':
        fail('armed %s with the hours field at "%s", not %s at "0"' % (
            indicator.description, editor.queryText().getText(0, -1), expected))
    if not has(arm_box, pyatspi.STATE_CHECKED):
        fail('the arm box does not read as ticked')
    act(arm_box, 'Toggle')
    wait_for(lambda: indicator.description == '', 'unticking the arm box left the alarm set')
    return expected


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
    indicator = the(window, pyatspi.ROLE_PANEL, 'Индикатор будильника')
    wait_for(lambda: ALARM_HINT.match(indicator.description),
             'the indicator is not described with the alarm time')
    if clock.description != indicator.description:
        fail('the clock is described as "%s"' % clock.description)
    if arm_box.description != indicator.description:
        fail('the arm box is described as "%s"' % arm_box.description)
    wait_for(lambda: any(ALARM_HINT.match(d) for _, d, _ in description_changes),
             'screen readers were not told of the alarm time')
    # The notice itself carries the text, as Orca reads it for the focused
    # control.
    told = [(role, text) for role, _, text in description_changes if isinstance(text, str)]
    if (pyatspi.ROLE_CHECK_BOX, arm_box.description) not in told:
        fail('the arm box\'s notice did not carry the alarm time: %s' % told)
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


PROPERTIES = 'org.freedesktop.DBus.Properties'
ATSPI = 'org.a11y.atspi.'
# Of each kind, the first few controls of the main window have their
# properties read.
READ_ROLES = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
              pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_SLIDER, pyatspi.ROLE_COMBO_BOX)
# Calls short of their arguments, with the wrong ones, or to an interface the
# object lacks, each on the first object of a role (None: the application):
# the program answers each with a D-Bus error.
SHORT_CALLS = (
    (None, PROPERTIES, 'GetAll', None),
    (None, PROPERTIES, 'Get', None),
    (None, PROPERTIES, 'Get', "('org.a11y.atspi.Accessible',)"),
    (None, PROPERTIES, 'Set', "('org.a11y.atspi.Application', 'Id')"),
    (None, ATSPI + 'Accessible', 'GetChildAtIndex', None),
    (None, ATSPI + 'Accessible', 'GetChildAtIndex', "('0',)"),
    (None, ATSPI + 'Application', 'SetId', None),
    (pyatspi.ROLE_PANEL, ATSPI + 'Component', 'GetExtents', None),
    (pyatspi.ROLE_PUSH_BUTTON, ATSPI + 'Action', 'DoAction', None),
    (pyatspi.ROLE_PUSH_BUTTON, ATSPI + 'Action', 'GetName', None),
    (pyatspi.ROLE_PUSH_BUTTON, ATSPI + 'EditableText', 'DeleteText', '(0, 1)'),
    (pyatspi.ROLE_TEXT, ATSPI + 'Text', 'GetText', None),
    (pyatspi.ROLE_TEXT, PROPERTIES, 'Get', "('org.a11y.atspi.Text', 'BoundedRanges')"),
    (pyatspi.ROLE_SLIDER, PROPERTIES, 'Set', "('org.a11y.atspi.Value', 'CurrentValue')"),
    (pyatspi.ROLE_SLIDER, ATSPI + 'Value', 'SetCurrentValue', '(4.0,)'),
)


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None,
                                GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def describe(acc, interface, member, arguments):
    return '%s.%s%s on %s' % (interface, member, arguments or '()', acc.path)


def call(bus, acc, interface, member, arguments=None):
    """Sends the call as it is, arguments given as GVariant text, and returns
    the program's answer: ('reply', values) or ('error', name)."""
    message = Gio.DBusMessage.new_method_call(acc.app.bus_name, acc.path, interface, member)
    if arguments is not None:
        message.set_body(GLib.Variant.parse(None, arguments, None, None))
    what = describe(acc, interface, member, arguments)
    try:
        answer, _ = bus.send_message_with_reply_sync(message, Gio.DBusSendMessageFlags.NONE, 5000, None)
    except GLib.Error as error:
        fail('%s got no answer: %s' % (what, error.message))
    # The bus itself answers for a program that ended without answering.
    if answer.get_sender() != acc.app.bus_name:
        fail('%s got no answer from the program: %s' % (what, answer.get_error_name()))
    if answer.get_message_type() == Gio.DBusMessageType.ERROR:
        return 'error', answer.get_error_name()
    body = answer.get_body()
    return 'reply', body.unpack() if body else ()


def declared_properties(bus, acc):
    """The AT-SPI interfaces the object declares, each with its properties."""
    kind, answer = call(bus, acc, 'org.freedesktop.DBus.Introspectable', 'Introspect')
    if kind != 'reply':
        fail('%s cannot be introspected: %s' % (acc.path, answer))
    interfaces = {i.get('name'): [p.get('name') for p in i.iter('property')]
                  for i in ElementTree.fromstring(answer[0]).iter('interface')}
    return {name: properties for name, properties in interfaces.items() if name.startswith(ATSPI)}


def check_get_all(bus, objects):
    for acc in objects:
        interfaces = declared_properties(bus, acc)
        if not interfaces:
            fail('%s declares no AT-SPI interface' % acc.path)
        for interface, properties in interfaces.items():
            kind, answer = call(bus, acc, PROPERTIES, 'GetAll', "('%s',)" % interface)
            if kind != 'reply' or sorted(answer[0]) != sorted(properties):
                fail('GetAll of %s on %s: %s %s, not %s' % (interface, acc.path, kind, answer, properties))
            for name in properties:
                got = call(bus, acc, PROPERTIES, 'Get', "('%s', '%s')" % (interface, name))
                if got != ('reply', (answer[0][name],)):
                    fail('%s.%s of %s: Get %s, GetAll %s' % (interface, name, acc.path, got, answer[0][name]))


def check_short_calls(bus, app, window):
    for role, interface, member, arguments in SHORT_CALLS:
        acc = app if role is None else next(find_all(window, role))
        kind, answer = call(bus, acc, interface, member, arguments)
        if kind != 'error':
            fail('%s answered %s' % (describe(acc, interface, member, arguments), answer))


def main():
    pyatspi.Registry.registerEventListener(
        lambda e: name_changes.append((e.source.getRole(), e.source.name)),
        'object:property-change:accessible-name')
    pyatspi.Registry.registerEventListener(
        lambda e: description_changes.append((e.source.getRole(), e.source.description, e.any_data)),
        'object:property-change:accessible-description')
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: next((a for a in desktop if a is not None and a.name == 'zvonibor'), None),
                   'the program is not on the accessibility bus')
    window = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, 'Звонибор'), 'no main window "Звонибор"')
    clock = check_main_window(window)
    print('ok: main window, clock %s, modes, arm box, fields, sound list, slider' % clock.name)

    bus = accessibility_bus()
    controls = [acc for role in READ_ROLES for acc in list(find_all(window, role))[:3]]
    check_get_all(bus, [app, window] + controls)
    print('ok: GetAll answers what Get does on the program, its window and %d controls' % len(controls))
    check_short_calls(bus, app, window)
    try:
        os.kill(app.get_process_id(), 0)
    except ProcessLookupError:
        fail('the program ended')
    print('ok: %d calls short of their arguments answered with errors' % len(SHORT_CALLS))

    print('ok: armed with a field out of range as leaving it shows: %s' % arm_while_field_out_of_range(window))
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


if __name__ == '__main__':
    main()
