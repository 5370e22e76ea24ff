#!/usr/bin/python3
"""Kelvane through a screen reader's eyes: the real program under Xvfb on a
D-Bus session of its own, read through AT-SPI as a screen reader reads it.

After a small file is opened, the grid is an accessible table with the
file's counts, the focused cell's text follows the arrow keys (with its
column heading), and an edit is announced. What a screen reader would say
is printed as a transcript, and written to transcript.txt in the work folder.

Usage: dbus-run-session -- kelvane_atspi.py <kelvane executable> <work folder>
"""

import os
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kelvane_e2e import DEADLINE, Desktop, Failure, run, write  # noqa: E402

TABLE = b"k\tname\tplace\t\r\n1\tAnn\tOslo\t\r\n2\tBo\tLund\t\r\n3\tCy\tcaf\xc3\xa9\t\r\n"


class ScreenReader:
    """Listens to the accessibility bus as a screen reader does, and keeps
    what it would say."""

    EVENTS = ("focus:", "object:state-changed:focused",
              "object:property-change:accessible-name", "object:text-changed:insert")

    def __init__(self):
        self.heard = []  # (event type, source) not yet looked at
        self.transcript = []
        pyatspi.Registry.registerEventListener(self.hear, *self.EVENTS)

    def hear(self, event):
        if event.type == "object:state-changed:focused" and not event.detail1:
            return  # focus leaving
        self.heard.append((event.type, event.source, event.any_data))

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_for(self, *expected):
        """Waits until each expected (what, test) has passed on an event
        heard since the last wait; what comes right after is said too, as it
        belongs to the same step. The source of the first expected event."""
        end = time.monotonic() + DEADLINE
        found = [None] * len(expected)
        while time.monotonic() < end:
            self.pump()
            while self.heard:
                kind, source, data = self.heard.pop(0)
                self.say(kind, source, data)
                for i, (_, test) in enumerate(expected):
                    try:
                        if not found[i] and test(kind, source, data):
                            found[i] = source
                    except Exception:  # an object that has gone meanwhile
                        pass
                if all(found):
                    end = min(end, time.monotonic() + 0.2)
            time.sleep(0.02)
        missing = [what for (what, _), source in zip(expected, found) if not source]
        if missing:
            raise Failure("the screen reader heard no %s" % ", ".join(missing))
        return found[0]

    def say(self, kind, source, data):
        try:
            role, name = source.getRoleName(), source.name
        except Exception:  # an object that has gone meanwhile
            return
        line = "%-40s %s %r" % (kind, role, name)
        if kind == "object:text-changed:insert":
            line += " inserted %r" % data
        cell = describe_cell(source)
        if cell:
            line += " " + cell
        print("  said: " + line)
        self.transcript.append(line)

    def note(self, text):
        print(text)
        self.transcript.append(text)


def describe_cell(source):
    """Where a table cell lies and its column heading, as a reader adds it."""
    try:
        if source.getRole() not in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_COLUMN_HEADER,
                                    pyatspi.ROLE_ROW_HEADER):
            return ""
        table = source.parent.queryTable()
        index = source.getIndexInParent()
        row, col = table.getRowAtIndex(index), table.getColumnAtIndex(index)
        heading = table.getColumnHeader(col)
        return "(row %d, column %d, heading %r)" % (row, col, heading.name if heading else None)
    except Exception as error:
        return "(no place: %s)" % error


def find(accessible, role, depth=0):
    """The first descendant of that role, not looking into tables' cells."""
    if accessible.getRole() == role:
        return accessible
    if accessible.getRole() == pyatspi.ROLE_TABLE or depth > 12:
        return None
    for i in range(accessible.childCount):
        found = find(accessible.getChildAtIndex(i), role, depth + 1)
        if found:
            return found
    return None


class AccessibleDesktop(Desktop):
    def __init__(self, work):
        super().__init__(work)
        # Before the program starts, so that the accessibility bus and its
        # registry are up when it looks for them.
        self.reader = ScreenReader()

    def before_program(self):
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def application(self):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "kelvane":
                    return app
            time.sleep(0.1)
        raise Failure("kelvane is not on the accessibility bus")


def focus_on(name):
    return ("focus on %r" % name, lambda kind, source, data:
            kind in ("focus:", "object:state-changed:focused")
            and source.getRole() == pyatspi.ROLE_TABLE_CELL and source.name == name)


def read_small_file(desk):
    reader = desk.reader
    path = os.path.join(desk.work, "table.txt")
    write(path, TABLE)
    app = desk.application()
    reader.note("File > Open table.txt")
    desk.menu_dialog("f", "o", "Open")
    desk.answer_file_dialog("Open", path)
    desk.focus(desk.main)
    reader.wait_for(focus_on("Ann"))  # the current cell after opening

    grid = find(app, pyatspi.ROLE_TABLE)
    if grid is None:
        raise Failure("no table in kelvane's accessible tree")
    table = grid.queryTable()
    reader.note("table: %d rows, %d columns" % (table.nRows, table.nColumns))
    if (table.nRows, table.nColumns) != (4, 3):
        raise Failure("the table reports %d x %d, the file is 4 rows of 3 cells"
                      % (table.nRows, table.nColumns))
    headings = [table.getAccessibleAt(0, col).name for col in range(3)]
    reader.note("headings: %r" % headings)

    # The current cell after opening is (1, 1); the arrows move it.
    for keys, name in (("Right", "Oslo"), ("Down", "Lund"), ("Down", "caf\u00e9"),
                       ("Left", "Cy"), ("Up", "Bo")):
        reader.note("key %s" % keys)
        desk.keys(keys)
        cell = reader.wait_for(focus_on(name))
        if pyatspi.STATE_FOCUSED not in cell.getState().getStates():
            raise Failure("the cell %r does not say that it is focused" % name)

    # An edit: typing replaces the text of the cell "Bo"; the reader hears
    # the editor and the cell's new name; Tab leaves the cell.
    reader.note("type Z")
    desk.type("Z")
    reader.wait_for(
        ("the editor's text", lambda kind, source, data:
         kind == "object:text-changed:insert" and data == "Z"
         and source.getRole() == pyatspi.ROLE_TEXT
         and source.queryEditableText() is not None),
        ("the cell's new name", lambda kind, source, data:
         kind == "object:property-change:accessible-name"
         and source.getRole() == pyatspi.ROLE_TABLE_CELL and source.name == "Z"))
    reader.note("key Tab")
    desk.keys("Tab")
    reader.wait_for(focus_on("Lund"))
    edited = table.getAccessibleAt(2, 1).name
    reader.note("cell (row 2, column 1) now reads %r" % edited)
    if edited != "Z":
        raise Failure("the edited cell reads %r" % edited)


def main():
    exe, work = sys.argv[1:3]
    transcript = []

    def scenario(desk):
        try:
            read_small_file(desk)
        finally:
            transcript.extend(desk.reader.transcript)

    code = run(AccessibleDesktop, exe, work, scenario)
    with open(os.path.join(work, "transcript.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(transcript) + "\n")
    return code


if __name__ == "__main__":
    sys.exit(main())
