#!/usr/bin/python3
"""End-to-end test of Edit > Details in the real vqx window.

Runs inside the X server and D-Bus session of run_e2e.sh. After a sequential
run, Edit > Details opens the details window with that run's settings, its
plot and no latency table; it stays open while an All run goes on and then shows that
run's four plots and the percentiles of its four 4 KB results, read back from the page
(the table's cells are in order: min <= p50 <= p90 <= p99 <= p99.9 <= max).
Escape closes it and gives the menu item back. Screenshots of both states.
"""

import os
import subprocess
import sys

import pyatspi

sys.dont_write_bytecode = True
import theme_zoom_e2e as tz  # noqa: E402
import window_e2e as e2e  # noqa: E402
from window_e2e import Failure, log

DETAILS_TITLE = "Details of the last run"


def details_frame(window):
    for child in window.app:
        try:
            if child is not None and child.getRoleName() == "frame" and child.name == DETAILS_TITLE:
                return child
        except Exception:
            continue
    return None


def find_in(frame, element_id):
    return e2e._find(frame, lambda a: ("id:" + element_id) in e2e._attributes(a))


def all_text(node, depth=0):
    """The texts below an accessible, in tree order."""
    if node is None or depth > 30:
        return []
    texts = []
    try:
        if node.name:
            texts.append(node.name)
        try:
            text = node.queryText().getText(0, -1)
            if text and text != node.name:
                texts.append(text)
        except NotImplementedError:
            pass
        for child in node:
            texts.extend(all_text(child, depth + 1))
    except Exception:
        pass
    return texts


def table_rows(table):
    """The latency table as lists of cell texts, header row first."""
    rows = []
    try:
        t = table.queryTable()
        for r in range(t.nRows):
            cells = []
            for c in range(t.nColumns):
                cell = t.getAccessibleAt(r, c)
                cells.append(" ".join(all_text(cell)).strip() if cell is not None else "")
            rows.append(cells)
    except NotImplementedError:
        raise Failure("the latency table is no table on the accessibility bus")
    return rows


def frame_screenshot(frame, directory, name):
    """The shared screenshot, of the details window's frame."""
    e2e.screenshot_frame(frame, directory, name)


def place(title, x, y):
    """Moves the top-level window with this exact title (there is no window manager)."""
    if e2e.WAYLAND:
        return  # the compositor places windows; the actions need no place
    found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True)
    for xid in found.stdout.split():
        subprocess.run(["xdotool", "windowmove", xid, str(x), str(y)], check=False)


def run_test(window, button):
    window.run_to_end(button, timeout=60)


def check_latency(rows):
    header, body = rows[0], rows[1:]
    names = [h.strip() for h in header]
    if names[1:7] != ["min", "p50", "p90", "p99", "p99.9", "max"]:
        raise Failure(f"the table's columns are {names}")
    if len(body) != 4:
        raise Failure(f"the table has {len(body)} rows, not the four 4 KB results: {rows}")
    for row in body:
        figures = [float(cell) for cell in row[1:]]
        order = figures[:6]
        if order != sorted(order) or order[0] <= 0:
            raise Failure(f"the percentiles of {row[0]!r} are not in order: {row}")
    log(f"latency table: {rows}")


def run(args):
    home = os.path.join(args.work, "home")
    os.makedirs(home)
    drive, own_file_system = e2e.prepare_drive(args.work, home)
    program = tz.Program(args, home)
    try:
        window = program.start()

        window.choose_small_run(drive, own_file_system)

        run_test(window, "Sequential")
        window.menu_command("Edit", "Details")
        frame = window.wait_for("the details window", lambda: details_frame(window), timeout=20)
        window.wait_for("the sequential plot", lambda: find_in(frame, "Plot-seq"), timeout=20)
        texts = all_text(find_in(frame, "Plot-seq"))
        log(f"the sequential plot reads {texts[:12]}")
        for wanted in ("Time (s)", "MB/s", "Read", "Write", "warm-up"):
            if not any(wanted in t for t in texts):
                raise Failure(f"the plot has no {wanted!r}: {texts}")
        # Above the plots, what the run was given.
        settings = " ".join(all_text(find_in(frame, "RunSettings")))
        for wanted in ("Test size", "50 MB", "Passes", "Pass length", "Test data", "I/O mode",
                       "Drive", drive, "Started", "Device"):
            if wanted not in settings:
                raise Failure(f"the run's settings lack {wanted!r}: {settings!r}")
        if find_in(frame, "Latency") is not None:
            raise Failure("a sequential run shows a latency table")
        if window.menu_enabled("Edit") and details_frame(window) is None:
            raise Failure("the details window went away")
        frame_screenshot(frame, args.screenshots, "details-sequential.png")

        # Side by side, so that the main window's buttons take the clicks.
        place(e2e.IDLE_TITLE, 0, 0)
        place(DETAILS_TITLE, 410, 0)
        if not e2e.WAYLAND:
            window.wait_for("the details window beside the main window",
                            lambda: details_frame(window).queryComponent().getExtents(
                                pyatspi.DESKTOP_COORDS)[0] >= 410, timeout=10)

        # The window stays open through the next run and then shows it.
        run_test(window, "All")
        window.wait_for("the QD32 plot", lambda: find_in(details_frame(window), "Plot-4kqd32"),
                        timeout=20)
        frame = details_frame(window)
        for plot in ("Plot-seq", "Plot-512k", "Plot-4k"):
            if find_in(frame, plot) is None:
                raise Failure(f"the All run shows no {plot}")
        table = window.wait_for("the latency table", lambda: find_in(frame, "Latency"), timeout=10)
        check_latency(table_rows(table))
        frame_screenshot(frame, args.screenshots, "details-all.png")
        # The table at the page's end: the wheel under X11, the table's own
        # scrolling under Wayland (no pointer).
        x, y, width, height = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if e2e.WAYLAND:
            find_in(frame, "Latency").queryComponent().scrollTo(pyatspi.SCROLL_ANYWHERE)
        else:
            subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2),
                            str(y + height // 2), "click", "--repeat", "20", "--delay", "30", "5"],
                           check=True)
        window.wait_for("the table in view", lambda: find_in(frame, "Latency").queryComponent()
                        .getExtents(pyatspi.DESKTOP_COORDS)[1] < y + height, timeout=10)
        frame_screenshot(frame, args.screenshots, "details-all-table.png")

        e2e.close_window(frame, "the details window")
        window.wait_for("the details window to close", lambda: details_frame(window) is None, timeout=10)
        window.menu_command("Edit", "Details")  # usable again
        window.wait_for("the details window again", lambda: details_frame(window), timeout=20)
        window.wait_for("its page", lambda: find_in(details_frame(window), "Latency"), timeout=20)
        e2e.close_window(details_frame(window), "the details window")
        window.wait_for("the details window to close again", lambda: details_frame(window) is None,
                        timeout=10)
        tz.exit_program(window)
    finally:
        program.stop_all()
        if own_file_system:
            subprocess.run(["umount", drive], check=False, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(e2e.script_main(run))
