#!/usr/bin/env python3
"""Stands between PulseAudio's clients and the server, passing on their
frames whole with the descriptors they carry, and holds each connection
while it is being set up: just after the server's first answer, to the
client's authentication, as a server that stops answering would. SIGUSR1
starts the holding ("holding" is printed then) and ends it again
("passing"), letting the held connections go on, as does each newer
connection. Prints "held" for each connection held.

Usage: pulse_hold.py LISTEN_SOCKET SERVER_SOCKET
"""
import array
import signal
import socket
import struct
import sys
import threading

DESCRIPTOR = 20  # length, channel, offset (2), flags: 32 bits each
PACKET = 0xFFFFFFFF  # the channel of command packets
MAX_FDS = 8
# Room for the descriptors, and for the credentials that come with them to
# the socket that asks for them (struct ucred: 3 ints).
ANCILLARY = socket.CMSG_SPACE(MAX_FDS * 4) + socket.CMSG_SPACE(3 * 4)

holding = False
held = []  # events that let a held connection go on
lock = threading.Lock()


def receive(sock, size, fds):
    """Exactly size bytes, or less at the end of the connection."""
    data = b""
    while len(data) < size:
        chunk, ancillary, _, _ = sock.recvmsg(size - len(data), ANCILLARY)
        for level, kind, payload in ancillary:
            if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                fds.frombytes(payload[: len(payload) - len(payload) % 4])
        if not chunk:
            break
        data += chunk
    return data


def release():
    with lock:
        for go_on in held:
            go_on.set()
        held.clear()


def relay(source, target, from_server):
    answered = False
    try:
        while True:
            fds = array.array("i")
            descriptor = receive(source, DESCRIPTOR, fds)
            if len(descriptor) < DESCRIPTOR:
                break
            length, channel = struct.unpack(">II", descriptor[:8])
            payload = receive(source, length, fds)
            if len(payload) < length:
                break
            ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, fds.tobytes())] if fds else []
            target.sendmsg([descriptor + payload], ancillary)
            for fd in fds:
                socket.close(fd)
            if from_server and holding and channel == PACKET and not answered:
                go_on = threading.Event()
                with lock:
                    held.append(go_on)
                print("held", flush=True)
                go_on.wait()
            answered = answered or (from_server and channel == PACKET)
    except OSError:
        pass
    for sock in (source, target):
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    listen_path, server_path = sys.argv[1:3]

    def switch(*_):
        global holding
        holding = not holding
        if not holding:
            release()
        print("holding" if holding else "passing", flush=True)

    signal.signal(signal.SIGUSR1, switch)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(listen_path)
    listener.listen()
    while True:
        client, _ = listener.accept()
        release()
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        # The server shares its memory only with a client of its own user,
        # seen in the credentials that come with the client's first packet.
        # The kernel adds them to what this socket sends; else only once the
        # server has asked for them, which may be after that packet.
        server.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
        server.connect(server_path)
        for source, target, from_server in ((client, server, False), (server, client, True)):
            threading.Thread(target=relay, args=(source, target, from_server), daemon=True).start()


main()
