#!/usr/bin/python3
"""End-to-end test of the dark theme throughout, on a light desktop.

Starts vqx with the theme "dark" stored and a run behind it, so the
details window has plots. The main page and its menu bar are dark, and so
are the About and Details windows when they open. With both open, Theme >
default turns everything light at once (GTK's own menu bar too: the desktop
prefers light), Theme > classic keeps it light, and Theme > dark darkens
everything again. Then on a desktop that prefers dark (GTK's settings.ini):
"default" is dark with its menu bar, and so is the menu bar after "dark" and
with "classic". Screenshots of each window in each theme. Under Wayland the
compositor stacks the windows over one another, so there a page's measure
is of what shows of it.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
import details_e2e as de  # noqa: E402
import theme_zoom_e2e as tz  # noqa: E402
import window_e2e as e2e  # noqa: E402
from window_e2e import Failure, log

ABOUT_TITLE = "About VeskQuarrimX"


def raise_window(title):
    """Brings the window with this exact title to the top for its picture
    (there is no window manager to do it; under Wayland the compositor's
    stacking stays)."""
    if e2e.WAYLAND:
        return
    found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True)
    for xid in found.stdout.split():
        subprocess.run(["xdotool", "windowraise", xid], check=False)


def pointer_off_corner():
    """The screenshots move the pointer to the corner and wait until it got
    there, which takes xdotool's whole timeout when it is there already."""
    if not e2e.WAYLAND:
        subprocess.run(["xdotool", "mousemove", "5", "5"], check=False)


def pictures(window, about, details, shots, theme):
    pointer_off_corner()
    e2e.screenshot(window, shots, f"{theme}-main.png")
    raise_window(de.DETAILS_TITLE)
    pointer_off_corner()
    de.frame_screenshot(details, shots, f"{theme}-details.png")
    raise_window(ABOUT_TITLE)  # on top again, as it is measured
    pointer_off_corner()
    e2e.screenshot_frame(about, shots, f"{theme}-about.png")


def brightness(frame, rect, work):
    """Mean brightness (0..1) of a part of the screen, in the frame's coordinates."""
    shot = e2e.grab(frame, rect, os.path.join(work, "part.png"))
    mean = subprocess.run(["convert", shot, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                          check=True, capture_output=True, text=True).stdout.strip()
    return float(mean)


def page_brightness(frame, work):
    return brightness(frame, e2e.client_area(frame), work)


def menu_bar_brightness(frame, work):
    bar = e2e._find(frame, lambda a: a.getRoleName() == "menu bar")
    if bar is None:
        raise Failure("the main window has no menu bar")
    x, y, width, height = e2e.extents(bar)
    return brightness(frame, (x, y, width, height), work)


def looks(window, frames, work, dark, what):
    """Waits until every (name, frame, measure) looks dark (or light)."""
    for name, frame, measure in frames:
        def right():
            value = measure(frame, work)
            return value < 0.35 if dark else value > 0.6
        window.wait_for(f"{name} to look {'dark' if dark else 'light'} {what}", right, timeout=15)
        log(f"{name} looks {'dark' if dark else 'light'} {what}")


def run(args):
    home = os.path.join(args.work, "home")
    os.makedirs(home)
    drive, own_file_system = e2e.prepare_drive(args.work, home)
    program = tz.Program(args, home)
    with open(program.settings, "w", encoding="utf-8") as settings:
        settings.write("[Setting]\nTheme=dark\n")
    try:
        window = program.start()
        main = window.frame()
        shots = args.screenshots

        window.choose_small_run(drive, own_file_system)
        de.run_test(window, "Sequential")

        parts = [("the main page", main, page_brightness), ("the menu bar", main, menu_bar_brightness)]
        looks(window, parts, args.work, True, "with the stored theme dark")

        # Details first: under Wayland the compositor stacks the About window,
        # which is smaller, above it, so each page can be seen and measured.
        window.menu_command("Edit", "Details")
        details = window.wait_for("the details window", lambda: de.details_frame(window), timeout=20)
        window.wait_for("the sequential plot", lambda: de.find_in(details, "Plot-seq"), timeout=20)
        # Side by side, so that the main window's menu takes the clicks.
        de.place(e2e.IDLE_TITLE, 0, 0)
        de.place(de.DETAILS_TITLE, 410, 0)
        window.menu_command("Help", "About VeskQuarrimX")
        about = window.wait_for("the About window", lambda: e2e.frame_named(window, ABOUT_TITLE), timeout=20)
        de.place(ABOUT_TITLE, 0, 380)
        windows = [("the About page", about, page_brightness), ("the details page", details, page_brightness)]
        looks(window, windows, args.work, True, "when they open in the dark theme")
        pictures(window, about, details, shots, "dark-at-start")

        # With both open: each theme reaches every window at once.
        for theme, dark in (("default", False), ("classic", False), ("dark", True)):
            window.menu_command("Theme", theme)
            looks(window, parts + windows, args.work, dark, f"after Theme > {theme}")
            pictures(window, about, details, shots, theme)

        # The About window opened last and so holds the keyboard.
        e2e.close_window(about, "the About window", focus=True)
        window.wait_for("the About window to close", lambda: e2e.frame_named(window, ABOUT_TITLE) is None)
        e2e.close_window(details, "the details window", focus=True)
        window.wait_for("the details window to close", lambda: de.details_frame(window) is None)
        tz.exit_program(window)

        # A desktop that prefers dark: "default" follows it, GTK's parts
        # too, and leaving the theme "dark" gives the desktop's dark back,
        # not a light menu bar.
        config = os.path.join(home, ".config", "gtk-3.0")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "settings.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Settings]\ngtk-application-prefer-dark-theme=1\n")
        with open(program.settings, "w", encoding="utf-8") as settings:
            settings.write("[Setting]\nTheme=default\n")
        window = program.start()
        main = window.frame()
        parts = [("the main page", main, page_brightness), ("the menu bar", main, menu_bar_brightness)]
        looks(window, parts, args.work, True, "with default on a dark desktop")
        pointer_off_corner()
        e2e.screenshot(window, shots, "dark-desktop-default-main.png")
        for theme in ("dark", "default"):
            window.menu_command("Theme", theme)
            looks(window, parts, args.work, True, f"after Theme > {theme} on a dark desktop")
        window.menu_command("Theme", "classic")
        looks(window, parts[:1], args.work, False, "with classic on a dark desktop")
        looks(window, parts[1:], args.work, True, "with classic on a dark desktop")
        pointer_off_corner()
        e2e.screenshot(window, shots, "dark-desktop-classic-main.png")
        tz.exit_program(window)
    finally:
        program.stop_all()
        if own_file_system:
            subprocess.run(["umount", drive], check=False, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(e2e.script_main(run))
