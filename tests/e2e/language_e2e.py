#!/usr/bin/python3
"""End-to-end test of the languages of the vqx window.

Runs inside the session that run_e2e.sh sets up. Starts vqx with
LANG=ja_JP.UTF-8 and no settings file and checks the Japanese menu captions
and selector tooltips (the drive list's with the chosen drive's models on a
second line, as vqx-cli --list-drives names them, in the language's words); picks German from the Language menu and checks that
captions and tooltips change at once and that "Language" is stored; starts
again and checks that German stays. Takes a screenshot of each language.

The languages are those shipped beside the program when it has files for the
Japanese (0x0411) and German (0x0407) locales, else small files of the test's
own; the expected texts are read from whichever files are used.
"""

import os
import re
import shutil
import subprocess
import sys

import window_e2e as e2e
from window_e2e import Failure, Skip, log

JAPANESE_FIXTURE = """[Language]
LANGUAGE=\u65e5\u672c\u8a9e
LOCALE_ID=0x0411
[Menu]
FILE=\u30d5\u30a1\u30a4\u30eb(&F)
EDIT=\u7de8\u96c6(&E)
THEME=\u30c6\u30fc\u30de(&T)
HELP=\u30d8\u30eb\u30d7(&H)
LANGUAGE=\u8a00\u8a9e
FILE_EXIT=\u7d42\u4e86(&X)
[Title]
TEST_DRIVE=\u6e2c\u5b9a\u3059\u308b\u30c9\u30e9\u30a4\u30d6
TEST_SIZE=\u30c6\u30b9\u30c8\u30d5\u30a1\u30a4\u30eb\u306e\u5927\u304d\u3055
TEST_NUMBER=\u6e2c\u5b9a\u306e\u56de\u6570
"""

GERMAN_FIXTURE = """[Language]
LANGUAGE=Deutsch
LOCALE_ID=0x0407, 0x0807, 0x0C07
[Menu]
FILE=&Datei
EDIT=&Bearbeiten
THEME=&Thema
HELP=&Hilfe
LANGUAGE=Sprache
FILE_EXIT=&Beenden
[Title]
TEST_DRIVE=Zu testendes Laufwerk
TEST_SIZE=Gr\u00f6\u00dfe der Testdatei
TEST_NUMBER=Anzahl der Messdurchl\u00e4ufe
"""


def read_ini(path):
    """Sections of a language file as the program reads them: case-blind names,
    UTF-8 or UTF-16 with a byte order mark."""
    raw = open(path, "rb").read()
    if raw.startswith(b"\xff\xfe") or raw.startswith(b"\xfe\xff"):
        text = raw.decode("utf-16")
    else:
        text = raw.decode("utf-8-sig", errors="replace")
    sections, current = {}, None
    for line in text.splitlines():
        line = line.strip()
        if not line or line[0] in ";#":
            continue
        if line.startswith("["):
            current = sections.setdefault(line[1:].split("]")[0].strip().lower(), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current.setdefault(key.strip().lower(), value.strip())
    return sections


class Language:
    def __init__(self, folder, stem):
        self.stem = stem
        self.texts = read_ini(os.path.join(folder, stem + ".lang"))
        self.english = read_ini(os.path.join(folder, "English.lang"))

    def text(self, section, key):
        value = self.texts.get(section.lower(), {}).get(key.lower(), "")
        return value or self.english.get(section.lower(), {}).get(key.lower(), "")

    def visible(self, section, key):
        return self.text(section, key).replace("&", "")

    def language_popup(self):
        text = self.text("Menu", "LANGUAGE")
        return "Language" if "Language" in text else text.replace("&", "") + "(Language)"

    def item(self):
        return f"{self.texts.get('language', {}).get('language', '')}, [{self.stem}]"


def language_for(folder, locale):
    """The stem the program would choose for a locale id (last exact match)."""
    chosen = None
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.endswith(".lang") and os.path.isfile(path):
            ids = read_ini(path).get("language", {}).get("locale_id", "")
            if locale in ids:
                chosen = name[:-len(".lang")]
    return chosen


def prepare_program(args, work):
    program = os.path.join(work, "program")
    source = os.path.dirname(os.path.abspath(args.vqx))
    os.makedirs(program)
    executable = os.path.join(program, os.path.basename(args.vqx))
    shutil.copy2(args.vqx, executable)
    shutil.copytree(os.path.join(source, "VqxResource"), os.path.join(program, "VqxResource"))
    folder = os.path.join(program, "VqxResource", "language")
    japanese, german = language_for(folder, "0x0411"), language_for(folder, "0x0407")
    if japanese is None or german is None:
        log("no shipped Japanese and German files: using the test's own")
        for name in os.listdir(folder):
            if name != "English.lang":
                os.remove(os.path.join(folder, name))
        with open(os.path.join(folder, "Japanese.lang"), "w", encoding="utf-8") as out:
            out.write(JAPANESE_FIXTURE)
        with open(os.path.join(folder, "German.lang"), "w", encoding="utf-8") as out:
            out.write(GERMAN_FIXTURE)
        japanese, german = "Japanese", "German"
    return executable, Language(folder, japanese), Language(folder, german)


def menu_bar_texts(window):
    bar = e2e._find(window.frame(), lambda a: a.getRoleName() == "menu bar")
    if bar is None:
        return []
    return [e2e._visible_text(child.name or "") for child in bar if child is not None]


def tooltip(window, element_id):
    """A select's title: WebKit gives it as the accessible name of a select
    without a label, else as its description."""
    element = window.element(element_id)
    return None if element is None else (element.description or element.name)


# vqx-cli's words for a drive without a device of its own (and the one that
# stands for a model the system does not give), which its --list-drives
# prints in English whatever the language.
CLI_NO_DEVICE = ("none: ", "unknown: ")
CLI_MODEL_UNKNOWN = "model unknown"


def listed_devices(vqx):
    """The device column of vqx-cli --list-drives by drive letter."""
    cli = os.path.join(os.path.dirname(os.path.abspath(vqx)), "vqx-cli")
    result = subprocess.run([cli, "--list-drives"], capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise Failure(f"vqx-cli --list-drives failed: {result.stderr.strip()}")
    return {line.split(":", 1)[0]: line.rsplit("\t", 1)[-1]
            for line in result.stdout.splitlines() if "\t" in line}


def models_line(device_line, language):
    """What the drive list's tooltip shows under the language's text: the
    models of the drive's disks, "; " between them, in the language's words;
    None for a drive without devices (its tooltip is the language's text alone).
    `device_line` is vqx-cli's: "/dev/vda: model unknown (virtio, ...)", or
    "/dev/dm-0 (LUKS on partition) on /dev/sda: Model (SATA, ...); ...".
    """
    if device_line.startswith(CLI_NO_DEVICE):
        return None
    disks = re.sub(r"^\S+(?:, \S+)* \([^()]*\) on ", "", device_line)
    models = []
    for disk in disks.split("; "):
        model = re.sub(r" \([^()]*\)$", "", disk.split(": ", 1)[-1])
        models.append(language.text("Device", "MODEL_UNKNOWN") if model == CLI_MODEL_UNKNOWN else model)
    return "; ".join(models)


def drive_tooltip(window, language, devices):
    """The drive list's tooltip as the user should see it: the language's text,
    and on a second line the chosen drive's models."""
    chosen = (window.selected_option("TestDrive") or "").strip()
    models = models_line(devices.get(chosen[:1], "unknown: "), language)
    wanted = language.text("Title", "TEST_DRIVE")
    return wanted if models is None else wanted + "\n" + models


def expect_language(window, language, devices):
    expected = [language.visible("Menu", key) for key in ("FILE", "EDIT", "THEME", "HELP")]
    expected.append(language.language_popup())
    window.wait_for(f"the {language.stem} menu captions {expected}",
                    lambda: menu_bar_texts(window) == expected, timeout=15)
    wanted = drive_tooltip(window, language, devices)
    window.wait_for(f"the {language.stem} tooltip of TestDrive ({wanted!r})",
                    lambda: tooltip(window, "TestDrive") == wanted, timeout=10)
    log(f"{language.stem}: the drive list's tooltip {tooltip(window, 'TestDrive')!r}")
    for element_id, key in (("TestSize", "TEST_SIZE"), ("TestNumber", "TEST_NUMBER")):
        wanted = language.text("Title", key)
        window.wait_for(f"the {language.stem} tooltip of {element_id} ({wanted!r})",
                        lambda: tooltip(window, element_id) == wanted, timeout=10)
    log(f"{language.stem}: menu bar {menu_bar_texts(window)}, tooltips in {language.stem}")


def start(executable, env, home, recorder):
    process = e2e.launch(executable, env, home)
    window = e2e.Window(process, recorder)
    window.find_app()
    window.wait_for_title(lambda t: t == e2e.IDLE_TITLE, "the idle title", timeout=40)
    window.wait_for("the page", lambda: window.element("Sequential"), timeout=20)
    return window


def stored_language(settings):
    return read_ini(settings).get("setting", {}).get("language") if os.path.exists(settings) else None


def close(window, language):
    window.menu_command(language.visible("Menu", "FILE"), language.visible("Menu", "FILE_EXIT"))
    try:
        code = window.process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure("vqx did not end after File, Exit")
    if code != 0:
        raise Failure(f"vqx ended with code {code}")


def run(args):
    work = args.work
    home = os.path.join(work, "home")
    os.makedirs(home)
    executable, japanese, german = prepare_program(args, work)
    settings = os.path.splitext(executable)[0] + ".ini"
    env = e2e.window_env(home)
    env["LANG"] = "ja_JP.UTF-8"
    recorder = e2e.TitleRecorder()
    devices = listed_devices(args.vqx)
    windows = []
    try:
        # --- Japanese by locale, no settings file ---
        if os.path.exists(settings):
            raise Failure(f"{settings} exists before the first start")
        window = start(executable, env, home, recorder)
        windows.append(window)
        expect_language(window, japanese, devices)
        if stored_language(settings) != japanese.stem:
            raise Failure(f"the settings file holds {stored_language(settings)!r}, not {japanese.stem!r}")
        e2e.screenshot(window, args.screenshots, "language-japanese.png")

        # --- German from the Language menu, at once ---
        submenu = "A-N" if "A" <= german.stem[:1] <= "N" else "O-Z"
        window.menu_command(japanese.language_popup(), submenu, german.item())
        expect_language(window, german, devices)
        if stored_language(settings) != german.stem:
            raise Failure(f"the settings file holds {stored_language(settings)!r}, not {german.stem!r}")
        e2e.screenshot(window, args.screenshots, "language-german.png")
        close(window, german)

        # --- The next start keeps German, whatever the locale says ---
        window = start(executable, env, home, recorder)
        windows.append(window)
        expect_language(window, german, devices)
        close(window, german)
        log("the next start keeps German")
    finally:
        for w in windows:
            if w.process.poll() is None:
                w.process.kill()
                w.process.wait()


if __name__ == "__main__":
    sys.exit(e2e.script_main(run))
