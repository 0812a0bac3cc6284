#!/usr/bin/python3
"""End-to-end test: every window shows its whole page at every zoom.

Runs inside the session of run_e2e.sh, under X11 or Wayland, at the display's
scale (under Wayland the compositor's output scale, VQX_E2E_SCALE). For each
stored zoom, 100, 125, 150, 200 and 400 % and automatic, vqx starts and the
main window, About, Details and the manual window (Help on a desktop without
a program for HTML files) each get a client area of exactly their page's
size at that zoom, measured on the real window (window_e2e.client_area). The
main window's and About's pages fill it exactly; the two documents that
scroll (Details, the manual) are as wide as it. Automatic zoom is the
monitor's scale (no text scaling here): 100 % at scale 1, 200 % at scale 2.
"""

import os
import sys

sys.dont_write_bytecode = True
import theme_zoom_e2e as tz  # noqa: E402
import window_e2e as e2e  # noqa: E402
from window_e2e import Failure, log

ZOOMS = [100, 125, 150, 200, 400, 0]  # 0: automatic
# The windows, their pages in CSS pixels, the menu path that opens them, and
# whether they take the zoom (the manual is a document at the desktop's scale).
WINDOWS = [
    ("About VeskQuarrimX", (480, 160), ("Help", "About VeskQuarrimX"), True),
    ("Details of the last run", (600, 560), ("Edit", "Details"), True),
    ("VeskQuarrimX - Help", (640, 480), ("Help", "Help"), False),
]


def document_of(frame):
    return e2e._find(frame, lambda a: a.getRoleName() == "document web")


def automatic_zoom(scale):
    """The zoom Auto picks for a monitor scale (the program rounds down to a step)."""
    percent = scale * 100
    return 200 if percent >= 200 else 150 if percent >= 150 else 125 if percent >= 125 else 100


def expected_client(page, zoom, scale):
    """The client area in the accessibility tree's units (screen pixels / scale)."""
    return (page[0] * zoom // 100 // scale, page[1] * zoom // 100 // scale)


def menu_bar_width(frame):
    """How wide the menu bar's entries are, side by side: a window is never
    narrower than that (GTK's menu bar does not wrap)."""
    bar = e2e._find(frame, lambda a: a.getRoleName() == "menu bar")
    if bar is None:
        return 0
    bx = e2e.extents(bar)[0]
    return max((e2e.extents(c)[0] + e2e.extents(c)[2] - bx for c in bar if c is not None), default=0)


def check_window(window, title, page, zoom, scale, fills, what):
    """The window's client area is the page's size at this zoom (wider only
    where its menu bar needs more: 100 % at scale 2), and the page is whole
    in it, at its top left."""
    window.wait_for(f"the page of {title!r}", lambda: document_of(e2e.frame_named(window, title)),
                    timeout=20)
    wanted = expected_client(page, zoom, scale)

    def sized():
        x, y, width, height = e2e.client_area(e2e.frame_named(window, title))
        wide = max(wanted[0], menu_bar_width(e2e.frame_named(window, title)))
        return (width, height) == (wide, wanted[1])
    # The window gets its size when its page has loaded.
    window.wait_for(f"{title!r} at {wanted[0]}x{wanted[1]}", sized, timeout=10)
    frame = e2e.frame_named(window, title)
    x, y, width, height = e2e.client_area(frame)
    dx, dy, dwidth, dheight = e2e.extents(document_of(frame))
    if (dx, dy) != (x, y) or dwidth < wanted[0] or (fills and (dwidth, dheight) != (width, height)
                                                    and (dwidth, dheight) != wanted):
        raise Failure(f"{what}: the page of {title!r} is {dwidth}x{dheight} at {dx},{dy} in a client "
                      f"area of {width}x{height} at {x},{y}")
    log(f"{what}: {title!r} client area {width}x{height}, page {dwidth}x{dheight}")
    return frame


def run(args):
    home = os.path.join(args.work, "home")
    os.makedirs(home)
    program = tz.Program(args, home)
    # Help opens the manual in the program's own window when the desktop's
    # opener fails, as on a desktop without a browser.
    bin_dir = os.path.join(args.work, "bin")
    os.makedirs(bin_dir)
    with open(os.path.join(bin_dir, "xdg-open"), "w") as out:
        out.write("#!/bin/sh\nexit 3\n")
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
    path = {"PATH": bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
    scale = e2e.output_scale()
    try:
        for stored in ZOOMS:
            zoom = stored or automatic_zoom(scale)
            what = f"zoom {'Auto (' + str(zoom) + ' %)' if stored == 0 else str(zoom) + ' %'}, scale {scale}"
            with open(program.settings, "w", encoding="utf-8") as out:
                out.write(f"[Setting]\nZoomType={stored}\n")
            window = program.start(extra_env=path)
            check_window(window, e2e.IDLE_TITLE, (400, 320), zoom, scale, True, what)
            name = f"zoom-{'auto' if stored == 0 else stored}-scale-{scale}.png"
            if stored in (0, 100, 200):
                e2e.screenshot_frame(e2e.frame_named(window, e2e.IDLE_TITLE), args.screenshots,
                                     "main-" + name)
            for title, page, menu, zooms in WINDOWS:
                window.menu_command(*menu)
                frame = check_window(window, title, page, zoom if zooms else 100, scale, zooms, what)
                if stored == 0:
                    e2e.screenshot_frame(frame, args.screenshots, f"{menu[-1].split()[0].lower()}-" + name)
                e2e.close_window(frame, title, focus=True)
                window.wait_for(f"{title!r} to close", lambda: e2e.frame_named(window, title) is None,
                                timeout=10)
            tz.exit_program(window)
    finally:
        program.stop_all()


if __name__ == "__main__":
    sys.exit(e2e.script_main(run))
