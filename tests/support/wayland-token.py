#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints an activation token of the running Wayland compositor, as a launcher gets one for the
program it starts: xdg_activation_v1.get_activation_token, then commit, spoken directly over the
compositor's socket ($XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, or WAYLAND_DISPLAY as a path)."""
import os
import socket
import struct
import sys


def string(text):
    data = text.encode() + b'\0'
    return struct.pack('<I', len(data)) + data + b'\0' * (-len(data) % 4)


def request(sock, obj, opcode, payload=b''):
    sock.sendall(struct.pack('<II', obj, (8 + len(payload)) << 16 | opcode) + payload)


def events(sock):
    buffer = b''
    while True:
        while len(buffer) >= 8:
            obj, word = struct.unpack('<II', buffer[:8])
            size = word >> 16
            if len(buffer) < size:
                break
            yield obj, word & 0xffff, buffer[8:size]
            buffer = buffer[size:]
        chunk = sock.recv(65536)
        if not chunk:
            raise SystemExit('compositor closed the connection')
        buffer += chunk


def read_string(payload, offset=0):
    length, = struct.unpack_from('<I', payload, offset)
    return payload[offset + 4:offset + 4 + length - 1].decode(), offset + 4 + length + (-length % 4)


def main():
    display = os.environ.get('WAYLAND_DISPLAY', 'wayland-0')
    path = display if display.startswith('/') else os.path.join(os.environ['XDG_RUNTIME_DIR'], display)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(path)
    DISPLAY, REGISTRY, SYNC, ACTIVATION, TOKEN = 1, 2, 3, 4, 5
    request(sock, DISPLAY, 1, struct.pack('<I', REGISTRY))  # get_registry
    request(sock, DISPLAY, 0, struct.pack('<I', SYNC))  # sync: its done ends the list of globals
    bound = False
    for obj, opcode, payload in events(sock):
        if obj == DISPLAY and opcode == 0:  # error
            raise SystemExit('protocol error')
        if obj == REGISTRY and opcode == 0 and not bound:  # global
            name, = struct.unpack_from('<I', payload)
            interface, offset = read_string(payload, 4)
            if interface == 'xdg_activation_v1':
                request(sock, REGISTRY, 0, struct.pack('<I', name) + string(interface) + struct.pack('<II', 1, ACTIVATION))
                request(sock, ACTIVATION, 1, struct.pack('<I', TOKEN))  # get_activation_token
                request(sock, TOKEN, 3)  # commit
                bound = True
        elif obj == SYNC and opcode == 0 and not bound:
            raise SystemExit('the compositor offers no xdg_activation_v1')
        elif obj == TOKEN and opcode == 0:  # done
            print(read_string(payload)[0])
            return


if __name__ == '__main__':
    main()
