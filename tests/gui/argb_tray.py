#!/usr/bin/python3
"""A stand-in X11 tray that offers its icons a visual with alpha
(_NET_SYSTEM_TRAY_VISUAL), as compositing panels do, and docks each into a
transparent slot SIDE pixels square of its own window.

  argb_tray.py run SIDE LOG    runs the tray; appends "docked WINDOW" to LOG
  argb_tray.py shot WINDOW OUT writes the window's pixels as the server has
                               them (32-bit, premultiplied) to OUT
"""
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

REQUEST_DOCK = 0


def argb_visual(screen):
    for depth in screen.allowed_depths:
        if depth.depth == 32:
            for visual in depth.visuals:
                if visual.visual_class == X.TrueColor:
                    return visual.visual_id
    sys.exit("no 32-bit visual")


def run(side, log):
    d = display.Display()
    screen = d.screen()
    root = screen.root
    visual = argb_visual(screen)
    colormap = root.create_colormap(visual, X.AllocNone)
    slot = root.create_window(600, 700, side, side, 0, 32, X.InputOutput, visual, background_pixel=0,
                              border_pixel=0, colormap=colormap, override_redirect=1)
    slot.map()
    manager = root.create_window(-1, -1, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent)
    manager.change_property(d.intern_atom("_NET_SYSTEM_TRAY_VISUAL"), Xatom.VISUALID, 32, [visual])
    selection = d.intern_atom("_NET_SYSTEM_TRAY_S%d" % d.get_default_screen())
    manager.set_selection_owner(selection, X.CurrentTime)
    root.send_event(event.ClientMessage(window=root, client_type=d.intern_atom("MANAGER"),
                                        data=(32, [X.CurrentTime, selection, manager.id, 0, 0])),
                    event_mask=X.StructureNotifyMask)
    d.flush()
    opcode = d.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
    while True:
        e = d.next_event()
        if e.type != X.ClientMessage or e.client_type != opcode or e.data[1][1] != REQUEST_DOCK:
            continue
        icon = d.create_resource_object("window", e.data[1][2])
        icon.reparent(slot, 0, 0)
        icon.configure(width=side, height=side)
        icon.map()
        d.sync()
        with open(log, "a") as f:
            f.write("docked %d\n" % icon.id)


def shot(window, out):
    d = display.Display()
    w = d.create_resource_object("window", int(window, 0))
    g = w.get_geometry()
    with open(out, "wb") as f:
        f.write(w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "run":
        run(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "shot":
        shot(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
