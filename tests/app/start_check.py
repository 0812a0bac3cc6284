#!/usr/bin/python3
"""Start-up of the real vqx, seen through the accessibility tree.

Runs inside the D-Bus session and X server that start_check.sh sets up.
1. A complete copy of the program opens one window titled "VeskQuarrimX 3.0"
   with the main page and the menu bar File, Edit, Theme, Help, Language;
   closing it ends the program with code 0.
2. A copy without VqxResource/dialog/Main.html shows the message
   Not Found "Main.html". and no main window; OK ends it with code 0.
3. Started with standard input and output closed (`<&- >&-`), the program
   holds /dev/null on both once its window shows, not a descriptor of its own
   (the display connection, a wake-up eventfd) that would get what is printed.
"""

import signal

import argparse
import os
import shutil
import subprocess
import sys
import time

import pyatspi

TITLE = "VeskQuarrimX 3.0"
MENUS = ["File", "Edit", "Theme", "Help", "Language"]


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


def walk(root, depth=0):
    if root is None or depth > 40:
        return
    yield root
    try:
        children = list(root)
    except Exception:
        return
    for child in children:
        yield from walk(child, depth + 1)


def app_of(process):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == process.pid:
                return app
        except Exception:
            continue
    return None


def wait_for(what, condition, process, timeout=30):
    end = time.time() + timeout
    last = None
    while time.time() < end:
        try:
            last = condition()
        except Exception as error:  # the tree changes under us
            last = error
        if last and not isinstance(last, Exception):
            return last
        if process.poll() is not None:
            raise Failure(f"vqx ended with code {process.returncode} while waiting for {what}")
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what} (last: {last!r})")


def copy_program(vqx, work, name, without=None):
    folder = os.path.join(work, name)
    os.makedirs(folder)
    shutil.copy2(vqx, os.path.join(folder, "vqx"))
    shutil.copytree(os.path.join(os.path.dirname(vqx), "VqxResource"),
                    os.path.join(folder, "VqxResource"))
    if without:
        os.remove(os.path.join(folder, without))
    return os.path.join(folder, "vqx")


def start(program):
    return subprocess.Popen([program], cwd=os.path.dirname(program),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def finish(process, timeout=15):
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise Failure("vqx did not end")
    output = process.stdout.read().decode(errors="replace")
    if process.returncode != 0:
        raise Failure(f"vqx ended with code {process.returncode}: {output}")


def check_main_window(program, screenshot):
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
        frames = [c for c in app if c is not None and c.getRoleName() == "frame"]
        if len(frames) != 1:
            raise Failure(f"expected one window, found {[f.name for f in frames]}")
        bar = wait_for("the menu bar", lambda: next(
            (a for a in walk(frame) if a.getRoleName() == "menu bar"), None), process)
        names = [bar[i].name for i in range(bar.childCount)]
        if names != MENUS:
            raise Failure(f"menu bar {names}, expected {MENUS}")
        # The page: its five test buttons are real buttons.
        wait_for("the page's buttons", lambda: {"All", "Seq", "512K", "4K"} <= {
            a.name for a in walk(frame) if a.getRoleName() == "push button"}, process)
        log(f"main window {TITLE!r} with menus {names} and the page's buttons")
        if screenshot:
            time.sleep(0.5)
            wid = subprocess.run(["xdotool", "search", "--name", TITLE], check=True,
                                 capture_output=True, text=True).stdout.split()[0]
            subprocess.run(["import", "-window", wid, screenshot], check=True)
            log(f"screenshot {screenshot}")
        # Esc asks the window to close; with no run it closes and the program ends.
        wid = subprocess.run(["xdotool", "search", "--name", TITLE], check=True,
                             capture_output=True, text=True).stdout.split()[0]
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


def check_missing_page(program):
    process = start(program)
    try:
        app = wait_for("the application", lambda: app_of(process), process)
        message = 'Not Found "Main.html".'

        def box():
            for node in walk(app):
                if node.getRoleName() in ("label", "text") and node.name == message:
                    return node
            return None

        wait_for(f"the message {message!r}", box, process)
        titled = [c for c in app if c is not None and c.name == TITLE]
        if titled:
            raise Failure("a main window opened although Main.html is missing")
        ok = wait_for("the OK button", lambda: next(
            (a for a in walk(app) if a.getRoleName() == "push button" and
             a.name.replace("_", "") in ("OK", "Ok")), None), process)
        ok.queryAction().doAction(0)
        log(f"message {message!r}, no main window")
    except BaseException:
        if process.poll() is None:
            process.kill()
            process.wait()
        raise
    finish(process)


def check_closed_streams(program):
    def close_input_and_output():
        os.close(0)
        os.close(1)

    process = subprocess.Popen([program], cwd=os.path.dirname(program),
                               stdin=None, stdout=None, stderr=subprocess.PIPE,
                               preexec_fn=close_input_and_output)
    try:
        app = wait_for("the application", lambda: app_of(process), process)
        wait_for(f"a window titled {TITLE!r}", lambda: next(
            (c for c in app if c is not None and c.getRoleName() == "frame" and c.name == TITLE
             and c.getState().contains(pyatspi.STATE_SHOWING)), None), process)
        held = {fd: os.readlink(f"/proc/{process.pid}/fd/{fd}") for fd in (0, 1)}
        if held != {0: "/dev/null", 1: "/dev/null"}:
            raise Failure(f"with <&- >&- the program holds {held} on its standard streams")
        # A termination signal closes the window as the close box would.
        process.send_signal(signal.SIGTERM)
        process.wait(15)
        errors = process.stderr.read().decode(errors="replace")
        if process.returncode != 0:
            raise Failure(f"vqx ended with code {process.returncode}: {errors}")
        log("standard input and output closed at the start: /dev/null on both")
    except BaseException:
        if process.poll() is None:
            process.kill()
            process.wait()
        raise


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vqx", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    try:
        check_main_window(copy_program(args.vqx, args.work, "complete"), args.screenshot)
        check_missing_page(copy_program(args.vqx, args.work, "no-page",
                                        without="VqxResource/dialog/Main.html"))
        check_closed_streams(copy_program(args.vqx, args.work, "closed-streams"))
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1
    log("3 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
