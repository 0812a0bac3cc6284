#!/usr/bin/python3
"""End-to-end test of themes and zoom in the real vqx window.

Runs inside the X server and D-Bus session of run_e2e.sh. A run first, then
the Theme menu: "dark" restyles the page at once while the scores, the
selections and the comment stay, and the next start shows "dark" again. The
desktop's text scaling (GDK_DPI_SCALE 1.0, 1.25, 1.5, 2.0) gives an automatic
zoom whose page fills exactly the client area with every element inside it.
Each zoom of the Zoom menu (125, 150, 200, 400 %) restarts the program with a
client area of the page's size at that zoom (600 x 480 at 150 %), and at
100 % and each of them every theme keeps every element of the page inside it.

The theme in use is read from the screen: the page's mean brightness tells
the dark theme from the light ones; the page's size and places come from
the accessibility tree of the real window.
"""

import os
import shutil
import subprocess
import sys
import time

import pyatspi

# The shared helpers are imported from the source tree, which stays clean.
sys.dont_write_bytecode = True
import window_e2e as e2e  # noqa: E402
from window_e2e import Failure, Skip, log

PAGE_ELEMENTS = ["All", "TestNumber", "TestSize", "TestDrive", "Message", "Sequential",
                 "Random4KB32QD", "SequentialRead", "SequentialWrite", "RandomRead4KB32QD",
                 "RandomWrite4KB32QD", "Comment"]


class Instance:
    """A vqx process known by its id: the first one started here, or the one
    a restart started (not a child of ours any more)."""

    def __init__(self, pid, popen=None):
        self.pid = pid
        self.popen = popen
        self.returncode = None

    def poll(self):
        if self.popen is not None:
            self.returncode = self.popen.poll()
            return self.returncode
        try:
            with open(f"/proc/{self.pid}/stat") as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            state = "X"
        if state in ("Z", "X"):
            self.returncode = 0
        return self.returncode

    def wait(self, timeout):
        end = time.time() + timeout
        while self.poll() is None:
            if time.time() > end:
                raise subprocess.TimeoutExpired(str(self.pid), timeout)
            time.sleep(0.1)
        return self.returncode

    def kill(self):
        if self.poll() is None:
            try:
                os.kill(self.pid, 9)
            except OSError:
                pass


class Program:
    """A copy of vqx with its resources in the work folder, so that its
    settings file starts fresh and stays out of the build tree."""

    def __init__(self, args, home):
        self.folder = os.path.join(args.work, "program")
        source = os.path.dirname(os.path.abspath(args.vqx))
        os.makedirs(self.folder)
        self.executable = os.path.join(self.folder, os.path.basename(args.vqx))
        shutil.copy2(args.vqx, self.executable)
        shutil.copytree(os.path.join(source, "VqxResource"), os.path.join(self.folder, "VqxResource"))
        self.settings = self.executable + ".ini"
        self.home = home
        self.recorder = e2e.TitleRecorder()
        self.instances = []

    def env(self, dpi_scale, extra):
        env = e2e.window_env(self.home)
        env["GDK_DPI_SCALE"] = dpi_scale
        env.update(extra or {})
        return env

    def setting(self, key):
        if not os.path.exists(self.settings):
            return None
        for line in open(self.settings, encoding="utf-8"):
            name, _, value = line.strip().partition("=")
            if name.strip() == key:
                return value.strip()
        return None

    def start(self, dpi_scale="1", extra_env=None):
        process = e2e.launch(self.executable, self.env(dpi_scale, extra_env), self.home)
        instance = Instance(process.pid, process)
        self.instances.append(instance)
        return self.attach(instance)

    def attach(self, instance):
        window = e2e.Window(instance, self.recorder)
        window.find_app(timeout=40)
        window.wait_for_title(lambda t: t.startswith(e2e.IDLE_TITLE), "the idle title", timeout=40)
        window.wait_for("the page", lambda: window.element("Sequential"), timeout=20)
        return window

    def restarted(self, old, timeout=40):
        """The instance the old one started when it ended with the restart code."""
        try:
            old.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("vqx did not end for the restart")
        end = time.time() + timeout
        while time.time() < end:
            for app in pyatspi.Registry.getDesktop(0):
                try:
                    pid = app.get_process_id()
                except Exception:
                    continue
                if app is not None and pid != old.process.pid and \
                        all(pid != i.pid for i in self.instances) and \
                        os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(self.executable):
                    instance = Instance(pid)
                    self.instances.append(instance)
                    return self.attach(instance)
            time.sleep(0.2)
        raise Failure("no new vqx appeared after the restart")

    def stop_all(self):
        for instance in self.instances:
            instance.kill()


def exit_program(window):
    window.menu_command("File", "Exit")
    try:
        code = window.process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure("vqx did not end after File, Exit")
    if code != 0:
        raise Failure(f"vqx ended with code {code} after File, Exit")


extents = e2e.extents


def client_area(window):
    """The window's client area, measured on the real window (window_e2e)."""
    return e2e.client_area(window.frame())


def page_brightness(window, work):
    """Mean brightness (0..1) of the client area as the screen shows it."""
    shot = e2e.grab(window.frame(), client_area(window), os.path.join(work, "brightness.png"))
    mean = subprocess.run(["convert", shot, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                          check=True, capture_output=True, text=True).stdout.strip()
    return float(mean)


def looks_dark(window, work):
    return page_brightness(window, work) < 0.35


def looks_light(window, work):
    return page_brightness(window, work) > 0.6


def page_boxes(node, depth=0):
    """Every element below the page that has a box on the screen, as (name,
    x, y, width, height); a select's closed option list has none."""
    boxes = []
    for child in node:
        if child is None:
            continue
        try:
            x, y, width, height = extents(child)
            ids = [a[3:] for a in e2e._attributes(child) if a.startswith("id:")]
            name = ids[0] if ids else f"{child.getRoleName()} {child.name or ''!r}"
        except Exception:  # the tree changes under us
            continue
        if width > 0 and height > 0:
            boxes.append((name, x, y, width, height))
        if depth < 12:
            boxes.extend(page_boxes(child, depth + 1))
    return boxes


def check_page_fills_client_area(window, expected, what):
    """The page (#Page) covers the client area exactly, the main elements are
    there, and every element of the page lies inside it."""
    x, y, width, height = client_area(window)
    if expected is not None and (width, height) != expected:
        raise Failure(f"{what}: the client area is {width}x{height}, not {expected[0]}x{expected[1]}")
    page = window.element("Page")
    if page is None:
        raise Failure(f"{what}: no page element")
    px, py, pw, ph = extents(page)
    if abs(px - x) > 1 or abs(py - y) > 1 or abs(pw - width) > 1 or abs(ph - height) > 1:
        raise Failure(f"{what}: the page is {pw}x{ph} at {px},{py} in a client area of "
                      f"{width}x{height} at {x},{y}")
    # One walk of the page: looking each element up by its id costs a second.
    boxes = page_boxes(page)
    missing = set(PAGE_ELEMENTS) - {name for name, *_ in boxes}
    if missing:
        raise Failure(f"{what}: no box for {', '.join(sorted(missing))}")
    outside = [f"{name} at {ex},{ey} {ew}x{eh}" for name, ex, ey, ew, eh in boxes
               if ex < x or ey < y or ex + ew > x + width or ey + eh > y + height]
    if outside:
        raise Failure(f"{what}: not inside the client area {x},{y} {width}x{height}: "
                      + "; ".join(outside))
    log(f"{what}: page {pw}x{ph} = client area {width}x{height}, all {len(boxes)} elements inside")


def scores(window):
    return {name: window.text_of(name) for name in ["SequentialRead", "SequentialWrite", "RandomRead4KB"]}


def type_comment(window, text):
    if e2e.WAYLAND:
        log("no comment typed: the compositor has no keyboard")
        return False
    e2e.click(window.element("Comment"), "Comment")
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    window.wait_for("the comment", lambda: window.text_of("Comment") == text, timeout=10)
    return True


def theme_checked(window, name):
    bar = e2e._find(window.frame(), lambda a: a.getRoleName() == "menu bar")
    theme = e2e._find_child(bar, "Theme")
    item = e2e._find_child(theme, name) if theme is not None else None
    return item is not None and item.getState().contains(pyatspi.STATE_CHECKED)


def run_and_theme(program, args, drive, own_file_system):
    window = program.start()
    if not looks_light(window, args.work):
        raise Failure("the first start does not show the light default theme")
    if not theme_checked(window, "default"):
        raise Failure("the Theme menu does not mark \"default\" at the first start")

    def listed():
        menu = window.element("TestDrive")[0]
        return any((menu[i].name or "").rstrip().endswith(" " + drive) for i in range(menu.childCount))
    try:
        window.wait_for("our folder in the drive list", listed, timeout=10)
        can_run = True
    except Failure:
        if own_file_system:
            raise
        # Without root no tmpfs of our own: the themes are still checked, on
        # the scores of no run.
        log("no private drive to run on (mounting a tmpfs needs root): themes without a run")
        can_run = False
    window.choose_option("TestSize", lambda name: name.strip().startswith("50"))
    if can_run:
        window.choose_option("TestDrive", lambda name: name.rstrip().endswith(" " + drive))
        window.choose_option("TestNumber", lambda name: name.strip() == "1")
        window.run_to_end("Sequential")
    typed = type_comment(window, "kept across themes")
    before = scores(window)
    if can_run and e2e.score_value(before["SequentialRead"]) <= 0:
        raise Failure(f"the run gave no score: {before}")
    log(f"scores after the run: {before}")
    e2e.screenshot(window, args.screenshots, "theme-default.png")

    window.menu_command("Theme", "dark")
    window.wait_for("the dark look", lambda: looks_dark(window, args.work), timeout=10)
    after = scores(window)
    if after != before:
        raise Failure(f"the theme change lost the scores: {before} became {after}")
    if typed and window.text_of("Comment") != "kept across themes":
        raise Failure(f"the theme change lost the comment: {window.text_of('Comment')!r}")
    if not window.selected_option("TestSize").strip().startswith("50"):
        raise Failure(f"the theme change lost the test size: {window.selected_option('TestSize')!r}")
    if window.title() != e2e.IDLE_TITLE:
        raise Failure(f"the theme change touched the title: {window.title()!r}")
    window.wait_for("Theme=dark in the settings", lambda: program.setting("Theme") == "dark", timeout=5)
    if not theme_checked(window, "dark"):
        raise Failure("the Theme menu does not mark \"dark\"")
    log(f"dark: scores {after} kept, comment and selections kept, brightness "
        f"{page_brightness(window, args.work):.2f}")
    e2e.screenshot(window, args.screenshots, "theme-dark.png")

    window.menu_command("Theme", "classic")
    window.wait_for("the classic look", lambda: looks_light(window, args.work), timeout=10)
    window.wait_for("Theme=classic in the settings", lambda: program.setting("Theme") == "classic", timeout=5)
    if scores(window) != before:
        raise Failure("the classic theme lost the scores")
    e2e.screenshot(window, args.screenshots, "theme-classic.png")

    window.menu_command("Theme", "dark")
    window.wait_for("the dark look again", lambda: looks_dark(window, args.work), timeout=10)
    exit_program(window)

    window = program.start()
    if not looks_dark(window, args.work):
        raise Failure("the next start does not show the dark theme")
    if not theme_checked(window, "dark"):
        raise Failure("the next start does not mark \"dark\" in the Theme menu")
    log("the next start shows \"dark\" again")
    window.menu_command("Theme", "default")
    window.wait_for("the default look", lambda: looks_light(window, args.work), timeout=10)
    exit_program(window)

    # A desktop that prefers dark colours turns the theme "default" dark.
    window = program.start(extra_env={"GTK_THEME": "Adwaita:dark"})
    if not theme_checked(window, "default"):
        raise Failure("the dark desktop does not start with the theme \"default\"")
    window.wait_for("the default theme's dark colours", lambda: looks_dark(window, args.work), timeout=10)
    log("\"default\" follows a desktop that prefers dark colours")
    e2e.screenshot(window, args.screenshots, "theme-default-dark-desktop.png")
    exit_program(window)


def desktop_scales(program):
    for scale, zoom in [("1", 100), ("1.25", 125), ("1.5", 150), ("2", 200)]:
        if os.path.exists(program.settings):
            os.remove(program.settings)
        window = program.start(scale)
        side = (400 * zoom // 100, 320 * zoom // 100)
        check_page_fills_client_area(window, side, f"GDK_DPI_SCALE={scale}, automatic zoom {zoom} %")
        exit_program(window)


THEMES = ["classic", "dark", "default"]
# The page's background in its top left corner, by theme (sRGB).
THEME_CORNERS = {"classic": (212, 208, 200), "dark": (29, 36, 43), "default": (246, 248, 251)}


def corner_colour(window, work):
    x, y, _, _ = client_area(window)
    shot = e2e.grab(window.frame(), (x, y, 4, 4), os.path.join(work, "corner.png"))
    text = subprocess.run(["convert", shot, "-format",
                           "%[fx:int(255*p{1,1}.r+0.5)] %[fx:int(255*p{1,1}.g+0.5)] "
                           "%[fx:int(255*p{1,1}.b+0.5)]", "info:"],
                          check=True, capture_output=True, text=True).stdout.split()
    return tuple(int(v) for v in text)


def shows_theme(window, work, theme):
    return all(abs(a - b) <= 8 for a, b in zip(corner_colour(window, work), THEME_CORNERS[theme]))


def check_every_theme(program, window, args, zoom):
    """At this zoom every theme keeps the whole page inside the client area:
    the theme the program started with, then the others from the Theme menu
    (a theme applies at once)."""
    side = (400 * zoom // 100, 320 * zoom // 100)
    first = program.setting("Theme") or "default"
    for theme in [first] + [t for t in THEMES if t != first]:
        if theme != first:
            window.menu_command("Theme", theme)
        window.wait_for(f"the look of {theme} at {zoom} %",
                        lambda: shows_theme(window, args.work, theme), timeout=10)
        check_page_fills_client_area(window, side, f"zoom {zoom} %, theme {theme}")
        if zoom == 200:
            e2e.screenshot(window, args.screenshots, f"zoom-200-{theme}.png")


def zoom_steps(program, args):
    """Each zoom step by the Zoom menu's restart, each with every theme."""
    if os.path.exists(program.settings):
        os.remove(program.settings)
    window = program.start()
    check_every_theme(program, window, args, 100)
    for zoom in [125, 150, 200]:
        window.menu_command("Theme", "Zoom", f"{zoom}%")
        window = program.restarted(window)
        if program.setting("ZoomType") != str(zoom):
            raise Failure(f"ZoomType is {program.setting('ZoomType')!r}, not {zoom}")
        check_every_theme(program, window, args, zoom)

    # The zoom already chosen changes nothing: no restart.
    window.menu_command("Theme", "Zoom", "200%")
    time.sleep(1.5)
    window.check_alive()

    # Larger than the screen: the page still fills the window, whose menu bar
    # stays on the screen.
    window.menu_command("Theme", "Zoom", "400%")
    window = program.restarted(window)
    check_every_theme(program, window, args, 400)
    x, y, _, _ = e2e.window_rect(window.frame())
    if x < 0 or y < 0:
        raise Failure(f"at 400 % the window's top left corner is off the screen at {x},{y}")
    log(f"zoom 400 %: the window's top left corner is at {x},{y}")
    window.menu_command("Theme", "Zoom", "100%")
    window = program.restarted(window)
    check_page_fills_client_area(window, (400, 320), "back at 100 %")
    exit_program(window)


def run(args):
    home = os.path.join(args.work, "home")
    os.makedirs(home)
    drive, own_file_system = e2e.prepare_drive(args.work, home)
    program = Program(args, home)
    try:
        run_and_theme(program, args, drive, own_file_system)
        desktop_scales(program)
        zoom_steps(program, args)
    finally:
        program.stop_all()
        if own_file_system:
            subprocess.run(["umount", drive], check=False, stderr=subprocess.DEVNULL)


def run_with_convert(args):
    if shutil.which("convert") is None:
        raise Skip("convert (ImageMagick) is not installed")
    run(args)


if __name__ == "__main__":
    sys.exit(e2e.script_main(run_with_convert))
