#!/usr/bin/python3
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the main window of a running pegelwart through the AT-SPI accessibility tree, as a screen
reader does, and checks that every control can be found, read and used that way.

Run by run-a11y.sh on a private X server and session bus; exits 0 when every check holds, 1 with a
list of what is missing otherwise. Every wait has a deadline, so the checker never hangs.
"""
import argparse
import ctypes
import ctypes.util
import socket
import subprocess
import sys
import time
import traceback

import pyatspi
from gi.repository import Atspi

APP_NAME = "Pegelwart"
FRAME_NAME = "Pegelwart"
BUTTONS = ["Prüfen", "Ausblenden", "Info", "Hilfe", "Ende"]
CHECK_BOXES = ["Benutze LAN", "Benutze Proxy", "Autostart", "Autostop", "3D-Darstelllung"]
ENTRIES = ["Domain-Name", "Limit in MB", "Login", "Passwort"]
PASSWORD_ENTRY = "Passwort"
GROUPS = ["Monatlicher Traffic in MB", "Einstellungen", "Steuerung"]
STATUS_NAME = "Status"

TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT}
GROUP_ROLES = {pyatspi.ROLE_PANEL, pyatspi.ROLE_GROUPING, pyatspi.ROLE_SECTION}
DIALOG_ROLES = {pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG}
BOUNDARIES = {
    "character": pyatspi.TEXT_BOUNDARY_CHAR,
    "word start": pyatspi.TEXT_BOUNDARY_WORD_START,
    "word end": pyatspi.TEXT_BOUNDARY_WORD_END,
    "sentence": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "line": pyatspi.TEXT_BOUNDARY_LINE_START,
}
# Letters and digits only, so that no encoding step on the way can hide a leak from the search.
SECRETS = ["Geheim7Wort", "Zweites9Kennwort", "Drittes4Losung"]
POLL = 0.05


def wait_for(probe, seconds):
    """Calls probe until it returns something true or the time is up; returns its last result."""
    deadline = time.monotonic() + seconds
    while True:
        result = call_quietly(probe)
        if result or time.monotonic() >= deadline:
            return result
        time.sleep(POLL)


class Unresponsive(Exception):
    """The program did not answer a call in time: nothing more can be read from it."""


def call_quietly(function, default=None):
    """An object can vanish between two calls; that reads as 'not there', not as a crash."""
    try:
        return function()
    except Exception as error:  # GLib.Error, NotImplementedError, LookupError from a stale object
        if "Did not receive a reply" in str(error):
            raise Unresponsive(str(error)) from error
        return default


def walk(node):
    """Every accessible object below node, node first."""
    found = [node]
    for index in range(call_quietly(lambda: node.childCount, 0)):
        child = call_quietly(lambda: node.getChildAtIndex(index))
        if child is not None:
            found.extend(walk(child))
    return found


def has_state(node, state):
    return bool(call_quietly(lambda: node.getState().contains(state), False))


def role_name(node):
    return call_quietly(node.getRoleName, "?")


def describe(node):
    return "%s %r" % (role_name(node), call_quietly(lambda: node.name, "?"))


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def text_of(node):
    """The text that the Text interface exposes, or None without that interface."""
    text = call_quietly(node.queryText)
    if text is None:
        return None
    return call_quietly(lambda: text.getText(0, -1), "")


def press(node, wanted=("press", "click", "activate")):
    """Runs the node's press action through the Action interface; False where it has none."""
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index).lower() in wanted:
            return bool(action.doAction(index))
    return False


def process_alive(pid):
    """False once the program has ended (a zombie counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def tray_host_present():
    """True where an XEmbed tray host owns the tray selection of screen 0."""
    libx11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    libx11.XOpenDisplay.restype = ctypes.c_void_p
    libx11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    libx11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    libx11.XInternAtom.restype = ctypes.c_ulong
    libx11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    libx11.XGetSelectionOwner.restype = ctypes.c_ulong
    libx11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = libx11.XOpenDisplay(None)
    if not display:
        return False
    try:
        atom = libx11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)
        return libx11.XGetSelectionOwner(display, atom) != 0
    finally:
        libx11.XCloseDisplay(display)


class Checker:
    """Collects every failed check, so one run names all that is missing."""

    def __init__(self, pid):
        self.pid = pid
        self.failures = []
        self.app = None
        self.frame = None

    def fail(self, message):
        self.failures.append(message)
        print("FAIL: " + message, flush=True)

    def passed(self, message):
        print("ok:   " + message, flush=True)

    def expect(self, condition, ok_message, fail_message):
        if condition:
            self.passed(ok_message)
        else:
            self.fail(fail_message)
        return condition

    # --- finding the program ---------------------------------------------------------------

    def find_application(self, seconds):
        def probe():
            if self.pid and not process_alive(self.pid):
                raise SystemExit("FAIL: the program ended before it appeared on the accessibility bus")
            desktop = pyatspi.Registry.getDesktop(0)
            apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
            return next((app for app in apps if app is not None and app.name == APP_NAME), None)

        return wait_for(probe, seconds)

    def find_frame(self, seconds):
        def probe():
            for node in self.top_levels():
                if node.getRole() == pyatspi.ROLE_FRAME and node.name == FRAME_NAME:
                    if has_state(node, pyatspi.STATE_SHOWING):
                        return node
            return None

        return wait_for(probe, seconds)

    def top_levels(self):
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)]

    def start(self, seconds):
        self.app = self.find_application(seconds)
        if self.app is None:
            self.fail("no application named %r on the accessibility bus after %d s" % (APP_NAME, seconds))
            return False
        # No main loop runs here to keep a cache current: every read goes to the program.
        self.app.setCacheMask(Atspi.Cache.NONE)
        self.passed("application %r is on the accessibility bus" % APP_NAME)
        self.frame = self.find_frame(seconds)
        if self.frame is None:
            names = [describe(node) for node in call_quietly(self.top_levels, [])]
            self.fail("no showing frame named %r; the application shows %s" % (FRAME_NAME, names))
            return False
        self.passed("frame %r is showing" % FRAME_NAME)
        return True

    def named(self, roles, name):
        """The one node below the frame with one of roles and this name; reports what is there instead."""
        nodes = walk(self.frame)
        matches = [n for n in nodes if call_quietly(n.getRole) in roles and call_quietly(lambda: n.name) == name]
        if len(matches) == 1:
            return matches[0]
        kind = " or ".join(sorted(Atspi.role_get_name(r) for r in roles))
        if matches:
            self.fail("%d objects of role %s are named %r; a screen reader cannot tell them apart" %
                      (len(matches), kind, name))
            return matches[0]
        same_name = [describe(n) for n in nodes if call_quietly(lambda: n.name) == name]
        same_role = [repr(call_quietly(lambda: n.name)) for n in nodes if call_quietly(n.getRole) in roles]
        self.fail("no %s named %r (objects with that name: %s; names of that role: %s)" %
                  (kind, name, same_name or "none", ", ".join(same_role) or "none"))
        return None

    # --- the checks -------------------------------------------------------------------------

    def check_controls(self):
        """Every control by role and name; returns them for the later checks."""
        found = {}
        for name in BUTTONS:
            found[name] = self.named({pyatspi.ROLE_PUSH_BUTTON}, name)
        for name in CHECK_BOXES:
            found[name] = self.named({pyatspi.ROLE_CHECK_BOX}, name)
        for name in ENTRIES:
            found[name] = self.named(TEXT_ROLES, name)
        for name in GROUPS:
            found[name] = self.named(GROUP_ROLES, name)
        found[STATUS_NAME] = self.named({pyatspi.ROLE_LABEL, pyatspi.ROLE_STATUS_BAR}, STATUS_NAME)
        present = [name for name, node in found.items() if node is not None]
        self.passed("found by role and name: %s" % ", ".join(present))
        return found

    def check_entries_editable(self, found):
        for name in ENTRIES:
            node = found.get(name)
            if node is not None:
                self.expect(call_quietly(node.queryEditableText) is not None,
                            "input box %r offers the EditableText interface" % name,
                            "input box %r offers no EditableText interface: it cannot be filled in" % name)

    def check_check_button_disabled(self, found):
        node = found.get("Prüfen")
        if node is None:
            return
        sensitive = has_state(node, pyatspi.STATE_SENSITIVE) or has_state(node, pyatspi.STATE_ENABLED)
        self.expect(not sensitive, "'Prüfen' is present but not enabled while the account fields are empty",
                    "'Prüfen' is enabled although the account fields are empty")

    def check_extents(self, found):
        window = extents(self.frame)
        misplaced = [node for node in found.values() if node is not None and not self.placed_inside(node, window)]
        if not misplaced:
            self.passed("every control found has a non-empty place inside the window %s" % (window,))

    def placed_inside(self, node, window):
        box = call_quietly(lambda: extents(node))
        if box is None:
            self.fail("%s has no Component interface: no place on screen" % describe(node))
            return False
        x, y, w, h = box
        wx, wy, ww, wh = window
        if w > 0 and h > 0 and x >= wx and y >= wy and x + w <= wx + ww and y + h <= wy + wh:
            return True
        self.fail("%s has extents %s, not a non-empty box inside the window %s" % (describe(node), box, window))
        return False

    def check_password_box(self, found):
        node = found.get(PASSWORD_ENTRY)
        if node is None:
            return
        self.expect(node.getRole() == pyatspi.ROLE_PASSWORD_TEXT, "%r has the password text role" % PASSWORD_ENTRY,
                    "%r has role %s, not password text: a screen reader may speak it" % (PASSWORD_ENTRY,
                                                                                         role_name(node)))
        editable = call_quietly(node.queryEditableText)
        if editable is None:
            return
        self.type_secret(node, SECRETS[0], lambda: editable.insertText(0, SECRETS[0], len(SECRETS[0])), "insertText")
        self.type_secret(node, SECRETS[1], lambda: editable.setTextContents(SECRETS[1]), "setTextContents")

    def type_secret(self, node, secret, write, how):
        write()
        text = node.queryText()
        typed = wait_for(lambda: text.characterCount == len(secret), 2)
        if not typed:
            self.fail("typing %d characters into %r through EditableText.%s left %s characters: the check of its "
                      "secrecy proves nothing" % (len(secret), PASSWORD_ENTRY, how, text.characterCount))
            return
        leaks = [where for where, value in self.readings(node) if secret in value]
        self.expect(not leaks, "the text typed into %r through %s stays hidden (%d characters, no clear text)" %
                    (PASSWORD_ENTRY, how, len(secret)),
                    "the clear password typed into %r through %s is readable via %s" %
                    (PASSWORD_ENTRY, how, ", ".join(leaks)))

    def readings(self, node):
        """Everything a screen reader can read from a text object, as (where, text) pairs."""
        text = node.queryText()
        count = text.characterCount
        found = [("name", node.name), ("description", node.description),
                 ("attributes", " ".join(call_quietly(node.getAttributes, []))),
                 ("Text.getText", call_quietly(lambda: text.getText(0, -1), ""))]
        characters = "".join(chr(call_quietly(lambda: text.getCharacterAtOffset(i), 0) or 0x20) for i in range(count))
        found.append(("Text.getCharacterAtOffset", characters))
        # Not at the offset after the last character: there a plain line edit of Qt 6.4 loops forever
        # on word boundaries, and the rest of the run would read nothing.
        for label, boundary in BOUNDARIES.items():
            for reader in ("getTextAtOffset", "getTextBeforeOffset", "getTextAfterOffset"):
                pieces = [call_quietly(lambda: getattr(text, reader)(i, boundary), ("",))[0] for i in range(count)]
                found.append(("Text.%s(%s)" % (reader, label), "".join(pieces)))
        return found

    def activate_window(self):
        """Gives the window the input focus, as a user's click would; without it no box loses focus."""
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % FRAME_NAME],
                             capture_output=True, text=True, timeout=5).stdout.split()
        for window in ids:
            subprocess.run(["xdotool", "windowfocus", window], capture_output=True, timeout=5)
        return wait_for(lambda: has_state(self.frame, pyatspi.STATE_ACTIVE), 5)

    def fill_account_fields(self, found, domain):
        """Fills the boxes the way a screen reader user does: focus a box, write, go to the next."""
        values = [("Domain-Name", domain), ("Login", "anna"), (PASSWORD_ENTRY, SECRETS[2]), ("Limit in MB", "100")]
        for name, value in values:
            if not self.focus(found[name]):
                return False
            found[name].queryEditableText().setTextContents(value)
        # Leaving the last box is what stores it.
        return self.focus(found[values[0][0]])

    def focus(self, node):
        node.queryComponent().grabFocus()
        if wait_for(lambda: has_state(node, pyatspi.STATE_FOCUSED), 3):
            return True
        self.fail("%s did not take the focus through Component.grabFocus" % describe(node))
        return False

    def check_status_and_secrets(self, found):
        """Runs a check that the server refuses, then reads the status it leaves and every text shown."""
        if any(found.get(name) is None for name in ENTRIES + ["Prüfen", STATUS_NAME]):
            self.fail("status check skipped: the controls it needs are missing")
            return
        if not self.activate_window():
            self.fail("status check skipped: the window could not be given the input focus")
            return
        # A bound port that does not listen refuses at once, and nothing leaves this machine.
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            if not self.fill_account_fields(found, "127.0.0.1:%d" % closed.getsockname()[1]):
                return
            if not self.expect(wait_for(lambda: has_state(found["Prüfen"], pyatspi.STATE_SENSITIVE), 5),
                               "'Prüfen' becomes enabled once the account fields are filled",
                               "'Prüfen' stays disabled after the account fields were filled"):
                return
            press(found["Prüfen"])
            alert = wait_for(self.open_dialog, 10)
        self.expect(alert is not None, "a refused check shows its message as %s" % (alert and describe(alert)),
                    "no message window appeared after 'Prüfen' was pressed with an unreachable server")
        self.check_status_readable(found[STATUS_NAME])
        self.check_no_secret_anywhere()
        if alert is not None:
            self.close_dialog(alert)

    def open_dialog(self):
        for node in self.top_levels():
            if node.getRole() in DIALOG_ROLES and has_state(node, pyatspi.STATE_SHOWING):
                return node
        return None

    def check_status_readable(self, status):
        def exposed():
            texts = [text_of(status) or "", status.description]
            return " ".join(t.strip() for t in texts if t and t.strip())

        shown = wait_for(exposed, 3)
        self.expect(shown, "the status label exposes the status text %r" % shown,
                    "the status text is not readable: after a refused check the label exposes only name %r, "
                    "description %r and %s" % (status.name, status.description,
                                               "no Text interface" if text_of(status) is None
                                               else "Text %r" % text_of(status)))

    def check_no_secret_anywhere(self):
        leaks = []
        for top in self.top_levels():
            for node in walk(top):
                values = [call_quietly(lambda: node.name, ""), call_quietly(lambda: node.description, "")]
                if call_quietly(node.getRole) != pyatspi.ROLE_PASSWORD_TEXT:
                    values.append(text_of(node) or "")
                if any(SECRETS[2] in value for value in values):
                    leaks.append(describe(node))
        self.expect(not leaks, "the password appears nowhere in the accessibility tree, message window included",
                    "the clear password is readable in: %s" % ", ".join(leaks))

    def close_dialog(self, dialog):
        buttons = [n for n in walk(dialog) if call_quietly(n.getRole) == pyatspi.ROLE_PUSH_BUTTON
                   and call_quietly(lambda: n.name) == "OK"]
        if buttons:
            press(buttons[0])
        closed = wait_for(lambda: self.open_dialog() is None, 5)
        self.expect(closed, "the message window closes through its 'OK' button",
                    "the message window did not close through an 'OK' button (buttons: %s)" %
                    [describe(n) for n in walk(dialog) if call_quietly(n.getRole) == pyatspi.ROLE_PUSH_BUTTON])

    def check_hide_action(self, found):
        node = found.get("Ausblenden")
        if node is None:
            return
        # The window hides only where a notification area can bring it back.
        if not wait_for(tray_host_present, 5):
            self.fail("no tray host owns _NET_SYSTEM_TRAY_S0: 'Ausblenden' cannot hide the window")
            return
        if not press(node):
            self.fail("'Ausblenden' offers no working press action")
            return
        hidden = wait_for(lambda: not has_state(self.frame, pyatspi.STATE_SHOWING)
                          and not has_state(self.frame, pyatspi.STATE_VISIBLE), 5)
        self.expect(hidden, "pressing 'Ausblenden' through the Action interface hides the window",
                    "the window is still showing after 'Ausblenden' was pressed through the Action interface")


def run_checks(checker, wait):
    if not checker.start(wait):
        return
    found = checker.check_controls()
    checker.check_entries_editable(found)
    checker.check_check_button_disabled(found)
    checker.check_extents(found)
    checker.check_password_box(found)
    checker.check_status_and_secrets(found)
    checker.check_hide_action(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid", type=int, default=0, help="process id of the program, to notice an early end")
    parser.add_argument("--wait", type=float, default=20, help="seconds to wait for the program to appear")
    arguments = parser.parse_args()
    # A program that stops answering fails the call in a few seconds instead of blocking the run.
    Atspi.set_timeout(3000, int(arguments.wait * 1000))

    checker = Checker(arguments.pid)
    try:
        run_checks(checker, arguments.wait)
    except Exception as error:  # a call outside call_quietly failed: report it, and what passed before
        if isinstance(error, Unresponsive) or "Did not receive a reply" in str(error):
            checker.fail("the program stopped answering the accessibility bus; the remaining checks were not run")
        else:
            traceback.print_exc()
            checker.fail("the checker stopped at %s: %s" % (type(error).__name__, error))
    if checker.failures:
        print("\n%d accessibility check(s) failed:" % len(checker.failures))
        for failure in checker.failures:
            print("  - " + failure)
        return 1
    print("\nall accessibility checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
