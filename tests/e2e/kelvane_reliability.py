#!/usr/bin/env python3
"""Kelvane end to end, for reliability: the real program under Xvfb, worked
with real keys.

long_session: a few thousand mixed actions (open, edit, Tab, select, copy,
cut, paste, the three options, save, reopen), each one done on a model of the
grid as well. After every save the file must hold exactly the model's text,
and at the end the process must hold about the memory it held at the start.
The run is the same for the same seed. Actions that are only keys go to the
program in batches, one xdotool call each, with a short pause between keys;
menus wait for their popup to open and close, and for the dialogs and boxes
they open, as a person would.

editor_paste_from_empty_clipboard: at the start the X clipboard has no owner;
pasting into a cell's editor then inserts nothing, and Kelvane goes on.

Usage: kelvane_reliability.py <kelvane executable> <work folder> <scenario>
                              [actions] [seed]
"""

import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kelvane_e2e import DEADLINE, Desktop, Failure, read, run, write  # noqa: E402

KEY_DELAY_MS = "2"
# Keys sent the moment a dialog or box has closed can reach the main window
# before Qt takes it as focused again, and are lost.
SETTLE_S = 0.05
BATCH = 40  # actions per xdotool call
MEMORY_BOUND_KB = 10 * 1024  # growth allowed from the start to the end


class QuickDesktop(Desktop):
    """The same desktop, with shorter pauses: a few thousand actions must fit
    in well under a minute."""

    POLL = 0.01

    def keys(self, *keys):
        self.xdotool("key", "--delay", KEY_DELAY_MS, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", KEY_DELAY_MS, text)

    def wait_until(self, what, test):
        """Polls Kelvane's visible windows (menus have no title) until the
        test gives a result."""
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            if self.kelvane.poll() is not None:
                raise Failure("Kelvane ended with %s" % self.kelvane.returncode)
            found = self.xdotool("search", "--onlyvisible", "--class", "kelvane")
            result = test(found)
            if result:
                return result
            time.sleep(0.01)
        raise Failure("no %s" % what)

    def menu(self, menu_key, *item_keys):
        """Picks a menu item with its keys, waiting for the menu to open and
        to close again: keys typed ahead while a menu opens or closes can be
        lost when the machine is busy."""
        self.focus(self.main)
        self.keys("alt+" + menu_key)
        popup = self.wait_until("menu", lambda found: next(
            (w for w in found if w != self.main), None))
        self.keys(*item_keys)
        if item_keys != ("e",):  # File > Exit closes every window
            self.wait_until("closed menu", lambda found: popup not in found)


def blank(text):
    """A cell that the Open command's scan takes as empty."""
    return text == "" or ord(text[0]) < 0x20


class Model:
    """The grid and the window state that the keys change, by the program's
    own rules: counts, fixed heading, current cell and anchor, options,
    clipboard, the file that File > Save writes."""

    def __init__(self):
        self.cells = {}
        self.cols = self.rows = 500
        self.fixed_cols = self.fixed_rows = 1
        self.cur = self.anchor = (1, 1)
        self.column_mark = self.row_mark = self.auto_select = True
        self.clipboard = None
        self.file_name = ""

    # --- the grid's own rules ------------------------------------------------
    def cell(self, col, row):
        return self.cells.get((col, row), "")

    def set_cell(self, col, row, text):
        if text:
            self.cells[(col, row)] = text
        else:
            self.cells.pop((col, row), None)

    def set_col_count(self, value):
        if value == self.cols:
            return
        value = max(value, 1)
        if value <= self.fixed_cols:
            self.set_fixed_cols(value - 1)
        self.cols = value
        if self.cur[0] >= value:
            self.cur = (value - 1, self.cur[1])
        self.anchor = self.cur

    def set_row_count(self, value):
        if value == self.rows:
            return
        value = max(value, 1)
        if value <= self.fixed_rows:
            self.set_fixed_rows(value - 1)
        self.rows = value
        if self.cur[1] >= value:
            self.cur = (self.cur[0], value - 1)
        self.anchor = self.cur

    def set_fixed_cols(self, value):
        if value != self.fixed_cols:
            self.fixed_cols = value
            self.cur = self.anchor = (self.fixed_cols, self.fixed_rows)

    def set_fixed_rows(self, value):
        if value != self.fixed_rows:
            self.fixed_rows = value
            self.cur = self.anchor = (self.fixed_cols, self.fixed_rows)

    def move(self, col, row, extend=False):
        col = max(self.fixed_cols, min(col, self.cols - 1))
        row = max(self.fixed_rows, min(row, self.rows - 1))
        self.cur = (col, row)
        if not extend:
            self.anchor = self.cur

    def selection(self):
        (c1, r1), (c2, r2) = self.cur, self.anchor
        return min(c1, c2), min(r1, r2), max(c1, c2), max(r1, r2)

    def tab(self, backwards):
        col, row = self.cur
        if not backwards:
            col += 1
            if col >= self.cols:
                col, row = self.fixed_cols, row + 1
                if row >= self.rows:
                    col, row = self.fixed_cols, self.fixed_rows
        else:
            col -= 1
            if col < self.fixed_cols:
                col, row = self.cols - 1, row - 1
                if row < self.fixed_rows:
                    col, row = self.cols - 1, self.rows - 1
        if (col, row) != self.cur:
            self.move(col, self.cur[1])
            self.move(col, row)

    # --- what the keys and the menu do ---------------------------------------
    def type_word(self, word):
        old = "" if self.auto_select else self.cell(*self.cur)
        self.set_cell(*self.cur, old + word)

    def copy(self):
        left, top, right, bottom = self.selection()
        self.clipboard = [[self.cell(c, r) for c in range(left, right + 1)]
                          for r in range(top, bottom + 1)]

    def cut(self):
        self.copy()
        left, top, right, bottom = self.selection()
        for r in range(top, bottom + 1):
            for c in range(left, right + 1):
                self.set_cell(c, r, "")

    def paste(self):
        if self.clipboard is None:
            return
        left, top, right, bottom = self.selection()
        for i, cells in enumerate(self.clipboard[:bottom - top + 1]):
            for k, text in enumerate(cells[:right - left + 1]):
                self.set_cell(left + k, top + i, text)

    def toggle_column(self):
        if self.column_mark:
            self.column_mark = False
            self.set_fixed_cols(0)
        elif self.cols > 1:
            self.column_mark = True
            self.set_fixed_cols(1)

    def toggle_row(self):
        if self.row_mark:
            self.row_mark = False
            self.set_fixed_rows(0)
        elif self.rows > 1:
            self.row_mark = True
            self.set_fixed_rows(1)

    def toggle_auto_select(self):
        self.auto_select = not self.auto_select

    def text(self):
        return "".join(
            "".join(self.cell(c, r) + "\t" for c in range(self.cols)) + "\r\n"
            for r in range(self.rows)).encode("latin-1")

    def open(self, path, data):
        self.file_name = path
        self.set_col_count(20)
        self.set_row_count(20)
        self.set_col_count(800)
        self.set_row_count(800)
        self.cells = {}
        lines = data.decode("latin-1").replace("\r\n", "\n").split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        for r, line in enumerate(lines):
            if r >= self.rows:
                self.set_row_count(self.rows + 1)
            cells = line.split("\t")
            if cells and cells[-1] == "":
                cells.pop()
            for c, text in enumerate(cells):
                if c >= self.cols:
                    self.set_col_count(self.cols + 1)
                self.set_cell(c, r, text)
        self.cut_to_data(lambda n, k: self.cell(n, k), self.set_col_count)
        self.cut_to_data(lambda n, k: self.cell(k, n), self.set_row_count)
        two_cols, two_rows = self.cols >= 2, self.rows >= 2
        self.column_mark = two_cols
        self.set_fixed_cols(1 if two_cols else 0)
        self.row_mark = two_rows
        self.set_fixed_rows(1 if two_rows else 0)

    @staticmethod
    def cut_to_data(cell, set_count):
        for n in range(800):
            if all(blank(cell(n + i, k)) for i in range(6) for k in (0, 1)):
                set_count(n)
                return


def random_word(rng):
    return "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789")
                   for _ in range(rng.randint(1, 6)))


def random_table(rng):
    """A fresh file: a heading row and column, some empty cells within."""
    cols, rows = rng.randint(4, 9), rng.randint(6, 16)
    lines = []
    for r in range(rows):
        cells = []
        for c in range(cols):
            heading = r == 0 or c == 0
            cells.append(random_word(rng) if heading or rng.random() < 0.8 else "")
        lines.append("\t".join(cells) + "\t\r\n")
    return "".join(lines).encode()


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure("no VmRSS for %d" % pid)


class Session:
    def __init__(self, desk, work, rng):
        self.desk, self.work, self.rng = desk, work, rng
        self.model = Model()
        self.pending = []  # keys not yet sent
        self.last_keys = []  # the keys sent last, for a failure report
        self.counts = {}
        self.saves = 0

    def flush(self):
        if self.pending:
            self.desk.focus(self.desk.main)
            self.desk.keys(*self.pending)
            self.last_keys = self.pending
            self.pending = []

    def keys(self, *keys):
        self.pending.extend(keys)
        if len(self.pending) >= BATCH * 2:
            self.flush()

    def count(self, action):
        self.counts[action] = self.counts.get(action, 0) + 1

    # --- actions ---------------------------------------------------------------
    ARROWS = {"Up": (0, -1), "Down": (0, 1), "Left": (-1, 0), "Right": (1, 0)}

    def arrow(self, key, extend):
        dc, dr = self.ARROWS[key]
        col, row = self.model.cur
        self.model.move(col + dc, row + dr, extend)
        self.keys(("shift+" if extend else "") + key)

    def move(self):
        self.arrow(self.rng.choice(list(self.ARROWS)), extend=False)
        self.count("move")

    def select(self):
        """A range of up to 4 x 4 cells, often straight on to the clipboard."""
        across = self.rng.choice(["Left", "Right"])
        down = self.rng.choice(["Up", "Down"])
        for _ in range(self.rng.randint(0, 3)):
            self.arrow(across, extend=True)
        for _ in range(self.rng.randint(0, 3)):
            self.arrow(down, extend=True)
        self.count("select")
        if self.rng.random() < 0.5:
            self.clipboard()

    def edit(self):
        word = random_word(self.rng)
        backwards = self.rng.random() < 0.2
        self.model.type_word(word)
        self.model.tab(backwards)
        self.keys(*word, "shift+Tab" if backwards else "Tab")
        self.count("edit")

    def tab(self):
        backwards = self.rng.random() < 0.3
        self.model.tab(backwards)
        self.keys("shift+Tab" if backwards else "Tab")
        self.count("tab")

    def clipboard(self):
        name, key, act = self.rng.choice([
            ("copy", "ctrl+Insert", self.model.copy),
            ("cut", "shift+Delete", self.model.cut),
            ("paste", "shift+Insert", self.model.paste),
            ("paste", "shift+Insert", self.model.paste)])
        act()
        self.keys(key)
        self.count(name)

    def option(self):
        name, keys, act = self.rng.choice([
            ("column option", ("c",), self.model.toggle_column),
            ("row option", ("r",), self.model.toggle_row),
            ("auto select option", ("Up", "Return"),
             self.model.toggle_auto_select)])
        act()
        self.flush()
        self.desk.menu("o", *keys)
        self.count(name)

    def save(self):
        self.flush()
        self.desk.menu("f", "s")
        self.desk.dismiss_box()
        time.sleep(SETTLE_S)
        expected = self.model.text()
        actual = read(self.model.file_name)
        if actual != expected:
            raise Failure("after %d actions the saved file differs from the "
                          "model:\n%r\nexpected:\n%r"
                          % (sum(self.counts.values()), actual, expected))
        self.saves += 1
        self.count("save")

    def open(self, path):
        self.flush()
        self.desk.menu_dialog("f", "o", "Open")
        self.desk.answer_file_dialog("Open", path)
        self.desk.focus(self.desk.main)
        time.sleep(SETTLE_S)
        self.model.open(path, read(path))

    def reopen(self):
        # Mostly after a save, so that the edits since the last save are
        # checked before the file takes their place.
        if self.rng.random() < 0.6:
            self.save()
        self.open(self.model.file_name)
        self.count("reopen")

    def open_fresh(self):
        path = os.path.join(self.work, "table%d.txt" % self.rng.randint(1, 3))
        write(path, random_table(self.rng))
        self.open(path)
        self.count("open")

    def step(self):
        choice = self.rng.random()
        if choice < 0.30:
            self.move()
        elif choice < 0.42:
            self.select()
        elif choice < 0.64:
            self.edit()
        elif choice < 0.72:
            self.tab()
        elif choice < 0.925:
            self.clipboard()
        elif choice < 0.955:
            self.option()
        elif choice < 0.983:
            self.save()
        elif choice < 0.994:
            self.reopen()
        else:
            self.open_fresh()


def long_session(desk, work, actions, seed):
    session = Session(desk, work, random.Random(seed))
    try:
        run_session(desk, session, actions)
    except Failure as failure:
        raise Failure("%s\nthe keys sent last: %s"
                      % (failure, " ".join(session.last_keys)))


def run_session(desk, session, actions):
    session.open_fresh()
    # Warm up: every kind of window and box has been shown once before the
    # memory at the start is taken.
    for _ in range(100):
        session.step()
    session.save()
    session.reopen()
    session.save()
    start_kb = rss_kb(desk.kelvane.pid)
    for _ in range(actions):
        session.step()
    session.save()
    end_kb = rss_kb(desk.kelvane.pid)
    done = sum(session.counts.values())
    print("%d actions, %d saves checked: %s" % (
        done, session.saves,
        ", ".join("%s %d" % item for item in sorted(session.counts.items()))))
    print("memory: %d kB at the start, %d kB at the end" % (start_kb, end_kb))
    if end_kb > start_kb + MEMORY_BOUND_KB:
        raise Failure("memory grew from %d kB to %d kB" % (start_kb, end_kb))
    desk.menu("f", "e")
    if desk.wait_for_exit() != 0:
        raise Failure("Kelvane ended with an error")


def editor_paste_from_empty_clipboard(desk, work):
    path = os.path.join(work, "table.txt")
    write(path, b"k\tx\t\r\n1\ta\t\r\n")
    desk.menu_dialog("f", "o", "Open")
    desk.answer_file_dialog("Open", path)
    desk.focus(desk.main)
    time.sleep(SETTLE_S)
    # The current cell is (1, 1): typing opens its editor.
    desk.keys("z", "shift+Insert", "ctrl+v", "y", "Tab")
    desk.menu("f", "s")
    desk.dismiss_box()
    data = read(path)
    if data != b"k\tx\t\r\n1\tzy\t\r\n":
        raise Failure("the file holds %r" % data)
    desk.menu("f", "e")
    if desk.wait_for_exit() != 0:
        raise Failure("Kelvane ended with an error")


def main():
    exe, work, name = sys.argv[1:4]
    actions = int(sys.argv[4]) if len(sys.argv) > 4 else 2500
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 7

    def scenario(desk):
        if name == "long_session":
            long_session(desk, work, actions, seed)
        else:
            editor_paste_from_empty_clipboard(desk, work)

    return run(QuickDesktop, exe, work, scenario)


if __name__ == "__main__":
    sys.exit(main())
