#!/usr/bin/python3
"""A client that asks for all properties of an application the moment the
accessibility registry announces it, as clients built on D-Bus proxies do.
Creates the file named by its argument once it would hear of it; then waits
up to 20 s for one application and checks that it answers GetAll with its
name."""
import sys

from gi.repository import Gio, GLib

ROOT = '/org/a11y/atspi/accessible/root'


def main():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None,
                                GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    loop = GLib.MainLoop()
    verdict = ['FAIL: no application was announced']

    def announced(connection, sender, path, interface, member, parameters):
        kind, _, _, child, _ = parameters.unpack()
        # The registry's root gains the application's root; applications
        # announce their windows on their own root.
        if kind != 'add' or child[1] != ROOT:
            return
        message = Gio.DBusMessage.new_method_call(child[0], ROOT, 'org.freedesktop.DBus.Properties', 'GetAll')
        message.set_body(GLib.Variant('(s)', ('org.a11y.atspi.Accessible',)))
        answer, _ = bus.send_message_with_reply_sync(message, Gio.DBusSendMessageFlags.NONE, 5000, None)
        if answer.get_message_type() == Gio.DBusMessageType.ERROR:
            verdict[0] = 'FAIL: GetAll at first contact: %s' % answer.get_error_name()
        else:
            verdict[0] = 'ok: GetAll at first contact: %s' % answer.get_body().unpack()[0]['Name']
        loop.quit()

    bus.signal_subscribe(None, 'org.a11y.atspi.Event.Object', 'ChildrenChanged', ROOT, None,
                         Gio.DBusSignalFlags.NONE, announced)
    # A round trip: the bus has the subscription once it answers.
    bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'GetId', None,
                  None, Gio.DBusCallFlags.NONE, 5000, None)
    open(sys.argv[1], 'w').close()
    GLib.timeout_add_seconds(20, loop.quit)
    loop.run()
    print(verdict[0], flush=True)
    return 0 if verdict[0].startswith('ok') else 1


sys.exit(main())
