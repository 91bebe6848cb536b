#!/usr/bin/python3
"""What the program answers to well-formed AT-SPI calls, for comparing two runs.

  accessible_answers.py read FILE [windows]
                                         sends every call of the table to
                                         the running program, on the main
                                         window's objects (unless "windows")
                                         and the other windows shown, and
                                         adds the answers to FILE, as JSON
  accessible_answers.py menu FILE READY  the same of the tray menu: touches
                                         READY once listening, then waits
                                         for an item of the menu to take the
                                         focus
  accessible_answers.py compare A B      exit 1, listing the calls whose
                                         answers differ between A and B

The table: each kind of object (the application, the main window, each kind
of control, the about window, the question box, the tray menu) and each
interface Qt's bridge answers on it: Accessible, Component and Action on
every object, Application on the application, Text and Value where the
object has them; every method and property of each that only reads, with
arguments in range, but Text.GetBoundedRanges, which the bridge never
answers (its reply cannot be sent). Calls that act or change text,
values, selections or the focus are left out, as they would change what the
later calls read; EditableText has only such calls.

What varies from run to run is compared by what stays: paths of objects by
the role and name of the object there, unique bus names by their kind, times
of day and the pieces of the clock's text by their shape, places on the
screen, and all places in a message box, by their size (a point given is
taken from the object's own extents in that run, and the call is known by
what the point is), the application's number from the registry by its
type."""
import json
import os
import re
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

from accessible_tree import ATSPI, PROPERTIES, accessibility_bus, descendants, fail, find, find_all, wait_for

ROOT = '/org/a11y/atspi/accessible/root'
NULL = '/org/a11y/atspi/null'
SCREEN, WINDOW, PARENT = 0, 1, 2
# The longest a call may wait for its answer, in seconds.
ANSWER_WITHIN = 2
TIME_OF_DAY = re.compile(r'\b\d{1,2}:\d{1,2}:\d{1,2}\b')
# Text boundaries: a character, a word's start, a line's start.
BOUNDARIES = (0, 1, 5)


class Program:
    def __init__(self, app):
        self.bus = accessibility_bus()
        self.name = app.app.bus_name
        self.answers = {}

    def send(self, path, interface, member, arguments=None):
        """The answer, as ('reply', values) or ('error', name); fails on none
        within ANSWER_WITHIN or none from the program."""
        message = Gio.DBusMessage.new_method_call(self.name, path, interface, member)
        if arguments is not None:
            message.set_body(GLib.Variant.parse(None, arguments, None, None))
        what = '%s.%s%s on %s' % (interface, member, arguments or '()', path)
        started = time.monotonic()
        try:
            answer, _ = self.bus.send_message_with_reply_sync(
                message, Gio.DBusSendMessageFlags.NONE, ANSWER_WITHIN * 1000, None)
        except GLib.Error as error:
            fail('%s got no answer: %s' % (what, error.message))
        took = time.monotonic() - started
        if took > ANSWER_WITHIN:
            fail('%s took %.2f s' % (what, took))
        # The bus itself answers for a program that ended without answering.
        if answer.get_sender() != self.name:
            fail('%s got no answer from the program: %s' % (what, answer.get_error_name()))
        if answer.get_message_type() == Gio.DBusMessageType.ERROR:
            return 'error', answer.get_error_name()
        body = answer.get_body()
        return 'reply', body.unpack() if body else ()

    def value(self, path, interface, member, arguments=None):
        kind, answer = self.send(path, interface, member, arguments)
        if kind != 'reply':
            fail('%s.%s%s on %s: %s' % (interface, member, arguments or '()', path, answer))
        return answer

    def prop(self, path, interface, name):
        return self.value(path, PROPERTIES, 'Get', "('%s%s', '%s')" % (ATSPI, interface, name))[0]

    def object_named(self, path):
        """An object's path as what stays from run to run: its role and name."""
        if path == NULL:
            return 'null'
        if path == ROOT:
            return 'the application'
        role = self.value(path, ATSPI + 'Accessible', 'GetRoleName')[0]
        return '%s "%s"' % (role, TIME_OF_DAY.sub('H:M:S', self.prop(path, 'Accessible', 'Name')))

    def stable(self, value):
        if isinstance(value, (tuple, list)):
            if len(value) == 2 and all(isinstance(v, str) for v in value) and value[1].startswith('/org/a11y/'):
                return 'object ' + (self.object_named(value[1]) if value[0] == self.name else value[1])
            return [self.stable(v) for v in value]
        if isinstance(value, dict):
            return {k: self.stable(v) for k, v in sorted(value.items())}
        if isinstance(value, str):
            return TIME_OF_DAY.sub('H:M:S', re.sub(r'^:\d+\.\d+$', ':unique', value))
        return value

    def ask(self, kind, path, interface, member, arguments=None, keep=None, named=None):
        """Records the answer under the kind of object and the call, its
        arguments as named if they are places that may vary; keep picks what
        stays of a reply whose values vary from run to run."""
        answer = self.send(path, interface, member, arguments)
        kept = ('reply', keep(answer[1])) if answer[0] == 'reply' and keep else answer
        call = '%s: %s.%s%s' % (kind, interface.replace(ATSPI, ''), member, named or arguments or '()')
        self.answers[call] = [kept[0], self.stable(kept[1])]
        return answer

    def get(self, kind, path, interface, name):
        """Records the property and returns it; None if refused."""
        answer, values = self.ask(kind, path, PROPERTIES, 'Get', "('%s%s', '%s')" % (ATSPI, interface, name))
        return values[0] if answer == 'reply' else None


def centre(extents):
    x, y, width, height = extents
    return x + width // 2, y + height // 2


def size_only(values):
    return values[0][2:]


def read_accessible(program, kind, path):
    accessible = ATSPI + 'Accessible'
    for name in ('Name', 'Description', 'Parent'):
        program.get(kind, path, 'Accessible', name)
    children = program.get(kind, path, 'Accessible', 'ChildCount') or 0
    for member in ('GetChildren', 'GetIndexInParent', 'GetRelationSet', 'GetRole', 'GetRoleName',
                   'GetLocalizedRoleName', 'GetState', 'GetAttributes', 'GetApplication', 'GetInterfaces'):
        program.ask(kind, path, accessible, member)
    for index in range(children):
        program.ask(kind, path, accessible, 'GetChildAtIndex', '(%d,)' % index)


def read_component(program, kind, path, point_at, on_screen):
    """point_at: a path whose middle, on the screen and in its window, is
    the point asked about, and whose place in its window the object is
    asked to take; on_screen: whether the places the bridge gives in the
    object's window or parent are on the screen as well."""
    component = ATSPI + 'Component'
    of = 'itself' if point_at == path else 'a button'
    for coordinates in (SCREEN, WINDOW):
        extents = program.value(point_at, component, 'GetExtents', '(uint32 %d,)' % coordinates)[0]
        # An object not on the screen, such as the closed list of sounds,
        # has no point of its own.
        if extents[2] > 0 and extents[3] > 0:
            x, y = centre(extents)
            named = '(the middle of %s, uint32 %d)' % (of, coordinates)
            for member in ('Contains', 'GetAccessibleAtPoint'):
                program.ask(kind, path, component, member, '(%d, %d, uint32 %d)' % (x, y, coordinates), named=named)
    for coordinates in (SCREEN, WINDOW, PARENT):
        varies = on_screen or coordinates == SCREEN
        program.ask(kind, path, component, 'GetExtents', '(uint32 %d,)' % coordinates,
                    size_only if varies else None)
        program.ask(kind, path, component, 'GetPosition', '(uint32 %d,)' % coordinates,
                    (lambda _: 'on the screen') if varies else None)
    for member in ('GetSize', 'GetLayer', 'GetMDIZOrder', 'GetAlpha'):
        program.ask(kind, path, component, member)
    # The bridge leaves the object where it is and says so.
    x, y, width, height = program.value(point_at, component, 'GetExtents', '(uint32 %d,)' % WINDOW)[0]
    program.ask(kind, path, component, 'SetExtents', '(%d, %d, %d, %d, uint32 %d)' % (x, y, width, height, WINDOW),
                named='(the place of %s, uint32 %d)' % (of, WINDOW))
    program.ask(kind, path, component, 'SetPosition', '(%d, %d, uint32 %d)' % (x, y, WINDOW),
                named='(the corner of %s, uint32 %d)' % (of, WINDOW))
    program.ask(kind, path, component, 'SetSize', '(%d, %d)' % (width, height), named='(the size of %s)' % of)


def read_action(program, kind, path):
    actions = program.get(kind, path, 'Action', 'NActions') or 0
    program.ask(kind, path, ATSPI + 'Action', 'GetActions')
    for index in range(actions):
        for member in ('GetName', 'GetDescription', 'GetKeyBinding'):
            program.ask(kind, path, ATSPI + 'Action', member, '(%d,)' % index)


def read_application(program, kind, path):
    for name in ('ToolkitName', 'Version'):
        program.get(kind, path, 'Application', name)
    # The number the registry gives the program, one more with each start.
    program.ask(kind, path, PROPERTIES, 'Get', "('%sApplication', 'Id')" % ATSPI, lambda values: type(values[0]).__name__)
    program.ask(kind, path, ATSPI + 'Application', 'GetLocale', '(uint32 0,)')


def digits_as_nought(piece):
    """A piece of the clock's text, or the code of a character of it, by its
    shape: the time it shows differs from run to run."""
    if isinstance(piece, str):
        return re.sub(r'\d', '0', piece)
    return ord(digits_as_nought(chr(piece)))


def read_text(program, kind, path, on_screen):
    text = ATSPI + 'Text'
    # Places as x, y, width, height.
    keep = (lambda values: values[2:]) if on_screen else None
    # The piece of the text that comes first in an answer: the clock's, whose
    # name is the time it shows, by its shape.
    clock = TIME_OF_DAY.fullmatch(program.prop(path, 'Accessible', 'Name'))
    shown = (lambda values: [digits_as_nought(values[0]), *values[1:]]) if clock else None
    for name in ('CharacterCount', 'CaretOffset'):
        program.get(kind, path, 'Text', name)
    for member in ('GetNSelections', 'GetDefaultAttributes', 'GetDefaultAttributeSet'):
        program.ask(kind, path, text, member)
    program.ask(kind, path, text, 'GetText', '(0, -1)', shown)
    count = program.prop(path, 'Text', 'CharacterCount')
    if count == 0:
        return
    program.ask(kind, path, text, 'GetText', '(0, %d)' % count, shown)
    x, y, _, height = program.value(path, ATSPI + 'Component', 'GetExtents', '(uint32 %d,)' % WINDOW)[0]
    if height > 0:
        program.ask(kind, path, text, 'GetOffsetAtPoint', '(%d, %d, uint32 %d)' % (x + 2, y + height // 2, WINDOW),
                    named='(its left edge, uint32 %d)' % WINDOW)
    for offset in range(count):
        program.ask(kind, path, text, 'GetCharacterAtOffset', '(%d,)' % offset, shown)
        program.ask(kind, path, text, 'GetAttributes', '(%d,)' % offset)
        program.ask(kind, path, text, 'GetAttributeRun', '(%d, true)' % offset)
        program.ask(kind, path, text, 'GetAttributeValue', "(%d, 'weight')" % offset)
        program.ask(kind, path, text, 'GetCharacterExtents', '(%d, uint32 %d)' % (offset, WINDOW), keep)
        for boundary in BOUNDARIES:
            for member in ('GetTextAtOffset', 'GetTextAfterOffset', 'GetTextBeforeOffset'):
                program.ask(kind, path, text, member, '(%d, uint32 %d)' % (offset, boundary), shown)
    program.ask(kind, path, text, 'GetRangeExtents', '(0, %d, uint32 %d)' % (count, WINDOW), keep)


def read_value(program, kind, path):
    for name in ('MinimumValue', 'MaximumValue', 'MinimumIncrement', 'CurrentValue'):
        program.get(kind, path, 'Value', name)


def read_object(program, kind, acc, point_at, on_screen):
    path = acc.path
    read_accessible(program, kind, path)
    read_component(program, kind, path, point_at, on_screen)
    read_action(program, kind, path)
    if path == ROOT:
        read_application(program, kind, path)
    interfaces = program.value(path, ATSPI + 'Accessible', 'GetInterfaces')[0]
    if ATSPI + 'Text' in interfaces:
        read_text(program, kind, path, on_screen)
    if ATSPI + 'Value' in interfaces:
        read_value(program, kind, path)


def the(kind, acc):
    if acc is None:
        fail('no ' + kind)
    return kind, acc, False


WINDOW_KINDS = {'Звонибор - О программе': 'about window', 'Подтверждение': 'question box'}


def shown_windows(app, main_window):
    """The other windows on the screen and the first object of each role in
    each, as (kind, accessible, whether its places in its window are on the
    screen)."""
    for window in app:
        if window is None or window == main_window or not window.getState().contains(pyatspi.STATE_SHOWING):
            continue
        kind = WINDOW_KINDS.get(window.name, '%s "%s"' % (window.getRoleName(), window.name))
        # The bridge measures places in a window or a dialog from its corner,
        # in anything else (Qt's message box, an alert) from the screen's,
        # where Qt sees the box now at the screen's corner, now where the
        # window manager put it.
        on_screen = window.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG)
        yield kind, window, on_screen
        roles = set()
        for acc in descendants(window):
            if acc.getRole() not in roles:
                roles.add(acc.getRole())
                yield '%s: %s' % (kind, acc.getRoleName()), acc, on_screen


def main_objects(app, window):
    """The application and each kind of object of the main window."""
    combo = find(window, pyatspi.ROLE_COMBO_BOX)
    spin = find(window, pyatspi.ROLE_SPIN_BUTTON, 'Секунды')
    sounds = find(combo, pyatspi.ROLE_LIST)
    return [
        ('application', app, False),
        ('main window', window, False),
        the('push button', find(window, pyatspi.ROLE_PUSH_BUTTON, 'Прослушать')),
        the('check box', find(window, pyatspi.ROLE_CHECK_BOX, 'Поверх всех')),
        the('radio button', find(window, pyatspi.ROLE_RADIO_BUTTON, 'Время')),
        the('spin field', spin),
        the('spin field\'s editor', find(spin, pyatspi.ROLE_TEXT)),
        the('combo box', combo),
        the('combo box\'s list', sounds),
        the('combo box\'s list item', find(sounds, pyatspi.ROLE_LIST_ITEM)),
        the('combo box\'s editor', find(combo, pyatspi.ROLE_TEXT)),
        the('slider', find(window, pyatspi.ROLE_SLIDER, 'Задержка')),
        # Its name is the time of day; it holds the view's button and the
        # alarm's indicator.
        the('clock', next((a for a in find_all(window, pyatspi.ROLE_LABEL) if TIME_OF_DAY.match(a.name)), None)),
    ]


def focused_menu_item(ready):
    """The tray menu's item that takes the focus next. A popup menu is no
    child of the application: a screen reader learns of it by the focus."""
    item = []

    def focused(event):
        if event.source.getRole() == pyatspi.ROLE_MENU_ITEM and event.detail1:
            item.append(event.source)
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(focused, 'object:state-changed:focused')
    GLib.timeout_add_seconds(10, pyatspi.Registry.stop)
    open(ready, 'w').close()
    pyatspi.Registry.start()
    if not item:
        fail('no item of the tray menu took the focus')
    return item[0]


def read(file, which, ready=None):
    """Adds to FILE the answers of the objects of the main window and the
    other windows on the screen ('all'), of the other windows only
    ('windows'), or of the tray menu and an item of it ('menu')."""
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: next((a for a in desktop if a is not None and a.name == 'zvonibor'), None),
                   'the program is not on the accessibility bus')
    window = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, 'Звонибор'), 'no main window "Звонибор"')
    program = Program(app)
    if os.path.exists(file):
        with open(file) as answers:
            program.answers = json.load(answers)
    if which == 'menu':
        item = focused_menu_item(ready)
        found = [('tray menu', item.parent, True), ('tray menu: menu item', item, True)]
    else:
        found = ([] if which == 'windows' else main_objects(app, window)) + list(shown_windows(app, window))
    # The application has no place of its own: the point asked about is a button's.
    button = find(window, pyatspi.ROLE_PUSH_BUTTON).path
    for kind, acc, on_screen in found:
        read_object(program, kind, acc, button if acc.path == ROOT else acc.path, on_screen)
    with open(file, 'w') as out:
        json.dump(program.answers, out, ensure_ascii=False, indent=0)
    print('ok: %d calls in all, now on %s' % (len(program.answers), ', '.join(kind for kind, _, _ in found)))


# The answers the guard gives in the bridge's place on purpose, as it gives
# them.
CHANGED = {
    # The bridge gives no object any attributes; the slider's value in words.
    'slider: Accessible.GetAttributes()': ['reply', [{'valuetext': 'Задержка 2 сек.'}]],
    # The bridge gives a text without attributes runs from each offset to
    # itself; one run over all of it, which a screen reader speaks: the
    # interval's seconds, 15, and the sound list's "Alarm 1".
    **{'%s: Text.%s' % (kind, call % offset): ['reply', [{}, 0, length]]
       for kind, length in (("spin field's editor", 2), ("combo box's editor", 7))
       for call in ('GetAttributes(%d,)', 'GetAttributeRun(%d, true)') for offset in range(length)},
}


def compare(without_guard, with_guard):
    with open(without_guard) as a, open(with_guard) as b:
        bridge, guarded = json.load(a), json.load(b)
    unanswered = [call for call, answer in bridge.items() if answer[0] != 'reply']
    if unanswered:
        fail('the bridge alone does not answer:\n  %s' % '\n  '.join(
            '%s: %s' % (call, bridge[call][1]) for call in unanswered))
    differ = ['%s\n    bridge alone: %s\n    with guard:   %s' % (call, bridge[call], guarded.get(call))
              for call in bridge if guarded.get(call) != CHANGED.get(call, bridge[call])]
    differ += ['%s\n    only with guard: %s' % (call, guarded[call]) for call in guarded if call not in bridge]
    if differ:
        fail('%d of %d answers differ with the guard:\n  %s' % (len(differ), len(bridge), '\n  '.join(differ)))
    print('ok: the same %d answers with and without the guard, but the %d it gives on purpose' % (
        len(bridge) - len(CHANGED), len(CHANGED)))


if __name__ == '__main__':
    if sys.argv[1] == 'read':
        read(sys.argv[2], 'windows' if sys.argv[3:] == ['windows'] else 'all')
    elif sys.argv[1] == 'menu':
        read(sys.argv[2], 'menu', sys.argv[3])
    else:
        compare(sys.argv[2], sys.argv[3])
