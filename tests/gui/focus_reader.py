#!/usr/bin/python3
"""Prints, as a screen reader learns them through AT-SPI, the control of the
running program that holds the keyboard focus, as "role: name: description",
and on a second line every setting of the main window: the state of each
check box and radio button, the value of each field and slider, the chosen
sound."""
import sys

import pyatspi


def descendants(root):
    for child in root:
        if child is not None:
            yield child
            yield from descendants(child)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    app = next((a for a in desktop if a is not None and a.name == 'zvonibor'), None)
    if app is None:
        sys.exit('the program is not on the accessibility bus')
    focused = [a for a in descendants(app) if a.getState().contains(pyatspi.STATE_FOCUSED)]
    print(' / '.join('%s: %s: %s' % (a.getRoleName(), a.name, a.description) for a in focused))
    main_window = next((w for w in app if w is not None and w.name == 'Звонибор'), None)
    settings = []
    for a in descendants(main_window) if main_window else ():
        role = a.getRole()
        if role in (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON):
            settings.append('%s=%d' % (a.name, a.getState().contains(pyatspi.STATE_CHECKED)))
        elif role in (pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER):
            settings.append('%s=%g' % (a.name, a.queryValue().currentValue))
        elif role == pyatspi.ROLE_COMBO_BOX:
            settings.append('sound=%s' % a.name)
    print(' '.join(settings))


main()
