#!/usr/bin/python3
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
"""Switches the NetworkManager stand-in (python3-dbusmock's networkmanager template) on the bus
named by DBUS_SYSTEM_BUS_ADDRESS:
    nm-switch.py offline
    nm-switch.py online <type> <name> [state]
type is a connection type such as 802-3-ethernet or 802-11-wireless, state NetworkManager's
global state (70: connected to the Internet, 60: only to the site)."""
import re
import sys

import dbus

MANAGER = 'org.freedesktop.NetworkManager'
MANAGER_PATH = '/org/freedesktop/NetworkManager'

bus = dbus.SystemBus()
mock = dbus.Interface(bus.get_object(MANAGER, MANAGER_PATH), 'org.freedesktop.DBus.Mock')


def set_primary(path):
    # The template has no PrimaryConnection of its own; the first switch adds it.
    try:
        mock.AddProperty(MANAGER, 'PrimaryConnection', dbus.ObjectPath(path))
    except dbus.exceptions.DBusException:
        mock.SetProperty(MANAGER_PATH, MANAGER, 'PrimaryConnection', dbus.ObjectPath(path))


if sys.argv[1] == 'offline':
    mock.SetProperty(MANAGER_PATH, MANAGER, 'State', dbus.UInt32(20))
    set_primary('/')
else:
    kind, name = sys.argv[2], sys.argv[3]
    state = int(sys.argv[4]) if len(sys.argv) > 4 else 70
    path = MANAGER_PATH + '/ActiveConnection/' + re.sub('[^A-Za-z0-9]', '_', kind + '_' + name)
    try:
        mock.AddObject(path, MANAGER + '.Connection.Active',
                       {'Id': name, 'Type': kind, 'State': dbus.UInt32(2)}, dbus.Array([], signature='(ssss)'))
    except dbus.exceptions.DBusException as error:
        if 'already exists' not in str(error):
            raise
    set_primary(path)
    mock.SetProperty(MANAGER_PATH, MANAGER, 'State', dbus.UInt32(state))
