#!/usr/bin/python3
"""Reads the sound list's table and the texts of the time fields through raw
AT-SPI calls, as screen readers send them, with indices and offsets out of
range and in it: each call is answered within BOUND seconds, those out of
range with an error or AT-SPI's own answer, those in range with the answers
the text and the list really give; the program is there after each call.
Prints one line per call and ends with code 1 if any went wrong."""
import os
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

from accessible_tree import accessibility_bus, descendants, fail

BOUND = 2
INT_MAX = 2 ** 31 - 1
INT_MIN = -2 ** 31
TABLE = 'org.a11y.atspi.Table'
TEXT = 'org.a11y.atspi.Text'
# AT-SPI's text boundaries and coordinate kinds.
CHAR, WORD_START, WORD_END, SENTENCE_START, LINE_START = 0, 1, 2, 3, 5
SCREEN = 0
CLIP_NONE, CLIP_BOTH = 0, 3


class Program:
    def __init__(self, bus, window):
        self.bus = bus
        self.name = window.app.bus_name
        self.pid = window.get_process_id()

    def alive(self):
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return False
        return True

    def call(self, path, interface, member, arguments):
        """('reply', values, signature) or ('error', name, message), or None
        when no answer came from the program within BOUND seconds."""
        message = Gio.DBusMessage.new_method_call(self.name, path, interface, member)
        message.set_body(GLib.Variant.parse(None, arguments, None, None))
        try:
            answer, _ = self.bus.send_message_with_reply_sync(
                message, Gio.DBusSendMessageFlags.NONE, BOUND * 1000, None)
        except GLib.Error:
            return None
        # The bus itself answers for a program that ended.
        if answer.get_sender() != self.name:
            return None
        if answer.get_message_type() == Gio.DBusMessageType.ERROR:
            return 'error', answer.get_error_name(), answer.get_body().unpack()[0]
        body = answer.get_body()
        return 'reply', body.unpack() if body else (), answer.get_signature()


def find_table(window):
    """The sound list's table: the list inside the combo box."""
    sounds = next(a for a in descendants(window) if a.getRole() == pyatspi.ROLE_COMBO_BOX)
    for acc in descendants(sounds):
        try:
            acc.queryTable()
            return acc
        except NotImplementedError:
            pass
    fail('the sound list has no table')


def find_text(window):
    """The editor of the time of day's hours, with its text."""
    row = next(a for a in descendants(window) if a.getRole() == pyatspi.ROLE_PANEL and a.name == 'Время')
    return next(a for a in descendants(row) if a.getRole() == pyatspi.ROLE_TEXT and a.name == 'Часы')


def words_of(text):
    """Each word of the text with where it starts and ends."""
    found, start = [], None
    for i, c in enumerate(text + ' '):
        if c.isalnum() and start is None:
            start = i
        elif not c.isalnum() and start is not None:
            found.append((text[start:i], start, i))
            start = None
    return found


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    app = next((a for a in desktop if a is not None and a.name == 'zvonibor'), None)
    if app is None:
        fail('the program is not on the accessibility bus')
    window = next(a for a in app if a is not None and a.name == 'Звонибор')
    program = Program(accessibility_bus(), window)
    table, field = find_table(window), find_text(window)
    rows = table.queryTable().nRows
    first_item = table[0].path
    text = field.queryText().getText(0, -1)
    length = len(text)
    word, word_start, word_end = words_of(text)[0]
    # The extents of the whole text and of none of it, as they are read in range.
    whole, none = (program.call(field.path, TEXT, 'GetRangeExtents', '(0, %d, uint32 %d)' % (end, SCREEN))
                   for end in (length, 0))
    if rows < 2 or not text or None in (whole, none) or whole[0] != 'reply':
        fail('the sound list has %d rows, the field reads "%s", its extents %s' % (rows, text, whole))
    x, y, width, height = whole[1]

    error = ('error', 'org.freedesktop.DBus.Error.InvalidArgs')
    # At the end, the piece that ends there: from the last word's start, the
    # whole sentence and line; beyond it, nothing.
    last_start = words_of(text)[-1][1]
    last_word = ('reply', (text[last_start:], last_start, length))
    whole_text = ('reply', (text, 0, length))
    at_end = ('reply', ('', length, length))
    # Each call, where it goes, and what it must answer: the first parts of
    # the answer, or a function of it that says whether it is right.
    cases = (
        (table, TABLE, 'GetRowExtentAt', '(-1, 0)', error),
        (table, TABLE, 'GetRowExtentAt', '(0, -1)', error),
        (table, TABLE, 'GetRowExtentAt', '(%d, 0)' % rows, error),
        (table, TABLE, 'GetColumnExtentAt', '(-1, 0)', error),
        (table, TABLE, 'GetColumnExtentAt', '(0, 1)', error),
        (table, TABLE, 'IsSelected', '(-1, 0)', error),
        (table, TABLE, 'IsSelected', '(0, %d)' % INT_MAX, error),
        (table, TABLE, 'GetRowColumnExtentsAtIndex', '(-1,)', error),
        (table, TABLE, 'GetRowColumnExtentsAtIndex', '(%d,)' % rows, error),
        (table, TABLE, 'GetRowHeader', '(-1,)', error),
        (table, TABLE, 'GetRowHeader', '(%d,)' % rows, error),
        (table, TABLE, 'GetColumnHeader', '(-1,)', error),
        (table, TABLE, 'GetIndexAt', '(%d, 0)' % rows, error),
        (table, TABLE, 'GetRowAtIndex', '(%d,)' % INT_MAX, error),
        (table, TABLE, 'GetColumnDescription', '(%d,)' % INT_MIN, error),
        (table, TABLE, 'IsRowSelected', '(-1,)', error),
        (table, TABLE, 'GetRowExtentAt', '(%d, 0)' % (rows - 1), ('reply', (1,))),
        (table, TABLE, 'GetColumnExtentAt', '(0, 0)', ('reply', (1,))),
        (table, TABLE, 'GetRowColumnExtentsAtIndex', '(%d,)' % (rows - 1),
         lambda a: a[0] == 'reply' and a[1][:5] == (True, rows - 1, 0, 1, 1)),
        (table, TABLE, 'IsSelected', '(0, 0)', lambda a: a[0] == 'reply' and a[1] in ((True,), (False,))),
        (table, TABLE, 'GetAccessibleAt', '(0, 0)', lambda a: a[0] == 'reply' and a[1][0][1] == first_item),

        (field, TEXT, 'GetTextAtOffset', '(%d, uint32 %d)' % (length, WORD_START), last_word),
        (field, TEXT, 'GetTextAtOffset', '(%d, uint32 %d)' % (length, WORD_END), at_end),
        (field, TEXT, 'GetTextAtOffset', '(-1, uint32 %d)' % WORD_START, last_word),
        (field, TEXT, 'GetTextAtOffset', '(%d, uint32 %d)' % (length, SENTENCE_START), whole_text),
        (field, TEXT, 'GetTextAtOffset', '(%d, uint32 %d)' % (length, LINE_START), whole_text),
        (field, TEXT, 'GetTextAtOffset', '(%d, uint32 %d)' % (length + 5, CHAR), at_end),
        (field, TEXT, 'GetTextAtOffset', '(%d, uint32 %d)' % (INT_MIN, WORD_START), error),
        (field, TEXT, 'GetTextAtOffset', '(0, uint32 99)', error),
        (field, TEXT, 'GetTextAtOffset', '(%d, uint32 %d)' % (word_start, WORD_START),
         ('reply', (word, word_start, word_end))),
        (field, TEXT, 'GetTextAtOffset', '(0, uint32 %d)' % CHAR, ('reply', (text[0], 0, 1))),
        (field, TEXT, 'GetRangeExtents', '(0, %d, uint32 %d)' % (INT_MAX, SCREEN), whole[:2]),
        (field, TEXT, 'GetRangeExtents', '(%d, %d, uint32 %d)' % (INT_MIN, length, SCREEN), whole[:2]),
        (field, TEXT, 'GetRangeExtents', '(%d, 0, uint32 %d)' % (INT_MIN, SCREEN), none[:2]),
        (field, TEXT, 'GetRangeExtents', '(0, 1, uint32 7)', error),
        (field, TEXT, 'GetText', '(-5, %d)' % INT_MAX, ('reply', (text,))),
        (field, TEXT, 'GetText', '(0, 1)', ('reply', (text[0],))),
        (field, TEXT, 'GetCharacterExtents', '(%d, uint32 %d)' % (INT_MAX, SCREEN), error),
        (field, TEXT, 'GetCharacterAtOffset', '(-1,)', error),
        (field, TEXT, 'GetCharacterAtOffset', '(0,)', ('reply', (ord(text[0]),))),
        (field, TEXT, 'GetAttributes', '(%d,)' % INT_MIN, error),
        (field, TEXT, 'GetSelection', '(5,)', error),
        (field, TEXT, 'GetTextAfterOffset', '(%d, uint32 %d)' % (length + 1, WORD_START), error),
        (field, TEXT, 'GetBoundedRanges', '(%d, %d, %d, %d, uint32 %d, uint32 %d, uint32 %d)'
         % (x, y, width, height, SCREEN, CLIP_BOTH, CLIP_BOTH),
         lambda a: a == ('reply', ([(0, length, text, '')],), 'a(iisv)')),
        (field, TEXT, 'GetBoundedRanges', '(%d, %d, 10, %d, uint32 %d, uint32 %d, uint32 %d)'
         % (x - 1000, y, height, SCREEN, CLIP_NONE, CLIP_NONE),
         lambda a: a == ('reply', ([],), 'a(iisv)')),
        (field, TEXT, 'GetBoundedRanges', '(%d, %d, %d, %d, uint32 %d, uint32 9, uint32 %d)'
         % (x, y, width, height, SCREEN, CLIP_NONE), error),
    )
    failures = 0
    for acc, interface, member, arguments, expected in cases:
        what = '%s.%s%s' % (interface.rsplit('.', 1)[1], member, arguments)
        started = time.monotonic()
        answer = program.call(acc.path, interface, member, arguments)
        took = time.monotonic() - started
        if not program.alive():
            problem = 'the program ended'
        elif answer is None:
            problem = 'no answer within %d s' % BOUND
        elif not (expected(answer) if callable(expected) else answer[:2] == expected):
            problem = 'answered %s' % (answer,)
        else:
            problem = None
        print('%s: %s (%.2f s)%s' % ('FAIL' if problem else 'ok', what, took,
                                      ': ' + problem if problem else ''))
        failures += problem is not None
    if failures:
        fail('%d calls went wrong' % failures)


main()
