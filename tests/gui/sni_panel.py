#!/usr/bin/python3
"""A desktop panel's side of the StatusNotifierItem tray, on the session bus,
as KDE Plasma, GNOME's AppIndicator extension and the Wayland panels speak it.

  sni_panel.py watcher [MODE]  the org.kde.StatusNotifierWatcher service; or
                             one that misbehaves, as a buggy panel or a
                             stale daemon would, by MODE:
                               silent   owns the name and never answers
                               many N   lists N icons of nobody's besides
                               lying    says a host is registered, lists
                                        no icon
  sni_panel.py host LOG      a host: registers with the watcher (again after a
                             watcher restart) and appends "shown SERVICE TIP"
                             to LOG for each item it learns of

and, as a panel asks an item (the program's, the last registered):

  sni_panel.py host-registered   exit 0 if the watcher has a host
  sni_panel.py items             the registered items, one a line
  sni_panel.py tip               the tool tip's title
  sni_panel.py icon DIR          IconPixmap as DIR/WxH.pam, one file a size
  sni_panel.py activate          a left click: Activate(x, y)
  sni_panel.py menu              the exported menu: "ID TYPE LABEL" a line
  sni_panel.py click LABEL [N]   the "clicked" event on the item so labelled,
                                 N times (once unless given), each sent
                                 without waiting for the command to end
"""
import os
import sys

from gi.repository import Gio, GLib

WATCHER = 'org.kde.StatusNotifierWatcher'
WATCHER_PATH = '/StatusNotifierWatcher'
ITEM = 'org.kde.StatusNotifierItem'
MENU = 'com.canonical.dbusmenu'
PROPERTIES = 'org.freedesktop.DBus.Properties'

WATCHER_XML = '''<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>'''


def session():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(bus, name, path, interface, method, args=None, reply=None):
    result = bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                           Gio.DBusCallFlags.NONE, 5000, None)
    return result.unpack() if result is not None else None


def get(bus, name, path, interface, prop):
    return call(bus, name, path, PROPERTIES, 'Get', GLib.Variant('(ss)', (interface, prop)), '(v)')[0]


def own(bus, name):
    flags = Gio.BusNameOwnerFlags.DO_NOT_QUEUE
    answer = call(bus, 'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
                  GLib.Variant('(su)', (name, int(flags))), '(u)')[0]
    if answer != 1:
        sys.exit('could not own ' + name)


def on_name_lost(bus, handler):
    """Calls handler(name) whenever a bus name loses its owner."""
    def changed(_bus, _sender, _path, _interface, _member, parameters):
        name, _old, new = parameters.unpack()
        if not new:
            handler(name)
    bus.signal_subscribe('org.freedesktop.DBus', 'org.freedesktop.DBus', 'NameOwnerChanged',
                         '/org/freedesktop/DBus', None, Gio.DBusSignalFlags.NONE, changed)


def run_watcher(mode=None, count=0):
    bus = session()
    if mode == 'silent':
        # Every call to it is dropped unread: no answer, no error.
        bus.add_filter(lambda _bus, message, incoming: None if incoming and message.get_message_type()
                       == Gio.DBusMessageType.METHOD_CALL else message)
        own(bus, WATCHER)
        GLib.MainLoop().run()
    items, hosts = [], []
    others = ['org.example.Item%d/StatusNotifierItem' % i for i in range(int(count))]

    def emit(signal, args=None):
        if not bus.is_closed():
            bus.emit_signal(None, WATCHER_PATH, WATCHER, signal, args)

    def method(_bus, sender, _path, _interface, name, parameters, invocation):
        service = parameters.unpack()[0]
        if name == 'RegisterStatusNotifierItem':
            # An item names its bus name, or only its object path on the
            # caller's connection.
            entry = sender + service if service.startswith('/') else service + '/StatusNotifierItem'
            if entry not in items:
                items.append(entry)
                emit('StatusNotifierItemRegistered', GLib.Variant('(s)', (entry,)))
        else:
            if service not in hosts:
                hosts.append(service)
                emit('StatusNotifierHostRegistered')
        invocation.return_value(None)

    listed = {}

    def prop(_bus, _sender, _path, _interface, name):
        # Made once per change of the items: a long list takes long.
        if listed.get('items') != items:
            listed['items'] = list(items)
            listed['variant'] = GLib.Variant.new_strv([] if mode == 'lying' else others + items)
            listed['variant'].get_data_as_bytes()  # serialised once, not at every answer
        return {'RegisteredStatusNotifierItems': listed['variant'],
                'IsStatusNotifierHostRegistered': GLib.Variant('b', bool(hosts) or mode == 'lying'),
                'ProtocolVersion': GLib.Variant('i', 0)}[name]

    def gone(name):
        for entry in [e for e in items if e.split('/', 1)[0] == name]:
            items.remove(entry)
            emit('StatusNotifierItemUnregistered', GLib.Variant('(s)', (entry,)))
        if name in hosts:
            hosts.remove(name)
            emit('StatusNotifierHostUnregistered')

    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    bus.register_object(WATCHER_PATH, info, method, prop, None)
    on_name_lost(bus, gone)
    own(bus, WATCHER)
    GLib.MainLoop().run()


def split(entry):
    name, path = entry.split('/', 1)
    return name, '/' + path


def run_host(log):
    bus = session()
    name = 'org.kde.StatusNotifierHost-%d' % os.getpid()
    own(bus, name)

    def show(entry):
        try:
            tip = get(bus, *split(entry), ITEM, 'ToolTip')[2]
        except GLib.Error as error:
            tip = 'unreadable: ' + error.message
        with open(log, 'a', encoding='utf-8') as out:
            out.write('shown %s %s\n' % (entry, tip))

    def register():
        try:
            call(bus, WATCHER, WATCHER_PATH, WATCHER, 'RegisterStatusNotifierHost', GLib.Variant('(s)', (name,)))
            # Only the items whose owners are on the bus, as panels do.
            live = set(call(bus, 'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                            'ListNames', None, '(as)')[0])
            for entry in get(bus, WATCHER, WATCHER_PATH, WATCHER, 'RegisteredStatusNotifierItems'):
                if split(entry)[0] in live:
                    show(entry)
        except GLib.Error:
            pass  # no watcher yet: registered when one comes

    def watcher_changed(_bus, _sender, _path, _interface, _member, parameters):
        if parameters.unpack()[0] == WATCHER and parameters.unpack()[2]:
            register()

    bus.signal_subscribe('org.freedesktop.DBus', 'org.freedesktop.DBus', 'NameOwnerChanged',
                         '/org/freedesktop/DBus', None, Gio.DBusSignalFlags.NONE, watcher_changed)
    bus.signal_subscribe(None, WATCHER, 'StatusNotifierItemRegistered', WATCHER_PATH, None,
                         Gio.DBusSignalFlags.NONE, lambda *a: show(a[5].unpack()[0]))
    register()
    GLib.MainLoop().run()


def the_item(bus):
    items = get(bus, WATCHER, WATCHER_PATH, WATCHER, 'RegisteredStatusNotifierItems')
    if not items:
        sys.exit('no item registered')
    return split(items[-1])


def send(bus, name, path, interface, method, args):
    """A call without waiting for its answer, as panels send clicks: the
    command may open a modal window that holds the answer back."""
    message = Gio.DBusMessage.new_method_call(name, path, interface, method)
    message.set_body(args)
    message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
    bus.send_message(message, Gio.DBusSendMessageFlags.NONE)
    bus.flush_sync(None)


def menu_items(bus, name, path):
    """The menu's top level as (id, properties) pairs."""
    _revision, layout = call(bus, name, path, MENU, 'GetLayout',
                             GLib.Variant('(iias)', (0, -1, [])), '(u(ia{sv}av))')
    return [(child[0], child[1]) for child in layout[2]]


def write_pam(folder, width, height, argb):
    """An ARGB32 picture, as the item sends it in network byte order, as a
    PAM file in RGBA order that ImageMagick reads."""
    rgba = bytearray(len(argb))
    rgba[0::4], rgba[1::4], rgba[2::4], rgba[3::4] = argb[1::4], argb[2::4], argb[3::4], argb[0::4]
    with open(os.path.join(folder, '%dx%d.pam' % (width, height)), 'wb') as out:
        out.write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (width, height))
        out.write(bytes(rgba))


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == 'watcher':
        return run_watcher(*args)
    if command == 'host':
        return run_host(args[0])
    bus = session()
    if command == 'host-registered':
        sys.exit(0 if get(bus, WATCHER, WATCHER_PATH, WATCHER, 'IsStatusNotifierHostRegistered') else 1)
    if command == 'items':
        print('\n'.join(get(bus, WATCHER, WATCHER_PATH, WATCHER, 'RegisteredStatusNotifierItems')))
        return None
    name, path = the_item(bus)
    if command == 'tip':
        print(get(bus, name, path, ITEM, 'ToolTip')[2])
    elif command == 'icon':
        for width, height, data in get(bus, name, path, ITEM, 'IconPixmap'):
            write_pam(args[0], width, height, bytes(data))
    elif command == 'activate':
        send(bus, name, path, ITEM, 'Activate', GLib.Variant('(ii)', (0, 0)))
    elif command in ('menu', 'click'):
        menu = get(bus, name, path, ITEM, 'Menu')
        entries = menu_items(bus, name, menu)
        if command == 'menu':
            for ident, props in entries:
                print(ident, props.get('type', 'standard'), props.get('label', ''))
            return None
        ident = next((i for i, props in entries if props.get('label') == args[0]), None)
        if ident is None:
            sys.exit('no menu item ' + args[0])
        for _ in range(int(args[1]) if len(args) > 1 else 1):
            send(bus, name, menu, MENU, 'Event', GLib.Variant('(isvu)', (ident, 'clicked', GLib.Variant('i', 0), 0)))
    else:
        sys.exit('unknown command ' + command)
    return None


if __name__ == '__main__':
    main()
