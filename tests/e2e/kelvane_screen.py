#!/usr/bin/env python3
"""Kelvane end to end, for what a person sees: the real program under Xvfb,
worked with real keys and mouse, its screen looked at.

legacy_file: a Windows-1252 file made with iconv opens with its accents
shown; its cells go to other programs' clipboard as the characters shown and
come back from it in the file's code page; a character the code page cannot
hold is refused; every other byte is saved as it was. (Characters outside
the keyboard map come through the clipboard: xdotool types them by remapping
a key, and Qt may see the key before the new map.)

view_after_ctrl_down: after Ctrl+Down the screen shows the rows that the grid
now has at its top: a full repaint changes nothing on the screen.

editor_presses: presses of the left, right and middle button on the open
editor leave its cell as it was; the middle one pastes no X selection.

Screenshots of each scenario are kept in its work folder.

Usage: kelvane_screen.py <kelvane executable> <work folder> <scenario>
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kelvane_e2e import Desktop, Failure, expect_file, run, write  # noqa: E402

# Qt's highlight colour, in which the current cell is drawn while browsing,
# and the background of its tips.
HIGHLIGHT = bytes((0x30, 0x8C, 0xC6))
TIP = bytes((0xFF, 0xFF, 0xDC))


class ScreenDesktop(Desktop):
    """The desktop, with a look at its pixels and a mouse."""

    def pixels(self):
        """The whole screen as (width, height, rows of RGB bytes)."""
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self.env,
                             capture_output=True, check=True).stdout
        ppm = subprocess.run(["convert", "xwd:-", "-strip", "ppm:-"], input=xwd,
                             capture_output=True, check=True).stdout
        # "P6", width, height, 255, each on a line, then the pixels.
        header, pixels = ppm.split(b"\n255\n", 1)
        width, height = (int(f) for f in header.split()[1:3])
        return width, height, pixels

    def settled_pixels(self):
        """The screen once two looks a moment apart agree (while no caret
        blinks on it)."""
        last = None
        for _ in range(40):
            time.sleep(0.1)
            now = self.pixels()
            if now == last:
                return now
            last = now
        raise Failure("the screen does not settle")

    def where(self, colour):
        """The points of the screen that have the colour, once there are
        some; none after a while."""
        end = time.monotonic() + 2.0
        while True:
            width, _, data = self.pixels()
            found = []
            at = data.find(colour)
            while at >= 0:
                if at % 3 == 0:
                    found.append((at // 3 % width, at // 3 // width))
                at = data.find(colour, at + 1)
            if found or time.monotonic() > end:
                return found
            time.sleep(0.1)

    def current_cell(self):
        """The centre of the cell drawn in the highlight colour."""
        found = self.where(HIGHLIGHT)
        if not found:
            raise Failure("no current cell on the screen")
        xs = [x for x, _ in found]
        ys = [y for _, y in found]
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def press(self, at, button):
        """A click of button 1 (left), 2 (middle) or 3 (right) at a point of
        the screen."""
        # No --sync: it would wait for a motion that never comes when the
        # pointer is there already.
        self.xdotool("mousemove", str(at[0]), str(at[1]))
        self.xdotool("click", str(button))
        time.sleep(0.2)

    def repaint_all(self):
        """Makes the main window a pixel narrower and back: Qt paints all of
        it afresh, while the view keeps its top row and left column."""
        geometry = dict(line.split("=") for line in self.xdotool(
            "getwindowgeometry", "--shell", self.main))
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        for w in (width - 1, width):
            self.xdotool("windowsize", "--sync", self.main, str(w), str(height))
            self.settled_pixels()
        self.focus(self.main)

    def windows(self):
        """Kelvane's visible windows: the main window, menus, dialogs."""
        return self.xdotool("search", "--onlyvisible", "--class", "kelvane")

    def own_selection(self, selection, text):
        """Makes an X selection ("primary", "clipboard") hold the text, as
        selecting or copying it in another program would."""
        subprocess.run(["xclip", "-selection", selection], env=self.env,
                       input=text.encode(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)

    def clipboard_text(self):
        """The text that the clipboard gives other programs."""
        return subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                              env=self.env, capture_output=True,
                              check=True).stdout.decode()

    def keep(self, name):
        self.screenshot(os.path.join(self.work, name))


def iconv_1252(text):
    """The text in Windows-1252, made by iconv."""
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", "WINDOWS-1252"],
                          input=text.encode("utf-8"), capture_output=True,
                          check=True).stdout


def open_file(desk, path):
    desk.menu_dialog("f", "o", "Open")
    desk.answer_file_dialog("Open", path)
    desk.focus(desk.main)


def save(desk):
    desk.menu("f", "s")
    desk.dismiss_box()


def legacy_file(desk, work):
    path = os.path.join(work, "legacy.txt")
    table = ("k\tname\t\r\n1\tcaf\u00e9\t\r\n2\tcr\u00e8me br\u00fbl\u00e9e\t\r\n"
             "3\t\u0153uvre \u00e0 5 \u20ac\t\r\n")
    write(path, iconv_1252(table))
    open_file(desk, path)
    desk.keep("legacy-open.png")
    # The current cell is (1, 1), café: its end gets an s, then a pasted
    # character that Windows-1252 has no byte for, which must be refused.
    desk.keys("F2")
    desk.type("s")
    if desk.where(TIP):
        raise Failure("a tip shows before anything was refused")
    desk.own_selection("clipboard", "\u4e2d")
    desk.keys("ctrl+v")
    if not desk.where(TIP):
        raise Failure("no tip says that a character was refused")
    desk.keep("legacy-refused.png")
    # Crème brûlée goes to the clipboard as those characters; é comes back
    # as its one byte of the code page.
    desk.keys("Tab", "ctrl+Insert")
    copied = desk.clipboard_text()
    if copied != "cr\u00e8me br\u00fbl\u00e9e\t\r\n":
        raise Failure("the clipboard got %r" % copied)
    desk.own_selection("clipboard", "\u00e9")
    desk.keys("shift+Insert")
    save(desk)
    expect_file(path, iconv_1252(table.replace("caf\u00e9", "caf\u00e9s")
                                 .replace("cr\u00e8me br\u00fbl\u00e9e", "\u00e9")))
    desk.keep("legacy-saved.png")


def view_after_ctrl_down(desk, work):
    path = os.path.join(work, "rows.txt")
    write(path, b"k\tv\t\r\n" + b"".join(
        b"%d\trow %d\t\r\n" % (i, i) for i in range(1, 2000)))
    open_file(desk, path)
    desk.keys("ctrl+Home")
    desk.keep("rows-top.png")
    desk.keys(*["ctrl+Down"] * 5)
    shown = desk.settled_pixels()
    desk.keep("rows-after-ctrl-down.png")
    desk.repaint_all()
    if desk.settled_pixels() != shown:
        desk.keep("rows-repainted.png")
        raise Failure("after Ctrl+Down the screen showed another picture "
                      "than the grid paints")


def editor_presses(desk, work):
    path = os.path.join(work, "cells.txt")
    table = b"k\tx\t\r\n1\tabcdefghijkl\t\r\n2\tz\t\r\n"
    write(path, table)
    open_file(desk, path)
    desk.own_selection("primary", "PRIMARY")
    cell = desk.current_cell()
    desk.press(cell, 1)  # on the current cell: opens the editor, all selected
    for button in (1, 3, 2):
        desk.press(cell, button)
        desk.keep("editor-press-%d.png" % button)
        if len(desk.windows()) != 1:
            desk.keys("Escape")
            raise Failure("button %d on the editor opened a window" % button)
    desk.keys("Tab")
    save(desk)
    expect_file(path, table)


SCENARIOS = {"legacy_file": legacy_file,
             "view_after_ctrl_down": view_after_ctrl_down,
             "editor_presses": editor_presses}


def main():
    exe, work, scenario = sys.argv[1:4]
    return run(ScreenDesktop, exe, work,
               lambda desk: SCENARIOS[scenario](desk, work))


if __name__ == "__main__":
    sys.exit(main())
