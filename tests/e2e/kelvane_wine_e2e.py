#!/usr/bin/env python3
"""Kelvane for Windows end to end, under wine on a private X display: the
gathered folder run as a Windows user would run it.

Usage: kelvane_wine_e2e.py <folder with kelvane.exe> <work folder> <scenario>

Scenarios:
  bench        kelvane-bench.exe generates a file, opens it and saves it
               again: the saved file is the same bytes.
  open_save_as kelvane.exe shows its window titled "Kelvane", opens a file
               through File > Open and writes it back through File > Save As
               byte for byte; a screenshot of the window with the file open
               is kept as open.png in the work folder.

Files are named to the Windows program by their path on drive Z:, where wine
shows the whole POSIX file system. The scripts/wine-run beside this checkout
runs the programs (quietly, in Kelvane's own wine prefix).
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kelvane_e2e import Desktop, Failure, expect_file, read, run, write  # noqa: E402

WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                        "scripts", "wine-run")
# Wine takes seconds to start a program and to open a window.
WINE_DEADLINE = 90.0


def windows_path(path):
    """The path by which a Windows program under wine reaches a file."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineDesktop(Desktop):
    """The desktop of kelvane_e2e, with kelvane.exe started under wine."""

    deadline = WINE_DEADLINE

    def start_once(self, exe):
        self.start_display()
        self.kelvane = subprocess.Popen([WINE_RUN, os.path.abspath(exe)],
                                        env=self.env, cwd=self.work)
        self.main = self.wait_for_windows("^Kelvane$", 1)[0]

    def close(self):
        # Wine's own processes (its desktop among them) end before the X
        # server, and the next program starts on a quiet wine; those that
        # linger are ended.
        if self.kelvane and self.kelvane.poll() is None:
            self.kelvane.terminate()
            self.kelvane.wait(10)
        try:
            subprocess.run([WINE_RUN, "--server", "-w"], timeout=30)
        except subprocess.TimeoutExpired:
            subprocess.run([WINE_RUN, "--server", "-k"])
        super().close()

    def wait_until_still(self):
        """Waits until the screen stops changing: the command that a dialog
        started has ended and its last repaint is on the screen."""
        end = time.monotonic() + self.deadline
        last = None
        while time.monotonic() < end:
            now = subprocess.run(["xwd", "-root", "-silent"], env=self.env,
                                 capture_output=True).stdout
            if now == last:
                return
            last = now
            time.sleep(0.5)
        raise Failure("the screen did not settle")

    def answer_file_dialog(self, title, path):
        """Types a path into the file dialog that the menu opened. Wine's
        dialogs have no title (Windows' own say "Open" and "Save As"): the
        dialog is the program's other window that is not titled Kelvane."""
        dialog = self.wait_for_dialogs(1)[0]
        self.focus(dialog)
        self.keys("ctrl+a")
        self.type(path)
        self.keys("Return")
        self.wait_for_dialogs(0)

    def wait_for_dialogs(self, count):
        end = time.monotonic() + self.deadline
        while time.monotonic() < end:
            if self.kelvane.poll() is not None:
                raise Failure("Kelvane ended with %s" % self.kelvane.returncode)
            named = set(self.xdotool("search", "--onlyvisible", "--name", "^Kelvane$"))
            found = [w for w in self.xdotool("search", "--onlyvisible", "--classname",
                                             "^kelvane.exe$") if w not in named]
            if len(found) == count:
                return found
            time.sleep(self.POLL)
        raise Failure("expected %d file dialog(s)" % count)


TABLE = "k\tx\ty\t\r\n1\tcaf\u00e9\tb\t\r\n2\tc\td\t\r\n".encode("utf-8")


def open_save_as(desk, work):
    """File > Open, then File > Save As a new name: the same bytes."""
    path = os.path.join(work, "table.txt")
    write(path, TABLE)
    desk.menu("f", "o")
    desk.answer_file_dialog("Open", windows_path(path))
    desk.wait_until_still()
    desk.screenshot(os.path.join(work, "open.png"))
    desk.menu("f", "a")
    copy = os.path.join(work, "copy.txt")
    desk.answer_file_dialog("Save", windows_path(copy))
    desk.dismiss_box()
    expect_file(copy, TABLE)
    desk.menu("f", "e")
    if desk.wait_for_exit() != 0:
        raise Failure("Kelvane ended with an error")


def bench(folder, work):
    """kelvane-bench.exe: gen, then open + save; the saved file is the same."""
    exe = os.path.abspath(os.path.join(folder, "kelvane-bench.exe"))
    generated = os.path.join(work, "generated.txt")
    saved = os.path.join(work, "saved.txt")
    desk = WineDesktop(work)  # the bench's window needs a display too
    try:
        desk.start_display()

        def wine(*args):
            result = subprocess.run([WINE_RUN, exe, *args], env=desk.env, cwd=work,
                                    capture_output=True, text=True, timeout=300)
            if result.returncode != 0:
                raise Failure("kelvane-bench %s ended with %d: %s"
                              % (args[0], result.returncode, result.stderr))
            return result.stdout
        wine("gen", "--rows", "20000", "--cols", "8", "--seed", "16",
             windows_path(generated))
        line = wine("open", windows_path(generated), "--save", windows_path(saved))
        figures = json.loads(line.strip().splitlines()[-1])
        print(json.dumps(figures))
        if not figures.get("same") or read(generated) != read(saved):
            raise Failure("the saved file differs from the opened one")
        if figures["rows"] < 20000:
            raise Failure("opened %d rows of 20000" % figures["rows"])
    finally:
        desk.close()


def main():
    folder, work, scenario = sys.argv[1:4]
    if scenario == "bench":
        os.makedirs(work, exist_ok=True)
        try:
            bench(folder, work)
        except Failure as failure:
            print("FAILED: %s" % failure)
            return 1
        print("passed")
        return 0
    exe = os.path.join(folder, "kelvane.exe")
    return run(WineDesktop, exe, work, lambda desk: open_save_as(desk, work))


if __name__ == "__main__":
    sys.exit(main())
