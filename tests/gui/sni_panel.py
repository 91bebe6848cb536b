#!/usr/bin/python3
"""A desktop panel's side of the StatusNotifierItem tray, on the session bus,
as KDE Plasma, GNOME's AppIndicator extension and the Wayland panels speak it.

  sni_panel.py watcher [MODE]  the org.kde.StatusNotifierWatcher service,
                             printing each call it gets with its time; or
                             one that misbehaves, as a buggy panel or a
                             stale daemon would, by MODE:
                               silent   owns the name and never answers
                               many N   lists N icons of nobody's besides
                               lying    says a host is registered, lists
                                        no icon
                               named    lists icons as NAME@/PATH, as
                                        GNOME's AppIndicator extension does
                               stale    as KDE's kded5 was seen once a
                                        host had been there: says a host is
                                        registered, lists every icon ever
                                        registered, signals nothing
                               introspect-late, introspect-never
                                        answers Introspect 4 s late, or
                                        never; all else at once
                               slow     every answer 250 ms late
                               flood    signals a host and an icon of
                                        nobody's registered, 250 a second each
                               away-at-ask
                                        answers the program's first question
                                        whether a host is registered, then
                                        has its hosts leave for 300 ms
  sni_panel.py host LOG [flap S]  a host: registers with the watcher (again
                             after a watcher restart) and appends
                             "registered" to LOG then, and "shown SERVICE
                             TIP" for each live item it learns of. SIGUSR1
                             has it leave the bus for 300 ms, as a panel
                             that restarts; "flap S" has it come and go
                             every 100 ms for S seconds, then stay

and, as a panel asks an item (the program's: the last registered whose
owner is on the bus):

  sni_panel.py host-registered   exit 0 if the watcher has a host
  sni_panel.py items             the registered items, one a line
  sni_panel.py item-of PID       the registered item whose bus name PID owns
  sni_panel.py shown LOG PID     exit 0 if the host of LOG, as it last
                                 registered, has shown an item of PID's
  sni_panel.py tip               the tool tip's title
  sni_panel.py icon DIR          IconPixmap as DIR/WxH.pam, one file a size
  sni_panel.py activate          a left click: Activate(x, y)
  sni_panel.py menu              the exported menu: "ID TYPE LABEL" a line
  sni_panel.py click LABEL [N]   the "clicked" event on the item so labelled,
                                 N times (once unless given), each sent
                                 without waiting for the command to end
"""
import os
import signal
import sys
import time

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


def entry_of(name, path, mode):
    # GNOME's extension lists an item as NAME@/PATH, the others as NAME/PATH.
    return name + ('@' if mode == 'named' else '') + path


def split(entry):
    """An item's bus name and object path, from either form of its entry."""
    if '@' in entry:
        return tuple(entry.split('@', 1))
    name, path = entry.split('/', 1)
    return name, '/' + path


def hold_introspection(bus, delay):
    """Introspect answered delay ms late, or never when delay is None, with
    the watcher's interface as GDBus would describe it."""
    def answer(message):
        path = message.get_path()
        inner = WATCHER_XML[len('<node>'):-len('</node>')] if path == WATCHER_PATH else ''
        child = '<node name="%s"/>' % WATCHER_PATH[1:] if path == '/' else ''
        reply = Gio.DBusMessage.new_method_reply(message)
        reply.set_body(GLib.Variant('(s)', ('<node>%s%s</node>' % (inner, child),)))
        bus.send_message(reply, Gio.DBusSendMessageFlags.NONE)
        return False

    def held(_bus, message, incoming):
        if not (incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL
                and message.get_interface() == 'org.freedesktop.DBus.Introspectable'):
            return message
        if delay is not None:
            GLib.timeout_add(delay, answer, message)
        return None
    bus.add_filter(held)


# How late each misbehaving watcher answers, in ms: Introspect, and the rest.
LATE = {'slow': (250, 250), 'introspect-late': (4000, 0), 'introspect-never': (None, 0)}


def run_watcher(mode=None, count=0):
    bus = session()
    if mode == 'silent':
        # Every call to it is dropped unread: no answer, no error.
        bus.add_filter(lambda _bus, message, incoming: None if incoming and message.get_message_type()
                       == Gio.DBusMessageType.METHOD_CALL else message)
        own(bus, WATCHER)
        GLib.MainLoop().run()
    introspection, late = LATE.get(mode, (0, 0))
    if introspection != 0:
        hold_introspection(bus, introspection)
    items, hosts = [], []
    others = [entry_of('org.example.Item%d' % i, '/StatusNotifierItem', mode) for i in range(int(count))]

    def emit(name, args=None):
        if not bus.is_closed() and mode != 'stale':
            bus.emit_signal(None, WATCHER_PATH, WATCHER, name, args)

    listed = {}

    def prop(name):
        # Made once per change of the items: a long list takes long.
        if listed.get('items') != items:
            listed['items'] = list(items)
            listed['variant'] = GLib.Variant.new_strv([] if mode == 'lying' else others + items)
            listed['variant'].get_data_as_bytes()  # serialised once, not at every answer
        return {'RegisteredStatusNotifierItems': listed['variant'],
                'IsStatusNotifierHostRegistered': GLib.Variant('b', bool(hosts) or mode in ('lying', 'stale')),
                'ProtocolVersion': GLib.Variant('i', 0)}[name]

    asked = {'done': False}

    def program_asks(sender, args):
        if mode != 'away-at-ask' or asked['done'] or args[1:] != ('IsStatusNotifierHostRegistered',):
            return False
        pid = bus_call(bus, 'GetConnectionUnixProcessID', GLib.Variant('(s)', (sender,)), '(u)')[0]
        with open('/proc/%d/comm' % pid, encoding='utf-8') as comm:
            asked['done'] = comm.read().strip() == 'zvonibor'
        return asked['done']

    def hosts_away():
        # Gone for the watcher at once, whatever the next question's race
        # with their leaving the bus; each comes back as it registers again.
        for host in list(hosts):
            hosts.remove(host)
            emit('StatusNotifierHostUnregistered')
            os.kill(int(host.rsplit('-', 1)[1]), signal.SIGUSR1)

    def answer(sender, interface, name, args):
        if interface == PROPERTIES:
            if program_asks(sender, args):
                reply = GLib.Variant('(v)', (prop(args[1]),))
                hosts_away()
                return reply
            if name == 'GetAll':
                return GLib.Variant('(a{sv})', ({key: prop(key) for key in (
                    'RegisteredStatusNotifierItems', 'IsStatusNotifierHostRegistered', 'ProtocolVersion')},))
            return GLib.Variant('(v)', (prop(args[1]),))
        service = args[0]
        if name == 'RegisterStatusNotifierItem':
            # An item names its bus name, or only its object path on the
            # caller's connection.
            entry = entry_of(sender, service, mode) if service.startswith('/') else \
                entry_of(service, '/StatusNotifierItem', mode)
            if entry not in items:
                items.append(entry)
                emit('StatusNotifierItemRegistered', GLib.Variant('(s)', (entry,)))
        elif service not in hosts:
            hosts.append(service)
            emit('StatusNotifierHostRegistered')
        return None

    def method(_bus, sender, _path, interface, name, parameters, invocation):
        # The properties come here too, as no getter is registered: their
        # answers can wait as the methods' do.
        print('%.3f %s %s %s' % (time.time(), sender, name, parameters), flush=True)

        def reply():
            invocation.return_value(answer(sender, interface, name, parameters.unpack()))
            return False
        if late:
            GLib.timeout_add(late, reply)
        else:
            reply()

    def gone(name):
        if mode == 'stale':
            return
        for entry in [e for e in items if split(e)[0] == name]:
            items.remove(entry)
            emit('StatusNotifierItemUnregistered', GLib.Variant('(s)', (entry,)))
        if name in hosts:
            hosts.remove(name)
            emit('StatusNotifierHostUnregistered')

    def flood():
        emit('StatusNotifierHostRegistered')
        emit('StatusNotifierItemRegistered', GLib.Variant('(s)', ('org.example.Flood/StatusNotifierItem',)))
        return True

    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    bus.register_object(WATCHER_PATH, info, method, None, None)
    on_name_lost(bus, gone)
    own(bus, WATCHER)
    if mode == 'flood':
        GLib.timeout_add(4, flood)
    GLib.MainLoop().run()


def connect():
    """A connection of its own, which closes without ending the process."""
    address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def bus_call(bus, method, args, reply):
    return call(bus, 'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', method, args, reply)


def run_host(log, flap=None, seconds=0):
    name = 'org.kde.StatusNotifierHost-%d' % os.getpid()
    here = {'bus': None}

    def write(line):
        with open(log, 'a', encoding='utf-8') as out:
            out.write(line + '\n')

    def show(bus, entry):
        # Only the items whose owners are on the bus, as panels do.
        try:
            if not bus_call(bus, 'NameHasOwner', GLib.Variant('(s)', (split(entry)[0],)), '(b)')[0]:
                return
            tip = get(bus, *split(entry), ITEM, 'ToolTip')[2]
        except GLib.Error as error:
            tip = 'unreadable: ' + error.message
        write('shown %s %s' % (entry, tip))

    def register(bus):
        try:
            call(bus, WATCHER, WATCHER_PATH, WATCHER, 'RegisterStatusNotifierHost', GLib.Variant('(s)', (name,)))
            write('registered')
            live = set(bus_call(bus, 'ListNames', None, '(as)')[0])
            for entry in get(bus, WATCHER, WATCHER_PATH, WATCHER, 'RegisteredStatusNotifierItems'):
                if split(entry)[0] in live:
                    show(bus, entry)
        except GLib.Error:
            pass  # no watcher yet: registered when one comes

    def come():
        bus = here['bus'] = connect()
        own(bus, name)

        def watcher_changed(_bus, _sender, _path, _interface, _member, parameters):
            if parameters.unpack()[0] == WATCHER and parameters.unpack()[2]:
                register(bus)

        bus.signal_subscribe('org.freedesktop.DBus', 'org.freedesktop.DBus', 'NameOwnerChanged',
                             '/org/freedesktop/DBus', None, Gio.DBusSignalFlags.NONE, watcher_changed)
        bus.signal_subscribe(None, WATCHER, 'StatusNotifierItemRegistered', WATCHER_PATH, None,
                             Gio.DBusSignalFlags.NONE, lambda *a: show(bus, a[5].unpack()[0]))
        register(bus)
        return False

    def go():
        here['bus'].close_sync(None)
        here['bus'] = None

    def away():
        if here['bus']:
            go()
            GLib.timeout_add(300, come)
        return True

    def flip(left):
        if here['bus']:
            go()
        else:
            come()
        if left > 1:
            GLib.timeout_add(100, flip, left - 1)
        elif not here['bus']:
            come()
        return False

    come()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, away)
    if flap == 'flap':
        GLib.timeout_add(100, flip, int(float(seconds) * 10))
    GLib.MainLoop().run()


def live_items(bus):
    """The registered items whose owners are on the bus, in the watcher's
    order."""
    live = set(bus_call(bus, 'ListNames', None, '(as)')[0])
    return [e for e in get(bus, WATCHER, WATCHER_PATH, WATCHER, 'RegisteredStatusNotifierItems')
            if split(e)[0] in live]


def the_item(bus):
    items = live_items(bus)
    if not items:
        sys.exit('no item registered')
    return split(items[-1])


def owned_by(bus, entry, pid):
    try:
        return bus_call(bus, 'GetConnectionUnixProcessID', GLib.Variant('(s)', (split(entry)[0],)), '(u)')[0] == pid
    except GLib.Error:
        return False  # gone since


def shown_since_registered(bus, log, pid):
    """Whether the host of LOG, since it last registered, has shown an item
    that PID owns."""
    shown = []
    with open(log, encoding='utf-8') as lines:
        for line in lines:
            if line == 'registered\n':
                shown = []
            elif line.startswith('shown '):
                shown.append(line.split()[1])
    return any(owned_by(bus, e, pid) for e in shown)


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
        return run_host(*args)
    bus = session()
    if command == 'host-registered':
        sys.exit(0 if get(bus, WATCHER, WATCHER_PATH, WATCHER, 'IsStatusNotifierHostRegistered') else 1)
    if command == 'items':
        print('\n'.join(get(bus, WATCHER, WATCHER_PATH, WATCHER, 'RegisteredStatusNotifierItems')))
        return None
    if command == 'item-of':
        own_items = [e for e in live_items(bus) if owned_by(bus, e, int(args[0]))]
        if not own_items:
            sys.exit('no item of %s registered' % args[0])
        print('\n'.join(own_items))
        return None
    if command == 'shown':
        sys.exit(0 if os.path.exists(args[0]) and shown_since_registered(bus, args[0], int(args[1])) else 1)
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
