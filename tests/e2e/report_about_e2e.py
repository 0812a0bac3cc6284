#!/usr/bin/python3
"""End-to-end test of the result report and the About window, as a user sees them.

Runs inside the D-Bus session, X server and (as root) mount namespace that
run_e2e.sh sets up, with the helpers of window_e2e.py:
1. A short "Seq" run, then Ctrl+S: the clipboard (read with xclip) holds the
   report, whose line 7 carries the score the page shows and whose OS line
   names this system.
2. Help > About: the About window with its title and version; Esc closes it
   and it opens again (a screenshot of it is taken).
3. Help with an xdg-open that finds no program for HTML files: the manual
   opens in a window of the program's own.
4. A copy without its main page shows its start-up message; SIGTERM closes
   the message and ends the program.
Under Wayland the headless compositor has no seat and so no clipboard: the
copy runs from Edit > Copy Results and must neither crash nor print anything;
the windows close by the close button of their title bars.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

import pyatspi

import window_e2e as e2e
from window_e2e import Failure, Skip, log

ABOUT_TITLE = "About VeskQuarrimX"


def copy_program(vqx, folder, with_main_page=True):
    """The program with its resources in `folder`, so its settings start fresh."""
    source = os.path.dirname(os.path.abspath(vqx))
    os.makedirs(folder)
    executable = os.path.join(folder, os.path.basename(vqx))
    shutil.copy2(vqx, executable)
    shutil.copytree(os.path.join(source, "VqxResource"), os.path.join(folder, "VqxResource"))
    for manual in ["manual-en.html", "manual-ja.html"]:
        if os.path.exists(os.path.join(source, manual)):
            shutil.copy2(os.path.join(source, manual), folder)
    if not with_main_page:
        os.remove(os.path.join(folder, "VqxResource", "dialog", "Main.html"))
    return executable


def texts_in(frame):
    """Every text the page shows in the window (inline elements have no node of their own)."""
    texts = []
    def walk(node, depth=0):
        if node is None or depth > 40:
            return
        try:
            try:
                texts.append(node.queryText().getText(0, -1))
            except NotImplementedError:
                pass
            for child in node:
                walk(child, depth + 1)
        except Exception:
            return
    walk(frame)
    return " | ".join(t for t in texts if t)


def clipboard():
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                            timeout=10)
    return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None


def same_score(report_value, page_text):
    """The page shows a score with 3, 2, 1 or no decimals (truncated from 1000 on)."""
    page = e2e.score_value(page_text)
    cleaned = page_text.replace("\xa0", " ").strip().removesuffix(e2e.MEMORY_MARK)
    decimals = len(cleaned.split(".")[1]) if "." in cleaned else 0
    if decimals == 0:
        return abs(int(report_value) - page) <= 1
    return abs(round(report_value, decimals) - page) <= 10 ** -decimals + 1e-9


def shoot_frame(frame, directory, name):
    return e2e.screenshot_frame(frame, directory, name)


def copy_and_check_report(window, page_read):
    """Ctrl+S, then the clipboard (read with xclip) holds the report with the page's score."""
    e2e.key("ctrl+s")
    report = window.wait_for("the report on the clipboard",
                             lambda: (lambda t: t if t and "Sequential Read" in t else None)(
                                 clipboard()), timeout=10)
    log("clipboard:\n" + report)
    if "\r" in report:
        raise Failure("the clipboard's report has carriage returns")
    lines = report.split("\n")
    if len(lines) != 19:
        raise Failure(f"the report has {len(lines)} lines, not 19")
    label = "           Sequential Read : "
    if not lines[6].startswith(label) or not lines[6].endswith(" MB/s"):
        raise Failure(f"line 7 reads {lines[6]!r}")
    reported = float(lines[6][len(label):-len(" MB/s")])
    if not same_score(reported, page_read):
        raise Failure(f"line 7 says {reported} MB/s, the page {page_read!r}")
    if not lines[15].startswith("  Test : 50 MB [") or not lines[15].endswith("] (x1)"):
        raise Failure(f"line 16 reads {lines[15]!r}")
    kernel = f"[Linux {os.uname().release}]"
    if not lines[17].startswith("    OS : ") or kernel not in lines[17]:
        raise Failure(f"line 18 does not name this system ({kernel}): {lines[17]!r}")
    log(f"line 7 carries the page's score: {reported} ~ {page_read.strip()}")


def report_and_about(args, work):
    home = os.path.join(work, "home")
    os.makedirs(home)
    drive, own_file_system = e2e.prepare_drive(work, home)
    executable = copy_program(args.vqx, os.path.join(work, "program"))
    # An xdg-open that, like one on a desktop without a browser, fails.
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    with open(os.path.join(bin_dir, "xdg-open"), "w") as out:
        out.write("#!/bin/sh\nexit 3\n")
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
    env = e2e.window_env(home)
    env["PATH"] = bin_dir + ":" + env.get("PATH", "/usr/bin:/bin")
    recorder = e2e.TitleRecorder()
    process = e2e.launch(executable, env, home)
    window = e2e.Window(process, recorder)
    try:
        window.find_app()
        window.wait_for_title(lambda t: t == e2e.IDLE_TITLE, "the idle title", timeout=40)
        window.wait_for("the page", lambda: window.element("Sequential"), timeout=20)

        window.choose_small_run(drive, own_file_system)

        # --- A short sequential run, then Ctrl+S ---
        window.press("Sequential")
        window.wait_for_title(lambda t: t.startswith("VQX 3 - "), "a running title")
        window.wait_for_title(lambda t: t == e2e.IDLE_TITLE, "the idle title after the run",
                              timeout=30)
        window.wait_for("the idle look", lambda: e2e.buttons_show(window, "idle"))
        page_read = window.text_of("SequentialRead")
        log(f"the page shows SequentialRead {page_read!r}")
        if not e2e.score_value(page_read) > 0:
            raise Failure(f"no sequential read score: {page_read!r}")

        if e2e.WAYLAND:
            # Without a seat there is no clipboard to read: the copy runs from
            # the Edit menu, and must print nothing.
            window.menu_command("Edit", "Copy Results")
        else:
            copy_and_check_report(window, page_read)

        # --- About: open, look, Esc, open again ---
        for attempt in (1, 2):
            window.menu_command("Help", "About VeskQuarrimX")
            about = window.wait_for("the About window", lambda: e2e.frame_named(window, ABOUT_TITLE),
                                    timeout=20)
            shown = window.wait_for("the version in the About page",
                                    lambda: (lambda t: t if "VeskQuarrimX 3.0" in t else None)(
                                        texts_in(about)), timeout=10)
            log(f"About #{attempt}: title {about.name!r}, texts {shown!r}")
            if "Linux - " not in shown or "2010/5/5" not in shown:
                raise Failure(f"the About page lacks its edition or release: {shown!r}")
            x, y, width, height = about.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            log(f"About window at {x},{y}, {width}x{height}")
            if attempt == 1:
                shoot_frame(about, args.screenshots, "about.png")
            # The key goes to the window that has the focus: the About window.
            e2e.close_window(about, "the About window", focus=True)
            window.wait_for("the About window to close",
                            lambda: e2e.frame_named(window, ABOUT_TITLE) is None, timeout=10)
            window.check_alive()
        log("About opened twice and closed" + (" by its close button" if e2e.WAYLAND else " with Esc"))

        # --- Help without a program for the manual ---
        window.menu_command("Help", "Help")
        manual = window.wait_for("the manual window",
                                 lambda: e2e.frame_named(window, "VeskQuarrimX - Help"), timeout=20)
        shown = window.wait_for("the manual's text",
                                lambda: (lambda t: t if "VeskQuarrimX" in t and len(t) > 200
                                         else None)(texts_in(manual)), timeout=10)
        log(f"the manual window shows {len(shown)} characters of text")
        shoot_frame(manual, args.screenshots, "manual-window.png")
        e2e.close_window(manual, "the manual window", focus=True)
        window.wait_for("the manual window to close",
                        lambda: e2e.frame_named(window, "VeskQuarrimX - Help") is None, timeout=10)

        window.menu_command("File", "Exit")
        code = process.wait(timeout=15)
        if code != 0:
            raise Failure(f"vqx ended with code {code} after File, Exit")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        if own_file_system:
            subprocess.run(["umount", drive], check=False, stderr=subprocess.DEVNULL)


def terminated_start_up_message(args, work):
    home = os.path.join(work, "home2")
    os.makedirs(home)
    executable = copy_program(args.vqx, os.path.join(work, "broken"), with_main_page=False)
    process = e2e.launch(executable, e2e.window_env(home), home)
    window = e2e.Window(process, e2e.TitleRecorder())
    try:
        window.find_app()
        box = window.wait_for("the start-up message", lambda: e2e.dialog_of(window), timeout=30)
        log(f"start-up message: {e2e.dialog_text(box)!r}")
        started = time.time()
        process.send_signal(signal.SIGTERM)
        try:
            code = process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("SIGTERM did not end vqx while its start-up message was shown")
        log(f"SIGTERM ended vqx in {time.time() - started:.2f} s with code {code}")
        if code != 0:
            raise Failure(f"vqx ended with code {code}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def run(args):
    if not e2e.WAYLAND and shutil.which("xclip") is None:
        raise Skip("xclip is not installed")
    report_and_about(args, args.work)
    terminated_start_up_message(args, args.work)


if __name__ == "__main__":
    sys.exit(e2e.script_main(run))
