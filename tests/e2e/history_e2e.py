#!/usr/bin/python3
"""End-to-end test of Edit > History in the real vqx window.

Runs inside the X server and D-Bus session of run_e2e.sh. Two short
sequential runs on the test's own drive; after the second each score's
tooltip names its change against the first. Edit > History lists both,
newest first, and compares the newest with the one before it: the table's
two values of each result are the two runs' scores as the main page showed
them, and its change is theirs in per cent. The history lives in the test's
own data folder (XDG_DATA_HOME), nowhere else. Screenshots of the window.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
import details_e2e as details  # noqa: E402
import theme_zoom_e2e as tz  # noqa: E402
import window_e2e as e2e  # noqa: E402
from window_e2e import Failure, log

HISTORY_TITLE = "History of runs"
RESULTS = [("SequentialRead", "Sequential 1MiB Read"), ("SequentialWrite", "Sequential 1MiB Write")]


def history_frame(window):
    return e2e.frame_named(window, HISTORY_TITLE)


def shown_score(window, element_id):
    """The score's text as the page shows it, without its padding and mark."""
    text = window.text_of(element_id).replace("\xa0", " ").strip()
    e2e.score_value(text)  # a number, or a failure that says what it is
    return text.rstrip(e2e.MEMORY_MARK).strip()


def tooltip(window, element_id):
    element = window.element(element_id)
    return "" if element is None else (element.description or element.name or "")


def run(args):
    home = os.path.join(args.work, "home")
    os.makedirs(home)
    data_home = os.path.join(home, ".local", "share")
    history_file = os.path.join(data_home, "veskquarrim", "history.sqlite3")
    drive, own_file_system = e2e.prepare_drive(args.work, home)
    # The user's own history, which the session must leave as it is.
    real = os.path.join(os.environ.get("XDG_DATA_HOME") or
                        os.path.join(os.path.expanduser("~"), ".local", "share"),
                        "veskquarrim", "history.sqlite3")
    before = os.stat(real).st_mtime_ns if os.path.exists(real) else None
    program = tz.Program(args, home)
    try:
        window = program.start()
        window.choose_small_run(drive, own_file_system)

        scores = []
        for _ in range(2):
            window.run_to_end("Sequential", timeout=60)
            scores.append({element: shown_score(window, element) for element, _ in RESULTS})
        log(f"the two runs' scores: {scores}")
        if not os.path.exists(history_file):
            raise Failure(f"no history at {history_file}")

        # The second run against the first, in the scores' tooltips.
        for element, _ in RESULTS:
            text = window.wait_for(f"the change in the tooltip of {element}",
                                   lambda: "% against " in tooltip(window, element) and
                                   tooltip(window, element), timeout=10)
            log(f"tooltip of {element}: {text!r}")

        window.menu_command("Edit", "History")
        frame = window.wait_for("the history window", lambda: history_frame(window), timeout=20)
        table = window.wait_for("the comparison", lambda: details.find_in(frame, "CompareTable"),
                                timeout=20)
        rows = details.table_rows(table)
        log(f"the comparison reads {rows}")
        by_name = {row[0].strip(): row for row in rows[1:]}
        for element, name in RESULTS:
            row = by_name.get(name)
            if row is None:
                raise Failure(f"the comparison has no row {name!r}: {rows}")
            newer, older = scores[1][element], scores[0][element]
            if row[1].strip() != newer or row[2].strip() != older:
                raise Failure(f"{name}: the comparison shows {row[1:3]}, the runs showed "
                              f"{[newer, older]}")
            change = float(row[3].replace("%", "").strip())
            expected = (float(newer) - float(older)) / float(older) * 100.0
            # The page's figures are rounded; the change is of the stored ones.
            slack = 0.1 + 100.0 * 0.01 / min(float(newer), float(older)) + abs(expected) * 0.001
            if abs(change - expected) > slack:
                raise Failure(f"{name}: a change of {change} %, the figures give {expected:.2f} %")
        runs = details.find_in(frame, "Runs")
        listed = details.table_rows(runs)
        if len(listed) != 2 + 2:  # two header rows
            raise Failure(f"the history lists {len(listed) - 2} runs, not 2: {listed}")
        details.frame_screenshot(frame, args.screenshots, "history.png")

        e2e.close_window(frame, "the history window")
        window.wait_for("the history window to close", lambda: history_frame(window) is None,
                        timeout=10)
        tz.exit_program(window)
        after = os.stat(real).st_mtime_ns if os.path.exists(real) else None
        if after != before:
            raise Failure(f"the session changed the user's own history {real}")
    finally:
        program.stop_all()
        if own_file_system:
            subprocess.run(["umount", drive], check=False, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(e2e.script_main(run))
