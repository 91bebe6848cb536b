#!/usr/bin/python3
"""The program's fields answer at the end of their text, and with the run of
attributes at each offset, as GTK's entries do.

  text_ends.py entries   shows a GTK 3 window with one Gtk.Entry for each
                         text of TEXTS, until it is ended
  text_ends.py compare   asks that window's entries and the running
                         program's fields (a time field, with the texts that
                         fit in it, and the sound list's editor), each
                         holding each text in turn, for the text at, before
                         and after the end of the text, for every boundary
                         kind, and for the run of attributes at each offset
                         of the text; prints the table and ends with code 1
                         if any answer of the program's differs from GTK's

The end is offset len, where the caret stands after a click or typing, and
-1: GTK reads -1 as the end only where its answer there is the one at len,
and the row is compared with GTK's there; elsewhere the program's answer at
-1 must be its own at len, as Qt reads -1 as the length.

A run of attributes is compared by where it starts and ends, which Orca
speaks a line by, piece by piece: the attributes in it are each toolkit's
own (GTK's font and direction, none from Qt). A text without attributes is
one run, from 0 to its length. GTK 3.24 ends that run as many bytes into the
text as it has characters, short of the end of a text that is not ASCII;
there the row expects the end of the text, and shows what GTK gave."""
import sys

import pyatspi

from accessible_tree import accessibility_bus, call, descendants, fail, wait_for

TITLE = 'GTK entries'
TEXTS = (
    '20',  # two digits at the caret, as in a time field
    '5',  # one character, a sentence that Pango gives no marks
    '',
    'Alarm 7',  # a sound's name: its last word one character
    'Пора вставать. Уже семь.',  # words, two sentences, ending in a full stop
    'Будильник на 7:30 ',  # a word of digits cut by a colon, a space at the end
)
BOUNDARIES = ('CHAR', 'WORD_START', 'WORD_END', 'SENTENCE_START', 'SENTENCE_END', 'LINE_START', 'LINE_END')
CALLS = ('GetTextAtOffset', 'GetTextBeforeOffset', 'GetTextAfterOffset')
# The run at an offset: with the default attributes, without them, and as
# GetAttributes gives it.
RUNS = (('GetAttributeRun', 'with defaults', '(%d, true)'), ('GetAttributeRun', 'no defaults', '(%d, false)'),
        ('GetAttributes', '', '(%d,)'))
TEXT = 'org.a11y.atspi.Text'


def show_entries():
    import gi
    gi.require_version('Gtk', '3.0')
    from gi.repository import Gtk
    window = Gtk.Window(title=TITLE)
    column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    for text in TEXTS:
        entry = Gtk.Entry()
        entry.set_text(text)
        column.add(entry)
    window.add(column)
    window.connect('destroy', Gtk.main_quit)
    window.show_all()
    Gtk.main()


def window_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        for window in app or ():
            if window is not None and window.name == name:
                return window
    return None


def gtk_entries():
    window = wait_for(lambda: window_named(TITLE), 'no window "%s" on the accessibility bus' % TITLE)
    entries = [e for e in descendants(window) if e.getRole() == pyatspi.ROLE_TEXT]
    held = [e.queryText().getText(0, -1) for e in entries]
    if held != list(TEXTS):
        fail('the GTK entries hold %s' % held)
    return dict(zip(TEXTS, entries))


def program_fields():
    """The minutes of the time of day, which takes input at the start, and
    the sound list's editor, each with the most characters it holds."""
    window = wait_for(lambda: window_named('Звонибор'), 'no main window on the accessibility bus')
    minutes = next((a for a in descendants(window) if a.getRole() == pyatspi.ROLE_TEXT and a.name == 'Минуты'
                    and a.getState().contains(pyatspi.STATE_SENSITIVE)), None)
    sounds = next((a for a in descendants(window) if a.getRole() == pyatspi.ROLE_COMBO_BOX), None)
    editor = sounds and next((a for a in descendants(sounds) if a.getRole() == pyatspi.ROLE_TEXT), None)
    if minutes is None or editor is None:
        fail('no time field "Минуты" taking input or no editor in the sound list')
    return (('time field', minutes, 2), ('sound list', editor, None))


def answers(bus, acc, text):
    """Each call's answer at the end of the text, by (call, boundary,
    offset), and the range of each run, by (call, defaults, offset)."""
    found = {}
    for member in CALLS:
        for boundary in BOUNDARIES:
            for offset in (len(text), -1):
                found[member, boundary, offset] = call(
                    bus, acc, TEXT, member, '(%d, uint32 %d)' % (offset, BOUNDARIES.index(boundary)))
    for member, defaults, arguments in RUNS:
        for offset in range(len(text) + 1):
            kind, answer = call(bus, acc, TEXT, member, arguments % offset)
            found[member, defaults, offset] = (kind, answer[1:] if kind == 'reply' else answer)
    return found


def gtk_run_end(text):
    """Where GTK 3.24 ends the last run: the offset of the character that the
    byte as far into the text as it has characters falls in, or its end."""
    bytes_in = 0
    for offset, character in enumerate(text):
        if bytes_in >= len(text):
            return offset
        bytes_in += len(character.encode())
    return len(text)


def expected(gtk, program, text, key):
    """The answer the program must give to the call, and how the table
    shows it."""
    member, kind, offset = key
    answer = gtk[key]
    at_end = (member, kind, len(text))
    if kind in BOUNDARIES and offset == -1 and answer != gtk[at_end]:
        # GTK reads -1 as no end: Qt's own reading holds.
        return program[at_end], 'as at %d' % len(text)
    if kind not in BOUNDARIES and answer == ('reply', (0, gtk_run_end(text))) != ('reply', (0, len(text))):
        return ('reply', (0, len(text))), '%s (GTK: %s)' % ((0, len(text)), answer[1])
    return answer, str(answer[1])


def put(field, text):
    field.queryEditableText().setTextContents(text)
    wait_for(lambda: field.queryText().getText(0, -1) == text, 'the field did not take "%s"' % text)


def main():
    bus = accessibility_bus()
    gtk = {text: answers(bus, entry, text) for text, entry in gtk_entries().items()}
    failures = 0
    print('%-10s %-26s %-20s %-14s %-6s %-34s %s' % ('field', 'text', 'call', 'boundary', 'offset', 'GTK', 'program'))
    for field, acc, holds in program_fields():
        for text in TEXTS:
            if holds is not None and len(text) > holds:
                continue
            put(acc, text)
            program = answers(bus, acc, text)
            for key, answer in program.items():
                member, kind, offset = key
                right, shown = expected(gtk[text], program, text, key)
                problem = answer != right
                failures += problem
                print('%-10s %-26r %-20s %-14s %-6d %-34s %s%s' % (
                    field, text, member, kind, offset, shown, answer[1], '  <- FAIL' if problem else ''))
    if failures:
        fail('%d answers differ from GTK\'s' % failures)


if __name__ == '__main__':
    if sys.argv[1:] == ['entries']:
        show_entries()
    elif sys.argv[1:] == ['compare']:
        main()
    else:
        fail('usage: text_ends.py entries | compare')
