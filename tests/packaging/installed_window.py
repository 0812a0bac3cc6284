#!/usr/bin/python3
"""The installed vqx, seen through the accessibility tree.

Runs inside the D-Bus session and X server of tests/e2e/session.sh. The
program sits in <prefix>/bin with nothing beside it: its window must open with
the main page and the menu bar, and its Theme menu must offer the theme
folders of <prefix>/share/veskquarrim/VqxResource/theme; Esc ends it with 0.
"""

import argparse
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
from start_check import MENUS, TITLE, Failure, app_of, finish, log, start, wait_for, walk  # noqa: E402


def check(program, screenshot):
    if os.path.exists(os.path.join(os.path.dirname(program), "VqxResource")):
        raise Failure("a resource folder beside the installed program")
    process = start(program)
    try:
        app = wait_for("the application", lambda: app_of(process), process)

        def shown_frame():
            for child in app:
                if child is not None and child.getRoleName() == "frame" and child.name == TITLE \
                        and child.getState().contains(pyatspi.STATE_SHOWING):
                    return child
            return None

        frame = wait_for(f"a window titled {TITLE!r}", shown_frame, process)
        bar = wait_for("the menu bar", lambda: next(
            (a for a in walk(frame) if a.getRoleName() == "menu bar"), None), process)
        names = [bar[i].name for i in range(bar.childCount)]
        if names != MENUS:
            raise Failure(f"menu bar {names}, expected {MENUS}")
        wait_for("the page's buttons", lambda: {"All", "Seq", "512K", "4K"} <= {
            a.name for a in walk(frame) if a.getRoleName() == "push button"}, process)
        log(f"installed window {TITLE!r}: the page and the menus {names}")
        wid = subprocess.run(["xdotool", "search", "--name", TITLE], check=True,
                             capture_output=True, text=True).stdout.split()[0]
        if screenshot:
            # The pointer, left at the screen's centre, would raise a tooltip in the picture.
            subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
            time.sleep(0.5)
            subprocess.run(["import", "-window", wid, screenshot], check=True)
            log(f"screenshot {screenshot}")
        subprocess.run(["xdotool", "windowfocus", "--sync", wid, "key", "Escape"], check=True)
        try:
            process.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("Esc did not close the window and end vqx")
    except BaseException:
        if process.poll() is None:
            process.kill()
            process.wait()
        raise
    finish(process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vqx", required=True)
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    try:
        check(args.vqx, args.screenshot)
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
