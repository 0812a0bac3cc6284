#!/usr/bin/python3
"""End-to-end test of File > Save Image, as a user sees it.

Runs inside the D-Bus session, display server and (as root) mount namespace
that run_e2e.sh sets up, with the helpers of window_e2e.py. The window starts
at 150 % zoom with a pictures folder named in user-dirs.dirs:
1. A short "Seq" run, and a comment typed into the page (under X11: the
   Wayland compositor has no keyboard).
2. Ctrl+Shift+S (under Wayland, without a keyboard: File > Save Image...)
   opens the file chooser (GTK's own dialog: no desktop portal runs here),
   which proposes VeskQuarrimX-YYYYMMDD-HHMMSS.png in the pictures folder;
   its Save button writes it there.
3. The PNG is the client area's size in screen pixels, not one flat colour,
   and brighter than the one saved the same way after Theme > dark.
Nothing but the two pictures is left in the folder.
"""

import os
import re
import struct
import subprocess
import sys
import time

import pyatspi

import window_e2e as e2e
from window_e2e import Failure, log

CHOOSER_TITLE = "Save the result as a picture"
NAME = re.compile(r"VeskQuarrimX-\d{8}-\d{6}\.png")
COMMENT = "Saved by the end-to-end test"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise Failure(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def colours_and_brightness(path):
    """The number of distinct colours and the mean brightness (0 to 1)."""
    out = subprocess.run(["convert", path, "-format", "%k %[fx:mean]", "info:"],
                         capture_output=True, text=True, check=True).stdout.split()
    return int(out[0]), float(out[1])


def chooser(window):
    """The open file chooser: a dialog of the program with the chooser's title."""
    for child in window.app:
        try:
            if child is not None and child.name == CHOOSER_TITLE and \
                    child.getState().contains(pyatspi.STATE_SHOWING):
                return child
        except Exception:
            continue
    return None


def name_entry(box):
    return e2e._find(box, lambda a: a.getRoleName() == "text" and
                     a.getState().contains(pyatspi.STATE_EDITABLE) and
                     a.getState().contains(pyatspi.STATE_SHOWING) and
                     a.queryText().getText(0, -1).endswith(".png"))


def save_picture(window, pictures, shots=None):
    """Opens the chooser, checks its proposal and saves; returns the new file."""
    before = set(os.listdir(pictures))
    if e2e.WAYLAND:
        window.menu_command("File", "Save Image...")
    else:
        e2e.key("ctrl+shift+s")
    box = window.wait_for("the file chooser", lambda: chooser(window), timeout=20)
    entry = window.wait_for("the chooser's name field", lambda: name_entry(box), timeout=10)
    proposed = entry.queryText().getText(0, -1)
    if not NAME.fullmatch(proposed):
        raise Failure(f"the chooser proposes {proposed!r}")
    log(f"the chooser proposes {proposed!r}")
    if shots:
        e2e.screenshot_frame(box, shots, "save-image-chooser.png")
    buttons = []
    e2e._find(box, lambda a: a.getRoleName() == "push button" and buttons.append(a) and False)
    save = [b for b in buttons if e2e._visible_text(b.name or "") == "Save"]
    if not save:
        raise Failure(f"the chooser has no Save button: {[b.name for b in buttons]}")
    e2e.do_action(save[0], "the chooser's Save button")
    window.wait_for("the chooser to close", lambda: chooser(window) is None, timeout=10)
    path = os.path.join(pictures, proposed)
    window.wait_for(f"{path} to be written", lambda: os.path.exists(path), timeout=20)
    if e2e.dialog_of(window) is not None:
        raise Failure(f"a message after saving: {e2e.dialog_text(e2e.dialog_of(window))!r}")
    after = set(os.listdir(pictures))
    if after - before != {proposed}:
        raise Failure(f"the folder gained {sorted(after - before)}, not just {proposed}")
    return path


def check_picture(window, path):
    """The picture is the client area as shown: its size in screen pixels."""
    _, _, width, height = e2e.client_area(window.frame())
    scale = e2e.output_scale()
    size = png_size(path)
    if size != (width * scale, height * scale):
        raise Failure(f"the picture is {size[0]}x{size[1]}, the page {width * scale}x{height * scale}")
    colours, brightness = colours_and_brightness(path)
    if colours < 50:
        raise Failure(f"the picture has {colours} colours: blank")
    log(f"{os.path.basename(path)}: {size[0]}x{size[1]}, {colours} colours, brightness {brightness:.2f}")
    return brightness


def run(args):
    work = args.work
    home = os.path.join(work, "home")
    pictures = os.path.join(home, "Bilder")
    os.makedirs(pictures)
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_PICTURES_DIR="$HOME/Bilder"\n')
    drive, own_file_system = e2e.prepare_drive(work, home)
    executable = e2e.copy_program(args.vqx, work)
    with open(os.path.join(os.path.dirname(executable), "vqx.ini"), "w") as f:
        f.write("[Setting]\nZoomType=150\n")
    env = e2e.window_env(home)
    recorder = e2e.TitleRecorder()
    process = e2e.launch(executable, env, home)
    window = e2e.Window(process, recorder)
    try:
        window.find_app()
        window.wait_for_title(lambda t: t == e2e.IDLE_TITLE, "the idle title", timeout=40)
        window.wait_for("the page", lambda: window.element("Sequential"), timeout=20)
        window.choose_small_run(drive, own_file_system)
        window.run_to_end("Sequential")
        if e2e.WAYLAND:
            log("no comment typed: the compositor has no keyboard")
        else:
            e2e.click(window.element("Comment"), "Comment")
            subprocess.run(["xdotool", "type", "--delay", "10", COMMENT], check=True)
            window.wait_for("the comment", lambda: window.text_of("Comment") == COMMENT)

        light = check_picture(window, save_picture(window, pictures, args.screenshots))

        # The name has the time to the second: the next one is another file.
        time.sleep(1.1)
        window.menu_command("Theme", "dark")
        window.wait_for("the dark page", lambda: colours_and_brightness(
            e2e.grab(window.frame(), e2e.client_area(window.frame()),
                     os.path.join(work, "page.png")))[1] < 0.4, timeout=10)
        dark = check_picture(window, save_picture(window, pictures))
        if not dark < light - 0.2:
            raise Failure(f"the dark picture (brightness {dark:.2f}) is not darker than the "
                          f"default one ({light:.2f})")
        if args.screenshots:
            for name in sorted(os.listdir(pictures)):
                theme = "default" if name == min(os.listdir(pictures)) else "dark"
                subprocess.run(["cp", os.path.join(pictures, name),
                                os.path.join(args.screenshots, f"saved-{theme}-150.png")], check=True)
        if e2e.leftovers(drive, own_file_system):
            raise Failure(f"the run left {e2e.leftovers(drive, own_file_system)} in {drive}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        if own_file_system:
            subprocess.run(["umount", drive], check=False, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(e2e.script_main(run))
