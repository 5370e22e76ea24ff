#!/usr/bin/python3
"""Kelvane starts maximized on an X display, with or without a window
manager: where none maximizes windows, the window takes the screen itself;
where one says that it does, the window leaves its size to it.

Usage: kelvane_maximize.py <kelvane executable> <work folder> <case>

The window manager here is a stand-in: it announces itself on the root
window as window managers do, and then does nothing, so the window's size
shows whether Kelvane left the maximizing to it.
"""

import os
import subprocess
import sys
import time

from Xlib import X, Xatom, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kelvane_e2e import DEADLINE, Desktop, Failure, run  # noqa: E402

SCREEN = (1280, 1024)
RESTORED = (870, 640)  # the window's size when not maximized


class StandInDesktop(Desktop):
    """The private display with a window manager's announcement on its root
    window: a check window that names itself, and the states supported."""

    def __init__(self, work, supported):
        super().__init__(work)
        self.supported = supported
        self.x = None

    def before_program(self):
        if self.supported is None:
            return
        # The connection stays open: the check window lives as long as it.
        self.x = display.Display(self.env["DISPLAY"])
        root = self.x.screen().root
        check = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        atom = self.x.intern_atom
        for window in (root, check):
            window.change_property(atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [check.id])
        root.change_property(atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                             [atom(name) for name in self.supported])
        self.x.sync()

    def close(self):
        if self.x:  # before the X server goes
            self.x.close()
            self.x = None
        super().close()


def geometry(desk):
    values = dict(line.split("=", 1) for line in desk.xdotool(
        "getwindowgeometry", "--shell", desk.main))
    return (int(values["X"]), int(values["Y"])), (int(values["WIDTH"]), int(values["HEIGHT"]))


def settled(read, done):
    """What `read` gives once `done` holds of it, or after a while."""
    end = time.monotonic() + DEADLINE
    while True:
        found = read()
        if done(found) or time.monotonic() > end:
            return found
        time.sleep(0.1)


def pixel(desk, x, y):
    """The colour on the display at (x, y), as ImageMagick names it."""
    xwd = subprocess.run(["xwd", "-root", "-silent"], env=desk.env, capture_output=True).stdout
    return subprocess.run(["convert", "xwd:-", "-crop", "1x1+%d+%d" % (x, y), "-format", "%[pixel:p]", "info:-"],
                          input=xwd, capture_output=True).stdout.decode()


def fills_screen(desk):
    whole = ((0, 0), SCREEN)
    found = settled(lambda: geometry(desk), lambda g: g == whole)
    if found != whole:
        raise Failure("the window is at %s, expected the whole screen %s" % (found, SCREEN))
    # What shows in the far corner is the window, not the bare display, once
    # the window has drawn itself at its new size (late on a busy machine).
    bare = ("black", "srgb(0,0,0)", "")
    corner = settled(lambda: pixel(desk, SCREEN[0] - 1, SCREEN[1] - 1), lambda c: c not in bare)
    if corner in bare:
        raise Failure("the display's corner shows %r, not the window" % corner)


def left_to_window_manager(desk):
    # A window manager that acts would have resized it by now; give the
    # window as long to grow by itself.
    time.sleep(1.0)
    position, size = geometry(desk)
    if size != RESTORED:
        raise Failure("the window is %s; the window manager was to size it" % (size,))


MAXIMIZING = ["_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"]
CASES = {
    # case: (what the root window announces, what the window must do)
    "no_window_manager": (None, fills_screen),
    "window_manager_without_maximize": (["_NET_WM_STATE"], fills_screen),
    "window_manager_that_maximizes": (MAXIMIZING, left_to_window_manager),
}


def main():
    exe, work, case = sys.argv[1:4]
    supported, expect = CASES[case]
    return run(lambda work: StandInDesktop(work, supported), exe, work, expect)


if __name__ == "__main__":
    sys.exit(main())
