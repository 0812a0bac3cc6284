#!/usr/bin/python3
"""End-to-end test of the vqx window, driven through the accessibility tree.

Runs inside the D-Bus session, X server and (as root) mount namespace that
run_e2e.sh sets up. Starts the real vqx with short passes, chooses a drive
whose test folder is a fresh temporary folder, runs and stops benchmarks from
the page's buttons, switches the test data mode from the File menu, asks for
Help (a fake xdg-open records what it was asked to open) and closes the
program with File, Exit.

Under Wayland (VQX_E2E_WINDOWING=wayland, see session.sh) the headless
compositor has no seat: no pointer and no keyboard. The helpers then act
through the accessibility tree alone (an element's action, a window's own
close button), place things by the compositor's scene graph and take pictures
with its screenshooter. Every script's vqx writes its stderr to a file that
script_main reads at the end: a GTK or GLib warning or critical fails the test.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

IDLE_TITLE = "VeskQuarrimX 3.0"
PASS_MS = "400"
WAYLAND = os.environ.get("VQX_E2E_WINDOWING", "x11") == "wayland"


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def log(text):
    print(text, flush=True)


class TitleRecorder:
    """Every title the main window has had, from accessibility events."""

    def __init__(self):
        self.titles = []
        pyatspi.Registry.registerEventListener(self._on_name, "object:property-change:accessible-name")

    def _on_name(self, event):
        try:
            if event.source.getRoleName() != "frame":
                return
            name = event.any_data if isinstance(event.any_data, str) else event.source.name
        except Exception:  # the source may be gone already
            return
        if not self.titles or self.titles[-1] != name:
            self.titles.append(name)

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass


class Window:
    def __init__(self, process, recorder):
        self.process = process
        self.recorder = recorder
        self.app = None

    # --- Finding things ---
    def find_app(self, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            self.check_alive()
            for app in pyatspi.Registry.getDesktop(0):
                try:
                    if app is not None and app.get_process_id() == self.process.pid:
                        self.app = app
                        return app
                except Exception:
                    continue
            time.sleep(0.2)
        raise Failure("vqx never appeared on the accessibility bus")

    def check_alive(self):
        if self.process.poll() is not None:
            raise Failure(f"vqx ended early with code {self.process.returncode}")

    def frame(self):
        for child in self.app:
            if child is not None and child.getRoleName() == "frame":
                return child
        return None

    def title(self):
        frame = self.frame()
        return frame.name if frame is not None else None

    def element(self, element_id):
        """The page element with this id, searched afresh (the page may rebuild it)."""
        frame = self.frame()
        if frame is None:
            return None
        return _find(frame, lambda a: ("id:" + element_id) in _attributes(a))

    def text_of(self, element_id):
        element = self.element(element_id)
        if element is None:
            raise Failure(f"no element {element_id}")
        try:
            return element.queryText().getText(0, -1)
        except NotImplementedError:
            return element.name

    def press(self, element_id):
        element = self.element(element_id)
        if element is None:
            raise Failure(f"no element {element_id} to press")
        click(element, element_id)
        log(f"clicked {element_id}")

    def choose_option(self, element_id, predicate):
        """Selects the first option of a select whose text satisfies predicate."""
        select = self.element(element_id)
        if select is None:
            raise Failure(f"no select {element_id}")
        menu = select[0]
        names = [menu[i].name for i in range(menu.childCount)]
        for index, name in enumerate(names):
            if predicate(name):
                menu.querySelection().selectChild(index)
                log(f"chose {name!r} in {element_id}")
                return name
        raise Failure(f"no option of {element_id} fits; options: {names}")

    def run_to_end(self, button, timeout=30):
        """Presses a test button and waits for the run to start and to end."""
        before = len(self.recorder.titles)
        self.press(button)
        # A short run on a fast machine can begin and end between two looks at
        # the buttons (seen: 50 MiB on a tmpfs with 400 ms passes); its
        # progress titles then show that it ran.
        self.wait_for("the running look", lambda: buttons_show(self, "Stop") or any(
            title.startswith("VQX 3 - ") for title in self.recorder.titles[before:]))
        self.wait_for_title(lambda t: t == IDLE_TITLE, f"the idle title after {button}", timeout=timeout)
        self.wait_for("the idle look", lambda: buttons_show(self, "idle"))

    def choose_small_run(self, drive, own_file_system):
        """Picks the test's own drive (the drive list names each drive's test
        folder), 50 MiB and one pass. Without a file system of the test's own
        there is nothing private to run on, which is a skip, not a failure."""
        def listed():
            menu = self.element("TestDrive")[0]
            return any((menu[i].name or "").rstrip().endswith(" " + drive)
                       for i in range(menu.childCount))
        try:
            self.wait_for("our folder in the drive list", listed, timeout=10)
        except Failure:
            if own_file_system:
                raise
            raise Skip("no drive tests in a private folder: mounting a tmpfs needs root, and no "
                       "listed drive uses the home folder")
        self.choose_option("TestDrive", lambda name: name.rstrip().endswith(" " + drive))
        self.choose_option("TestSize", lambda name: name.strip().startswith("50"))
        self.choose_option("TestNumber", lambda name: name.strip() == "1")

    def selected_option(self, element_id):
        menu = self.element(element_id)[0]
        selection = menu.querySelection()
        for i in range(menu.childCount):
            if selection.isChildSelected(i):
                return menu[i].name
        return None

    def menu_command(self, *path):
        """Opens each menu on the path and activates its last entry, as clicks
        would. Under Wayland no menu can open without a pointer: the last
        entry's own action chooses it, its menus closed."""
        frame = self.frame()
        bar = _find(frame, lambda a: a.getRoleName() == "menu bar")
        if bar is None:
            raise Failure("no menu bar")
        node = bar
        for depth, text in enumerate(path):
            entry = self.wait_for(f"menu entry {text!r}", lambda: _find_child(node, text), timeout=5)
            if not entry.getState().contains(pyatspi.STATE_ENABLED):
                raise Failure(f"menu entry {' > '.join(path[:depth + 1])} is greyed")
            last = depth == len(path) - 1
            if last or not WAYLAND:
                click(entry, text)
            node = entry
            if not last and not WAYLAND:
                # The popup is open once its entries are showing.
                self.wait_for(f"the {text!r} menu to open",
                              lambda: any(c is not None and c.getState().contains(pyatspi.STATE_SHOWING)
                                          for c in entry), timeout=5)
        log(f"menu {' > '.join(path)}")

    def menu_enabled(self, text):
        bar = _find(self.frame(), lambda a: a.getRoleName() == "menu bar")
        entry = _find_child(bar, text)
        return entry is not None and entry.getState().contains(pyatspi.STATE_ENABLED)

    # --- Waiting ---
    def wait_for(self, what, condition, timeout=20):
        end = time.time() + timeout
        last = None
        while time.time() < end:
            self.recorder.pump()
            self.check_alive()
            try:
                last = condition()
            except (Failure, Exception) as error:  # the tree changes under us
                last = error
            if last and not isinstance(last, Exception):
                return last
            time.sleep(0.03)
        raise Failure(f"timed out waiting for {what} (last: {last!r}; titles: {self.recorder.titles})")

    def wait_for_title(self, predicate, what, timeout=20):
        return self.wait_for(what, lambda: (lambda t: t if t is not None and predicate(t) else None)(self.title()), timeout)


def click(accessible, what):
    """A left mouse click in the middle of the element, as a person would click;
    under Wayland, without a pointer, the element's own action (press, click)."""
    if WAYLAND:
        do_action(accessible, what)
        return
    # A menu entry that has just been shown may not have its place yet.
    end = time.time() + 3
    while True:
        x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if (width > 0 and height > 0 and x > -(1 << 30)) or time.time() > end:
            break
        time.sleep(0.05)
    if width <= 0 or height <= 0 or x <= -(1 << 30):
        raise Failure(f"{what} has no place on the screen")
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2),
                    "click", "1"], check=True)


def do_action(accessible, what):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        raise Failure(f"{what} has no action to do")
    if action.nActions < 1 or not action.doAction(0):
        raise Failure(f"{what} did not take its action")


def key(name):
    """A key press under X11 (xdotool); a Wayland test has no keyboard."""
    if WAYLAND:
        raise Failure(f"no key {name} under Wayland: the compositor has no keyboard")
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def close_window(frame, what, focus=False):
    """Closes a window as a person would: Esc under X11 (after a click into
    the window when `focus`: the key goes to the window that has the focus);
    under Wayland, the close button of the title bar GTK draws itself."""
    if not WAYLAND:
        if focus:
            # Near the top left corner: a large window may reach past the screen.
            x, y, _, _ = extents(frame)
            subprocess.run(["xdotool", "mousemove", "--sync", str(max(x, 0) + 8),
                            str(max(y, 0) + 8), "click", "1"], check=True)
        key("Escape")
        return
    # The title bar is the frame's panel; the page below may have buttons too.
    bars = [c for c in frame if c is not None and c.getRoleName() == "panel"]
    button = None
    for bar in bars:
        button = button or _find(bar, lambda a: a.getRoleName() == "push button" and
                                 a.name == "Close")
    if button is None:
        raise Failure(f"{what} has no close button in its title bar")
    do_action(button, f"the close button of {what}")


def dismiss_box(box):
    """Closes a message box with its OK button (Return under X11)."""
    if not WAYLAND:
        key("Return")
        return
    buttons = []
    _find(box, lambda a: a.getRoleName() == "push button" and buttons.append(a) and False)
    ok = [b for b in buttons if _visible_text(b.name or "") == "OK"] or buttons[-1:]
    if not ok:
        raise Failure(f"the box {dialog_text(box)!r} has no button")
    do_action(ok[0], "the box's OK button")


def frame_named(window, title):
    """The program's top-level window with this exact title, or None."""
    for child in window.app:
        try:
            if child is not None and child.getRoleName() == "frame" and child.name == title:
                return child
        except Exception:
            continue
    return None


def _attributes(accessible):
    try:
        return accessible.getAttributes()
    except Exception:
        return []


def _find(root, predicate, depth=0):
    if root is None or depth > 40:
        return None
    try:
        if predicate(root):
            return root
        children = list(root)
    except Exception:
        return None
    for child in children:
        found = _find(child, predicate, depth + 1)
        if found is not None:
            return found
    return None


def _visible_text(text):
    return text.replace("_", "").replace("&", "")


def _find_child(node, text):
    """A menu entry below node by its visible text (menus may nest a level)."""
    for child in node:
        if child is None:
            continue
        if _visible_text(child.name or "") == text:
            return child
    return None


MEMORY_MARK = "*"


def score_value(text):
    """A score as the page shows it. A trailing "*" marks a result the page
    cache served mostly from memory (a cached run in a folder on a real disk,
    such as a user's home): the number before it is the score."""
    cleaned = text.replace("\xa0", " ").strip()
    if cleaned.endswith(MEMORY_MARK):
        cleaned = cleaned[:-len(MEMORY_MARK)].rstrip()
    try:
        return float(cleaned)
    except ValueError:
        raise Failure(f"score text {text!r} is not a number")


BUTTONS = ["All", "Sequential", "Random512KB", "Random4KB", "Random4KB32QD"]
IDLE_LOOK = {"All": "All", "Sequential": "Seq", "Random512KB": "512K", "Random4KB": "4K"}


def buttons_show(window, look):
    for button in BUTTONS:
        element = window.element(button)
        if element is None:
            return False
        name = (element.name or "").replace("\n", " ")
        if look == "Stop" and name != "Stop":
            return False
        if look == "idle" and button in IDLE_LOOK and name != IDLE_LOOK[button]:
            return False
        if look == "idle" and button == "Random4KB32QD" and name == "Stop":
            return False
    return True


# --- Where windows are, and pictures of them ---
# Under X11 the accessibility tree gives screen coordinates. Under Wayland it
# gives coordinates within the window's surface (title bar and shadows that
# GTK draws included) and the compositor alone knows where that surface is:
# weston's scene graph (weston-debug, with weston started --debug) says it.

_VIEW = re.compile(r"top-level window '(?P<title>.*)' of [^\n]*\n\s*position: \((?P<x>-?\d+), "
                   r"(?P<y>-?\d+)\) -> \((?P<x2>-?\d+), (?P<y2>-?\d+)\)\n"
                   r"(?:\s*\[opaque: \((?P<ox>-?\d+), (?P<oy>-?\d+)\) -> "
                   r"\((?P<ox2>-?\d+), (?P<oy2>-?\d+)\)\])?")


def scene_graph():
    result = subprocess.run(["weston-debug", "scene-graph"], capture_output=True, text=True,
                            timeout=10)
    return result.stdout


def output_scale():
    """Screen pixels per coordinate unit: the Wayland output's scale, 1 under X11."""
    if not WAYLAND:
        return 1
    found = re.search(r"^\s*scale: (\d+)", scene_graph(), re.M)
    return int(found.group(1)) if found else 1


def placed_window(title):
    """The compositor's view of the window with this title: (surface x, y,
    window x, y, width, height), the window without the shadows around it."""
    for view in _VIEW.finditer(scene_graph()):
        if view.group("title") == title:
            x, y = int(view.group("x")), int(view.group("y"))
            if view.group("ox") is None:
                return x, y, x, y, int(view.group("x2")) - x, int(view.group("y2")) - y
            ox, oy = int(view.group("ox")), int(view.group("oy"))
            return x, y, ox, oy, int(view.group("ox2")) - ox, int(view.group("oy2")) - oy
    raise Failure(f"the compositor shows no window {title!r}")


def window_rect(frame):
    """The window on the screen, title bar included, shadows not: x, y, width, height."""
    if not WAYLAND:
        e = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height
    return placed_window(frame.name)[2:]


def on_screen(frame, rect):
    """An x, y, width, height of the frame's accessibility tree on the screen."""
    x, y, width, height = rect
    if not WAYLAND:
        return x, y, width, height
    sx, sy = placed_window(frame.name)[:2]
    return sx + x, sy + y, width, height


def extents(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def client_area(frame):
    """The window's client area: the HTML view's own widget (the document in
    it follows the page's size, so it cannot tell the two apart), checked
    against the real window: under X11 the frame, under Wayland what the
    compositor shows. The view must span the window's width and reach its
    bottom. x, y, width, height in the frame's coordinates."""
    view = _find(frame, lambda a: a.getRoleName() == "scroll pane" and
                 any(c is not None and c.getRoleName() == "document web" for c in a))
    if view is None:
        raise Failure(f"{frame.name!r} has no HTML view")
    x, y, width, height = extents(view)
    wx, wy, wwidth, wheight = window_rect(frame)
    sx, sy, _, _ = on_screen(frame, (x, y, width, height))
    if (sx, width) != (wx, wwidth) or sy + height != wy + wheight:
        raise Failure(f"the view of {frame.name!r} ({width}x{height} at {sx},{sy}) does not fill "
                      f"the bottom of its window ({wwidth}x{wheight} at {wx},{wy})")
    return x, y, width, height


def grab(frame, rect, path):
    """The part `rect` (in the frame's coordinates) of the screen as a PNG;
    under Wayland taken from the compositor's output, scaled by its scale."""
    x, y, width, height = on_screen(frame, rect)
    if not WAYLAND:
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                        "+repage", path], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return path
    scale = output_scale()
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["weston-screenshooter"], cwd=folder, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shots = [f for f in os.listdir(folder) if f.endswith(".png")]
        if not shots:
            raise Failure("weston-screenshooter wrote no picture")
        subprocess.run(["convert", os.path.join(folder, shots[0]), "-crop",
                        f"{width * scale}x{height * scale}+{x * scale}+{y * scale}", "+repage",
                        path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def screenshot_frame(frame, directory, name, margin=(0, 0)):
    """A window as the screen shows it, title bar included, as a PNG in
    `directory`; `margin` adds room to its right and bottom (a tooltip)."""
    if not directory:
        return None
    if not WAYLAND:
        # The pointer leaves the window, so that no tooltip covers it.
        if margin == (0, 0):
            subprocess.run(["xdotool", "mousemove", "--sync", "0", "0"], check=False)
        time.sleep(0.8)
    else:
        time.sleep(0.5)
    x, y, width, height = window_rect(frame)
    if WAYLAND:
        sx, sy = placed_window(frame.name)[:2]
        x, y = x - sx, y - sy
    path = os.path.join(directory, name)
    try:
        grab(frame, (x, y, width + margin[0], height + margin[1]), path)
    except (subprocess.SubprocessError, Failure) as error:
        log(f"no screenshot {name}: {error}")
        return None
    log(f"screenshot {path} ({width}x{height})")
    return path


def screenshot(window, directory, name):
    """The main window's area of the screen, as a PNG in `directory`."""
    frame = window.frame()
    if frame is not None:
        screenshot_frame(frame, directory, name)


# --- vqx's stderr ---
# Each vqx a script starts writes its stderr to a file of its own; a script
# that passed fails after all when one holds a GLib or GTK warning, critical
# or error. Tolerated, under Wayland only, is what the headless compositor
# and the test's way of driving the window cost, never what the program does.
_GLIB_MESSAGE = re.compile(r"^(?:\((?P<prog>[^():]+):\d+\): )?(?:(?P<domain>[\w.-]+)-)?"
                           r"(?P<level>CRITICAL|WARNING|ERROR) \*\*: (?:[\d:.]+: )?(?P<text>.*)$")
_TOLERATED_UNDER_WAYLAND = [
    # Without a seat GTK's keymap asserts on the missing keyboard once while
    # WebKit's web process starts; vqx drops that message in its own process
    # (platform/gtk/seatless_display.h) but cannot reach that one.
    ("WebKitWebProcess", "gdk_seat_get_keyboard: assertion 'GDK_IS_SEAT (seat)' failed"),
    # Without a pointer a menu cannot open, so the test chooses a menu
    # command by the entry's accessibility action while its menu is closed.
    # GTK's action then looks for an open menu up through the accessible
    # parents, past the application's root, and fails these on its way.
    ("vqx", "invalid cast from 'GtkToplevelAccessible' to 'GtkAccessible'"),
    ("vqx", "gtk_accessible_get_widget: assertion 'GTK_IS_ACCESSIBLE (accessible)' failed"),
    ("vqx", "gdk_window_get_window_type: assertion 'GDK_IS_WINDOW (window)' failed"),
]
_stderr_files = []
_stderr_folder = None
_locales = {}  # stderr file -> the locale its vqx was started in
# A script may start vqx in a locale this machine's C library lacks (no
# locales package): GTK says so and takes "C", which is what the program
# would get anyway, since it reads the locale's name from the environment.
_MISSING_LOCALE = "Locale not supported by C library."


def _locale_missing(name):
    import locale
    saved = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, name)
        return False
    except locale.Error:
        return True
    finally:
        locale.setlocale(locale.LC_ALL, saved)


def launch(executable, env, cwd):
    """Starts vqx with its stderr in a file that script_main reads at the end
    (an instance a restart starts writes to the same file)."""
    folder = _stderr_folder or tempfile.gettempdir()
    path = os.path.join(folder, f"vqx-stderr-{len(_stderr_files) + 1}.txt")
    _stderr_files.append(path)
    _locales[path] = env.get("LC_ALL") or env.get("LANG") or ""
    with open(path, "wb") as err:
        return subprocess.Popen([executable], env=env, cwd=cwd, stderr=err)


def stderr_messages():
    """The GLib messages vqx printed that are not tolerated, and those that are."""
    bad, tolerated = [], []
    for path in _stderr_files:
        for line in open(path, encoding="utf-8", errors="replace"):
            found = _GLIB_MESSAGE.match(line.strip())
            if not found:
                continue
            if found.group("text") == _MISSING_LOCALE and _locale_missing(_locales.get(path, "")):
                continue
            known = any((found.group("prog") or "").startswith(prog) and found.group("text") == text
                        for prog, text in _TOLERATED_UNDER_WAYLAND)
            if WAYLAND and known:
                tolerated.append(found.group("text"))
            else:
                bad.append(line.strip())
    return bad, tolerated


def check_stderr():
    bad, tolerated = stderr_messages()
    if tolerated:
        log(f"tolerated under Wayland ({len(tolerated)}): {sorted(set(tolerated))}")
    if bad:
        raise Failure("vqx printed GLib or GTK messages:\n  " + "\n  ".join(bad))
    log(f"no GLib or GTK message on the stderr of {len(_stderr_files)} vqx start(s)")


def prepare_drive(work, home):
    """The folder the benchmark shall use, and whether it is a file system of its own.

    As root, a small tmpfs mounted in the test's own mount namespace becomes a
    drive with a letter of its own. Otherwise the home folder stands in: a
    drive whose top folder the user may not write tests in $HOME."""
    drive = os.path.join(work, "drive")
    os.makedirs(drive)
    if os.geteuid() == 0:
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=160m,mode=0777", "vqx-e2e", drive],
                                capture_output=True, text=True)
        if result.returncode == 0:
            return drive, True
        log(f"cannot mount a tmpfs ({result.stderr.strip()}); trying the home folder")
    return home, False


def make_fake_xdg_open(work):
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    record = os.path.join(work, "xdg-open.args")
    script = os.path.join(bin_dir, "xdg-open")
    with open(script, "w") as out:
        out.write("#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\"; done >> '%s'\n" % record)
    os.chmod(script, 0o755)
    return bin_dir, record


def leftovers(folder, own_file_system):
    """What a run left in the folder: everything on the tmpfs; in the home
    folder only the run's own folders (the HTML engine keeps its caches there)."""
    entries = os.listdir(folder)
    if own_file_system:
        return entries
    return [e for e in entries if e.startswith("VeskQuarrim")]


def dialog_of(window):
    for child in window.app:
        try:
            if child is not None and child.getRoleName() in ("dialog", "alert") and \
                    child.getState().contains(pyatspi.STATE_SHOWING):
                return child
        except Exception:
            continue
    return None


def dialog_text(box):
    texts = []
    def walk(node, depth=0):
        if node is None or depth > 12:
            return
        try:
            if node.getRoleName() == "label" and node.name:
                texts.append(node.name)
            for child in node:
                walk(child, depth + 1)
        except Exception:
            return
    walk(box)
    return " | ".join(texts)


def copy_program(vqx, work):
    """A copy of the program with its resources and manuals in work/program,
    so that the settings file beside the executable starts fresh and stays
    out of the build tree. Returns the copied executable."""
    program = os.path.join(work, "program")
    source = os.path.dirname(os.path.abspath(vqx))
    os.makedirs(program)
    executable = os.path.join(program, os.path.basename(vqx))
    shutil.copy2(vqx, executable)
    shutil.copytree(os.path.join(source, "VqxResource"), os.path.join(program, "VqxResource"))
    for manual in ["manual-en.html", "manual-ja.html"]:
        if os.path.exists(os.path.join(source, manual)):
            shutil.copy2(os.path.join(source, manual), program)
    return executable


def window_env(home):
    """The environment of a window under test: short passes, a home of its
    own, English, and the accessibility bridge on."""
    env = dict(os.environ)
    env.update({
        "VQX_PASS_MS": PASS_MS,
        "HOME": home,
        "TMPDIR": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        # The run history too: never the user's own.
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "LANG": "C.UTF-8",
        "LC_ALL": "",
        "LC_MESSAGES": "",
        "NO_AT_BRIDGE": "0",
        "GTK_A11Y": "atk",
        "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
        "LIBGL_ALWAYS_SOFTWARE": "1",
    })
    if WAYLAND:
        # As a user starts it: the page must draw by the program's own
        # settings, without the variables that switch WebKit's GPU paths off.
        for name in ("WEBKIT_DISABLE_COMPOSITING_MODE", "LIBGL_ALWAYS_SOFTWARE"):
            env.pop(name, None)
    return env


def run(args):
    work = args.work
    home = os.path.join(work, "home")
    os.makedirs(home)
    drive, own_file_system = prepare_drive(work, home)
    bin_dir, xdg_record = make_fake_xdg_open(work)

    executable = copy_program(args.vqx, work)
    program = os.path.dirname(executable)
    env = window_env(home)
    env["PATH"] = bin_dir + ":" + env.get("PATH", "/usr/bin:/bin")
    recorder = TitleRecorder()
    process = launch(executable, env, home)
    window = Window(process, recorder)
    try:
        window.find_app()
        window.wait_for_title(lambda t: t == IDLE_TITLE, "the idle title", timeout=40)
        window.wait_for("the page", lambda: window.element("Sequential"), timeout=20)

        window.choose_small_run(drive, own_file_system)

        # --- Sequential, to its end ---
        recorder.titles.clear()
        window.press("Sequential")
        window.wait_for_title(lambda t: t.startswith("VQX 3 - "), "a running title")
        window.wait_for("the running look", lambda: buttons_show(window, "Stop"))
        if window.menu_enabled("File"):
            raise Failure("the File menu is usable during a run")
        window.wait_for_title(lambda t: t == IDLE_TITLE, "the idle title after Sequential", timeout=30)
        window.wait_for("the idle look", lambda: buttons_show(window, "idle"))
        titles = list(recorder.titles)
        log(f"titles: {titles}")
        if "VQX 3 - Preparing..." not in titles:
            raise Failure(f"no 'VQX 3 - Preparing...' among {titles}")
        passes = [t for t in titles if t.startswith("VQX 3 - ") and t != "VQX 3 - Preparing..."]
        if len(passes) < 2:
            raise Failure(f"fewer than two pass titles among {titles}")
        read = score_value(window.text_of("SequentialRead"))
        write = score_value(window.text_of("SequentialWrite"))
        log(f"sequential read {read} MB/s, write {write} MB/s")
        if not (read > 0 and write > 0):
            raise Failure(f"scores are not both above zero: {read}, {write}")
        for other in ["RandomRead512KB", "RandomWrite4KB32QD"]:
            if score_value(window.text_of(other)) != 0:
                raise Failure(f"{other} changed on a sequential run")
        if leftovers(drive, own_file_system):
            raise Failure(f"the run left {leftovers(drive, own_file_system)} in {drive}")
        if not window.menu_enabled("File"):
            raise Failure("the menus are still greyed after the run")
        screenshot(window, args.screenshots, "idle.png")

        # --- All: closing is refused while it runs; another button stops it ---
        recorder.titles.clear()
        window.press("All")
        window.wait_for("the running look", lambda: buttons_show(window, "Stop"))
        window.wait_for("the first score of the All run",
                        lambda: score_value(window.text_of("SequentialRead")) > 0, timeout=20)
        screenshot(window, args.screenshots, "running.png")
        close_window(window.frame(), "the main window")
        box = window.wait_for("the refusal to close", lambda: dialog_of(window), timeout=10)
        log(f"closing during the run shows a box: {dialog_text(box)!r}")
        dismiss_box(box)
        window.wait_for("the box to close", lambda: dialog_of(window) is None, timeout=10)
        if window.process.poll() is not None:
            raise Failure("the window closed during a run")
        window.press("Random4KB")
        window.wait_for("Stopping...", lambda: "Stopping..." in window.text_of("Message"))
        if not window.menu_enabled("File"):
            raise Failure("the menus are not usable again after the stop")
        window.wait_for_title(lambda t: t == IDLE_TITLE, "the idle title after the stop", timeout=30)
        window.wait_for("the idle look after the stop", lambda: buttons_show(window, "idle"))
        if "Stopping..." not in window.text_of("Message"):
            raise Failure("the stopping text did not stay")
        log(f"titles of the stopped run: {recorder.titles}")
        if leftovers(drive, own_file_system):
            raise Failure(f"the stopped run left {leftovers(drive, own_file_system)} in {drive}")

        # --- A test file larger than the drive's free space ---
        if own_file_system:
            window.choose_option("TestSize", lambda name: name.strip().startswith("200"))
            window.press("Sequential")
            box = window.wait_for("the worker's failure message", lambda: dialog_of(window), timeout=20)
            log(f"a too large test file is refused in a box: {dialog_text(box)!r}")
            dismiss_box(box)
            window.wait_for("the box to close", lambda: dialog_of(window) is None, timeout=10)
            window.wait_for_title(lambda t: t == IDLE_TITLE, "the idle title after the failure")
            window.wait_for("the idle look after the failure", lambda: buttons_show(window, "idle"))
            if leftovers(drive, own_file_system):
                raise Failure(f"the failed run left {leftovers(drive, own_file_system)} in {drive}")
            window.choose_option("TestSize", lambda name: name.strip().startswith("50"))

        # --- Test data mode from the File menu ---
        window.menu_command("File", "Test Data", "All 0xFF (1 Fill)")
        window.wait_for_title(lambda t: t == IDLE_TITLE + " <All 0xFF, 1Fill>", "the 0xFF mode title")
        window.menu_command("File", "Test Data", "All 0x00 (0 Fill)")
        window.wait_for_title(lambda t: t == IDLE_TITLE + " <All 0x00, 0Fill>", "the 0x00 mode title")
        window.menu_command("File", "Test Data", "Random (default)")
        window.wait_for_title(lambda t: t == IDLE_TITLE, "the idle title in random mode")

        # --- Help opens the English manual beside the program ---
        window.menu_command("Help", "Help")
        expected = os.path.join(program, "manual-en.html")
        window.wait_for("xdg-open to be asked",
                        lambda: os.path.exists(xdg_record) and open(xdg_record).read().strip())
        asked = open(xdg_record).read().strip()
        if asked != expected:
            raise Failure(f"xdg-open was asked for {asked!r}, not {expected!r}")
        if not os.path.exists(expected):
            raise Failure(f"{expected} is not beside the program")

        # --- Exit ---
        window.menu_command("File", "Exit")
        try:
            code = process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("vqx did not end after File, Exit")
        if code != 0:
            raise Failure(f"vqx ended with code {code} after File, Exit")
        log("closed by File, Exit")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        if own_file_system:
            subprocess.run(["umount", drive], check=False, stderr=subprocess.DEVNULL)


def script_main(run):
    """The command line and outcome of a script of this folder: run(args) with
    --vqx, --work and --screenshots; 0 passed, 1 failed, 77 skipped."""
    global _stderr_folder
    parser = argparse.ArgumentParser()
    parser.add_argument("--vqx", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    _stderr_folder = args.work
    log(f"windowing system: {'Wayland (weston, headless)' if WAYLAND else 'X11 (Xvfb)'}")
    started = time.time()
    try:
        run(args)
        check_stderr()
    except Skip as reason:
        log(f"SKIP: {reason}")
        return 77
    except Failure as failure:
        log(f"FAIL: {failure}")
        for path in _stderr_files:
            text = open(path, encoding="utf-8", errors="replace").read().strip()
            if text:
                log(f"--- {os.path.basename(path)} ---\n{text}")
        return 1
    log(f"PASS in {time.time() - started:.1f} s")
    return 0


def main():
    return script_main(run)


if __name__ == "__main__":
    sys.exit(main())
