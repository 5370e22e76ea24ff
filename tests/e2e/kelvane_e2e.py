#!/usr/bin/env python3
"""Kelvane end to end: the real program on a private X display, worked with
real key events through its real menus and file dialogs.

Usage: kelvane_e2e.py <kelvane executable> <work folder> <scenario>

Each scenario starts its own Xvfb (the server picks a free display, so runs
do not clash). There is no window manager: windows are focused by hand, and
the main window fills the display by itself. On failure a screenshot is kept in the
work folder.
"""

import os
import shutil
import subprocess
import sys
import time

DEADLINE = 20.0  # seconds to wait for any one thing before giving up


class Failure(Exception):
    pass


class Desktop:
    """A private X display with Kelvane running on it."""

    POLL = 0.05  # seconds between two looks while waiting
    deadline = DEADLINE

    def __init__(self, work):
        self.work = work
        self.xvfb = self.kelvane = None

    def start(self, exe):
        # A new X server now and then refuses its first client when several
        # start at once; a fresh server and program are then tried again.
        for attempt in range(3):
            try:
                return self.start_once(exe)
            except Failure:
                self.close()
                for folder in ("home", "runtime"):
                    shutil.rmtree(os.path.join(self.work, folder), ignore_errors=True)
                if attempt == 2:
                    raise

    def start_once(self, exe):
        work = self.work
        self.start_display()
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.env.update(HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        self.before_program()
        self.kelvane = subprocess.Popen([os.path.abspath(exe)], env=self.env, cwd=work)
        self.main = self.wait_for_windows("^Kelvane$", 1)[0]

    def start_display(self):
        """Starts the X server; self.env then names its display."""
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.env.pop("WAYLAND_DISPLAY", None)

    def before_program(self):
        """Sets up the display before Kelvane starts on it."""

    def close(self):
        for process in (self.kelvane, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return result.stdout.split()

    def wait_for_windows(self, name, count, seconds=None):
        """The visible windows whose title matches, once there are `count`;
        None when `seconds` are given and pass first."""
        end = time.monotonic() + (self.deadline if seconds is None else seconds)
        while time.monotonic() < end:
            if self.kelvane.poll() is not None:
                raise Failure("Kelvane ended with %s" % self.kelvane.returncode)
            found = self.xdotool("search", "--onlyvisible", "--name", name)
            if len(found) == count:
                return found
            time.sleep(self.POLL)
        if seconds is not None:
            return None
        raise Failure("expected %d window(s) named %r" % (count, name))

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def keys(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "10", text)

    def menu(self, menu_key, item_key):
        """Picks a menu item with its access keys, as Alt+F then O."""
        self.focus(self.main)
        self.keys("alt+" + menu_key, item_key)

    def menu_dialog(self, menu_key, item_key, title):
        """Picks a menu item that opens the dialog titled `title`. On a busy
        machine, or behind a screen reader's bus, the program can take the
        keys so late that the item key reaches the grid instead of the menu:
        then Escape undoes what it did there and the keys go again."""
        for _ in range(3):
            self.menu(menu_key, item_key)
            if self.wait_for_windows("^" + title, 1, seconds=5.0):
                return
            self.keys("Escape", "Escape")
        raise Failure("the menu did not open the %r dialog" % title)

    def answer_file_dialog(self, title, path):
        """Types a path into the file dialog that the menu opened."""
        dialog = self.wait_for_windows("^" + title, 1)[0]
        self.focus(dialog)
        self.keys("ctrl+a")
        self.type(path)
        self.keys("Return")
        self.wait_for_windows("^" + title, 0)

    def dismiss_box(self):
        """Presses OK on the message box over the main window; its text is
        not visible to X, so the caller checks the outcome instead."""
        windows = self.wait_for_windows("^Kelvane$", 2)
        box = next(w for w in windows if w != self.main)
        self.focus(box)
        self.keys("Return")
        self.wait_for_windows("^Kelvane$", 1)
        self.focus(self.main)

    def wait_for_exit(self):
        try:
            return self.kelvane.wait(self.deadline)
        except subprocess.TimeoutExpired:
            raise Failure("Kelvane did not end")

    def screenshot(self, path):
        if not self.xvfb or self.xvfb.poll() is not None:
            return
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True)
        subprocess.run(["convert", "xwd:-", "png:" + path], input=xwd.stdout)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def expect_file(path, expected):
    if not os.path.exists(path):
        raise Failure("%s was not written" % path)
    actual = read(path)
    if actual != expected:
        raise Failure("%s holds %r, expected %r" % (path, actual, expected))


TABLE = b"k\tx\ty\t\r\n1\ta\tb\t\r\n2\tc\td\t\r\n3\te\tf\t\r\n"


def edit_and_save(desk, work):
    """Open by typing a path, edit a cell, Tab, copy a range, paste it
    elsewhere, File > Save: the file holds exactly the edited grid."""
    path = os.path.join(work, "table.txt")
    write(path, TABLE)
    desk.menu_dialog("f", "o", "Open")
    desk.answer_file_dialog("Open", path)
    desk.focus(desk.main)
    # The current cell is (1, 1), "a": typing replaces its selected text.
    desk.type("Z")
    desk.keys("Tab", "shift+Left", "ctrl+Insert", "Down", "Down", "shift+Right", "shift+Insert")
    desk.menu("f", "s")
    desk.dismiss_box()
    expect_file(path, b"k\tx\ty\t\r\n1\tZ\tb\t\r\n2\tc\td\t\r\n3\tZ\tb\t\r\n")
    desk.menu("f", "e")
    if desk.wait_for_exit() != 0:
        raise Failure("Kelvane ended with an error")


def save_as(desk, work):
    """Save As adds .txt to a bare name, and replaces a file without asking;
    Save still writes the opened file."""
    path = os.path.join(work, "table.txt")
    write(path, TABLE)
    other = os.path.join(work, "other.txt")
    write(other, b"old contents")
    desk.menu_dialog("f", "o", "Open")
    desk.answer_file_dialog("Open", path)
    desk.menu_dialog("f", "a", "Save")
    desk.answer_file_dialog("Save", os.path.join(work, "copy"))
    desk.dismiss_box()
    expect_file(os.path.join(work, "copy.txt"), TABLE)
    desk.menu_dialog("f", "a", "Save")
    desk.answer_file_dialog("Save", other)
    desk.dismiss_box()
    expect_file(other, TABLE)
    desk.type("Q")
    desk.menu("f", "s")
    desk.dismiss_box()
    expect_file(path, TABLE.replace(b"\ta\t", b"\tQ\t"))


SCENARIOS = {"edit_and_save": edit_and_save, "save_as": save_as}


def run(desktop_class, exe, work, scenario):
    """Runs scenario(desk) on a fresh desktop in a fresh work folder; on
    failure says why and keeps a screenshot. Returns the exit code."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    desk = desktop_class(work)
    try:
        desk.start(exe)
        scenario(desk)
    except Exception as failure:
        print("FAILED: %s" % failure)
        shot = os.path.join(work, "failure.png")
        desk.screenshot(shot)
        print("screenshot: %s" % shot)
        return 1
    finally:
        desk.close()
    print("passed")
    return 0


def main():
    exe, work, scenario = sys.argv[1:4]
    return run(Desktop, exe, work, lambda desk: SCENARIOS[scenario](desk, work))


if __name__ == "__main__":
    sys.exit(main())
