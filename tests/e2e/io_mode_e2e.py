#!/usr/bin/python3
"""End-to-end test of the I/O mode of the vqx window.

Runs inside the session (and, as root, the private mount namespace) that
run_e2e.sh sets up. Makes two drives of the test's own: a loop-mounted ext4
image, which takes direct I/O, and a small tmpfs, which keeps its files in
memory. Chooses the tmpfs, then "Direct I/O" in the File menu and checks the
title, the stored "IoMode" and the drive list, which greys out the tmpfs and
keeps it chosen; runs "Seq" on it and checks the refusal, which names the
drive as the list does; runs "Seq" on the ext4 drive and checks the scores and
the drive's share in their tooltips; chooses "Cached I/O" again, which offers
the tmpfs again, and runs "Seq" once more, whose reads the page cache serves
and whose score is marked so. Screenshots show the greyed-out drive and the
tooltips.
"""

import os
import subprocess
import sys
import time

import pyatspi

import window_e2e as e2e
from window_e2e import Failure, Skip, log

DIRECT_TITLE = e2e.IDLE_TITLE + " <Direct>"


def mount_drives(work):
    """The ext4 and tmpfs folders, mounted in this test's own namespace."""
    if os.geteuid() != 0:
        raise Skip("mounting the test's own drives needs root")
    ext4 = os.path.join(work, "ext4")
    memory = os.path.join(work, "memory")
    image = os.path.join(work, "ext4.img")
    os.makedirs(ext4)
    os.makedirs(memory)
    steps = [["mkfs.ext4", "-q", "-F", "-E", "nodiscard", image, "160M"],
             ["mount", "-o", "loop", image, ext4],
             ["chmod", "0777", ext4],
             ["mount", "-t", "tmpfs", "-o", "size=64m,mode=0777", "vqx-e2e-memory", memory]]
    for step in steps:
        result = subprocess.run(step, capture_output=True, text=True)
        if result.returncode != 0:
            unmount([ext4, memory])
            raise Skip(f"{' '.join(step[:2])} failed here: {result.stderr.strip()}")
    return ext4, memory


def unmount(folders):
    for folder in folders:
        subprocess.run(["umount", folder], check=False, stderr=subprocess.DEVNULL)


def stored(settings, key):
    if not os.path.exists(settings):
        return None
    section = None
    for line in open(settings, encoding="utf-8", errors="replace"):
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].lower()
        elif section == "setting" and "=" in line:
            name, value = line.split("=", 1)
            if name.strip().lower() == key.lower():
                return value.strip()
    return None


def tooltip(window, element_id):
    """An element's title: WebKit gives it as the accessible name of a table
    cell without one of its own, else as its description."""
    element = window.element(element_id)
    return None if element is None else (element.description or element.name or "")


def drive_option(window, folder):
    """The drive list's entry of the drive whose test folder is `folder`."""
    menu = window.element("TestDrive")[0]
    for i in range(menu.childCount):
        if (menu[i].name or "").rstrip().endswith(" " + folder):
            return menu[i]
    return None


def offered(window, folder):
    """Whether the list offers the drive (else it is greyed out)."""
    return drive_option(window, folder).getState().contains(pyatspi.STATE_ENABLED)


def show_drive_list(window, directory, name):
    """The drive list open, as a person would see it (X11: a click opens it)."""
    if not directory or e2e.WAYLAND:
        return
    e2e.click(window.element("TestDrive"), "the drive list")
    time.sleep(1.0)
    x, y, width, height = e2e.window_rect(window.frame())
    path = os.path.join(directory, name)
    subprocess.run(["import", "-window", "root", "-crop", f"{width + 200}x{height}+{x}+{y}",
                    "+repage", path], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    e2e.key("Escape")
    log(f"screenshot {path}")


def choose_drive(window, folder):
    def listed():
        menu = window.element("TestDrive")[0]
        return any((menu[i].name or "").rstrip().endswith(" " + folder) for i in range(menu.childCount))
    window.wait_for(f"{folder} in the drive list", listed, timeout=10)
    window.choose_option("TestDrive", lambda name: name.rstrip().endswith(" " + folder))


def show_tooltip(window, element_id, directory, name):
    """Rests the pointer on the element so that its tooltip shows, and takes the window."""
    if not directory:
        return
    if e2e.WAYLAND:
        log(f"no screenshot {name}: without a pointer no tooltip shows")
        return
    x, y, width, height = window.element(element_id).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # A few steps of motion inside the element: the page shows a tooltip
    # after the pointer has moved over it and rested.
    for step in range(4):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 3 + 4 * step),
                        str(y + height // 2)], check=False)
        time.sleep(0.2)
    time.sleep(2.5)
    fx, fy, fwidth, fheight = window.frame().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    path = os.path.join(directory, name)
    subprocess.run(["import", "-window", "root", "-crop", f"{fwidth + 160}x{fheight + 60}+{fx}+{fy}",
                    "+repage", path], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log(f"screenshot {path}")


def run(args):
    work = args.work
    home = os.path.join(work, "home")
    os.makedirs(home)
    ext4, memory = mount_drives(work)

    executable = e2e.copy_program(args.vqx, work)
    settings = os.path.splitext(executable)[0] + ".ini"
    english = os.path.join(os.path.dirname(executable), "VqxResource", "language", "English.lang")
    refusal = stored_text(english, "Message", "DIRECT_IO_ERROR")
    env = e2e.window_env(home)
    recorder = e2e.TitleRecorder()
    process = e2e.launch(executable, env, home)
    window = e2e.Window(process, recorder)
    try:
        window.find_app()
        window.wait_for_title(lambda t: t == e2e.IDLE_TITLE, "the idle title", timeout=40)
        window.wait_for("the page", lambda: window.element("Sequential"), timeout=20)

        # --- The tmpfs chosen, then Direct from the File menu: title, setting, list ---
        choose_drive(window, memory)
        if not offered(window, memory):
            raise Failure("the tmpfs is greyed out in the drive list under Cached I/O")
        window.choose_option("TestSize", lambda name: name.strip().startswith("50"))
        window.choose_option("TestNumber", lambda name: name.strip() == "1")
        window.menu_command("File", "Direct I/O")
        window.wait_for_title(lambda t: t == DIRECT_TITLE, "the direct title")
        window.wait_for("IoMode=1 in the settings file", lambda: stored(settings, "IoMode") == "1", timeout=5)
        log(f"title {window.title()!r}, IoMode={stored(settings, 'IoMode')}")
        window.wait_for("the tmpfs greyed out in the drive list", lambda: not offered(window, memory),
                        timeout=10)
        if not offered(window, ext4):
            raise Failure("the ext4 drive is greyed out under Direct I/O")
        chosen = window.selected_option("TestDrive") or ""
        if not chosen.rstrip().endswith(" " + memory):
            raise Failure(f"the greyed-out tmpfs is no longer chosen: {chosen!r}")
        log(f"under Direct I/O the list greys out {drive_option(window, memory).name.rstrip()!r} "
            f"and keeps it chosen")
        e2e.screenshot(window, args.screenshots, "io-mode-direct.png")
        show_drive_list(window, args.screenshots, "io-mode-direct-drives.png")

        # --- Seq on the tmpfs: refused with the language's text, naming the drive ---
        label = chosen.split(":", 1)[0] + ": " + memory  # its letter and folder, as the list shows
        window.press("Sequential")
        box = window.wait_for("the refusal", lambda: e2e.dialog_of(window), timeout=20)
        text = e2e.dialog_text(box)
        log(f"a direct run on a tmpfs is refused: {text!r}")
        if refusal not in text:
            raise Failure(f"the box says {text!r}, not {refusal!r}")
        if label not in text or "VeskQuarrim" in text:
            raise Failure(f"the box says {text!r}: it does not name the drive {label!r} alone")
        e2e.screenshot_frame(box, args.screenshots, "io-mode-refusal.png")
        e2e.dismiss_box(box)
        window.wait_for("the box to close", lambda: e2e.dialog_of(window) is None, timeout=10)
        window.wait_for_title(lambda t: t == DIRECT_TITLE, "the direct title after the refusal")
        if os.listdir(memory):
            raise Failure(f"the refused run left {os.listdir(memory)} on the tmpfs")

        # --- Seq on the ext4 drive, past the cache ---
        choose_drive(window, ext4)
        before = sorted(os.listdir(ext4))
        window.press("Sequential")
        window.wait_for_title(lambda t: t.startswith("VQX 3 - "), "a running title")
        window.wait_for_title(lambda t: t == DIRECT_TITLE, "the direct title after Seq", timeout=40)
        window.wait_for("the idle look", lambda: e2e.buttons_show(window, "idle"))
        read = e2e.score_value(window.text_of("SequentialRead"))
        write = e2e.score_value(window.text_of("SequentialWrite"))
        log(f"direct sequential read {read} MB/s, write {write} MB/s")
        if not (read > 0 and write > 0):
            raise Failure(f"scores are not both above zero: {read}, {write}")
        share = window.wait_for("the drive share in the tooltip",
                                lambda: (lambda t: t if t and "Drive share:" in t else None)(
                                    tooltip(window, "SequentialRead")), timeout=10)
        log(f"SequentialRead tooltip: {share!r}; SequentialWrite: {tooltip(window, 'SequentialWrite')!r}")
        percent = share.split("Drive share:", 1)[1].strip().rstrip("%").strip()
        if percent == "unknown" or float(percent) < 90:
            raise Failure(f"a direct read's drive share is {percent}, not near 100 %")
        if sorted(os.listdir(ext4)) != before:
            raise Failure(f"the run left {sorted(set(os.listdir(ext4)) - set(before))} on the drive")
        show_tooltip(window, "SequentialRead", args.screenshots, "io-mode-tooltip.png")

        # --- Back to cached: the tmpfs is offered again ---
        window.menu_command("File", "Cached I/O")
        window.wait_for_title(lambda t: t == e2e.IDLE_TITLE, "the cached title")
        window.wait_for("IoMode=0 in the settings file", lambda: stored(settings, "IoMode") == "0", timeout=5)
        window.wait_for("the tmpfs offered again", lambda: offered(window, memory), timeout=10)

        # --- Seq cached on the ext4 drive: the reads come from memory and say so ---
        choose_drive(window, ext4)
        window.press("Sequential")
        window.wait_for_title(lambda t: t.startswith("VQX 3 - "), "a running title")
        window.wait_for_title(lambda t: t == e2e.IDLE_TITLE, "the idle title after a cached Seq", timeout=40)
        window.wait_for("the idle look", lambda: e2e.buttons_show(window, "idle"))
        marked = window.wait_for("the memory mark in the tooltip",
                                 lambda: (lambda t: t if t and "from memory" in t else None)(
                                     tooltip(window, "SequentialRead")), timeout=10)
        shown = window.text_of("SequentialRead")
        log(f"cached SequentialRead {shown!r}, tooltip {marked!r}")
        if not shown.rstrip().endswith("*"):
            raise Failure(f"a cached read served from memory shows {shown!r} without its mark")
        show_tooltip(window, "SequentialRead", args.screenshots, "io-mode-cached-tooltip.png")

        window.menu_command("File", "Exit")
        if process.wait(timeout=15) != 0:
            raise Failure(f"vqx ended with code {process.returncode}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        unmount([ext4, memory])


def stored_text(path, section, key):
    saved = None
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("["):
            saved = line[1:-1]
        elif saved == section and line.startswith(key + "="):
            return line.split("=", 1)[1]
    raise Failure(f"{path} has no {section}/{key}")


if __name__ == "__main__":
    sys.exit(e2e.script_main(run))
