#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the screen reader Orca says as a user works the program with the keyboard.

Starts its own desktop: a virtual X display, the window manager openbox, a D-Bus session bus, the
AT-SPI bus, speech-dispatcher with its dummy output module and Orca, all in a home, runtime and
configuration folders of its own, in a Russian session, whoever runs it and from whatever session.
Then it starts the program (the first argument) over a history of four snapshots, presses real
keys on the display with xdotool, and compares what Orca says (the "SPEECH OUTPUT" lines of its
debug output) with the table below, key by key. Each step waits for what shows it is done rather
than for a time: the window manager's mark on the display, Orca's first words, the main window
and its focus said, each key's words said; a desktop that does not get ready is started once more
on a new display. Every process it started is ended by its id before it exits, however it exits,
and the whole run is bounded in time. With --record it prints what Orca says for each row instead
of comparing.
"""

import json
import os
import pty
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

from reader_session import Processes, history_bytes, start_buses

# How long Orca may take to say what a key expects, and the quiet after it in which anything more
# that it says still belongs to the key; how long the desktop may take to be ready, tried twice;
# and the bound on the whole run. Bounds only: whatever is ready sooner goes on at once.
KEY_BOUND_SECONDS = 20
QUIET_SECONDS = 1.0
START_BOUND_SECONDS = 45
START_ATTEMPTS = 2
RUN_BOUND_SECONDS = 200

# Row: what the user does, as keys (xdotool names, a modifier held until the key is heard) each
# with what Orca says of it, in order; Orca's own words (the roles) are its Russian ones.
COMBO = "выпадающий список с возможностью ввода."
DESCRIBED = ("С 19.04.2003 0:03:56 по 01.05.2003 9:30:00: меньше всего 159 стр. (19.04.2003 0:03:56), "
             "больше всего 215 стр. (25.04.2003 10:00:00).")
START = ["History диалог.", "Проанализировать нажимаемая кнопка."]
ROWS = [
    ("analysis", [("Return", ["уведомление Всего записей: 4."])]),
    ("marker walk", [
        ("Tab", ["Выход нажимаемая кнопка."]),
        ("Tab", ["Анализ файла статистики панель.", "График прочитанных страниц диаграмма.", DESCRIBED]),
        ("Right", ["19.04.2003 0:03:56: прочитано 159 стр."]),
        ("Right", ["20.04.2003 21:15:02: прочитано 184 стр."]),
        ("End", ["01.05.2003 9:30:00: прочитано 215 стр."]),
        ("Left", ["25.04.2003 10:00:00: прочитано 215 стр."]),
        ("Home", ["19.04.2003 0:03:56: прочитано 159 стр."])]),
    ("list choice", [
        ("Tab", ["Выберите период: " + COMBO, "начало периода."]),
        ("Down", ["19.04.2003 0:03:56."]),
        ("Down", ["20.04.2003 21:15:02."]),
        ("Up", ["19.04.2003 0:03:56."])]),
    ("the chosen list again", [
        ("Tab", ["Выберите период: конец " + COMBO, "конец периода."]),
        ("shift+Tab", ["Выберите период: " + COMBO, "19.04.2003 0:03:56.", "начало периода."])]),
    ("analysis again", [("Return", ["уведомление Всего записей: 4."])]),
    ("deletion", [
        ("Tab", ["Выберите период: конец " + COMBO, "конец периода."]),
        ("Tab", ["Удалить промежуточную запись: " + COMBO, "запись для удаления."]),
        ("Down", ["20.04.2003 21:15:02."]),
        ("Tab", ["Удалить нажимаемая кнопка."]),
        ("Return", ["Проанализировать нажимаемая кнопка.", "уведомление Всего записей: 3."])]),
    ("entry window", [
        ("shift+Tab", ["Добавить запись нажимаемая кнопка."]),
        ("Return", ["Brevikon диалог.", "Книжка 1 панель.", "Страницы: текст.", "98."])]),
    ("Shift+F10 in a book box", [("shift+F10", []), ("Up", ["Начать новую книжку…"])]),
    ("menu closed", [("Escape", ["Brevikon диалог", "Книжка 1 панель.", "Страницы: текст.", "98."])]),
    ("Ctrl+Left in a pages box", [("ctrl+Left", ["98"])]),
    ("Ctrl+Right in a pages box", [("ctrl+Right", ["98"])]),
    ("new snapshot", [("Return", ["уведомление Всего записей: 4.", "History диалог.",
                                  "Проанализировать нажимаемая кнопка."])]),
]

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?\s*(?:\{.*\})?$")


class OrcaLog:
    """Orca's debug output as it comes: Orca writes it to a terminal, which it writes line by
    line, where a file would hold it back in a buffer."""

    def __init__(self):
        self.master, slave = pty.openpty()
        self.path = os.ttyname(slave)
        self.slave = slave
        self.lines = []
        self.said = []
        self.last_said_at = time.monotonic()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self.lock:
                for line in complete:
                    line = line.decode("utf-8", "replace").rstrip("\r")
                    self.lines.append(line)
                    found = SPEECH.search(line)
                    if found:
                        self.said.append(found.group(1))
                        self.last_said_at = time.monotonic()

    def spoken(self):
        with self.lock:
            return list(self.said)

    def quiet_for(self):
        """How long Orca has said nothing."""
        with self.lock:
            return time.monotonic() - self.last_said_at

    def tail(self, count=60):
        with self.lock:
            return self.lines[-count:]

    def close(self):
        os.close(self.slave)
        os.close(self.master)


def desktop_environment(root):
    """A Russian session in `root`: its own home, configuration, data, cache, state and runtime
    folders, whatever the session of the one who runs it."""
    home = os.path.join(root, "home")
    environment = {
        "PATH": "/usr/bin:/bin",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
        "LANG": "ru_RU.UTF-8",
        "LC_ALL": "ru_RU.UTF-8",
        "LC_TIME": "ru_RU.UTF-8",
        "LANGUAGE": "ru",
        "TZ": "UTC",
    }
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(environment[key], mode=0o700, exist_ok=True)
    return environment


def configure_speech(environment):
    """speech-dispatcher speaks through its dummy module into libao's null output, as a desktop
    without a sound server has no other that the module can open and speech-dispatcher stops
    without one; Orca does not echo the keys, so that what it says is what it says of the windows."""
    speech = os.path.join(environment["XDG_CONFIG_HOME"], "speech-dispatcher")
    os.makedirs(os.path.join(speech, "modules"), exist_ok=True)
    with open(os.path.join(speech, "speechd.conf"), "w") as conf:
        conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n')
    with open(os.path.join(environment["HOME"], ".libao"), "w") as conf:
        conf.write("default_driver=null\n")
    orca = os.path.join(environment["XDG_DATA_HOME"], "orca")
    os.makedirs(orca, exist_ok=True)
    with open(os.path.join(orca, "user-settings.conf"), "w") as conf:
        json.dump({"general": {"enableKeyEcho": False}, "pronunciations": {}, "keybindings": {},
                   "profiles": {"default": {"profile": ["Default", "default"]}}}, conf)
    return speech


class Desktop:
    """One desktop with Orca listening and the program's main window focused on it, or the reason
    it did not get so far."""

    def __init__(self, root, program):
        self.processes = Processes()
        self.log = OrcaLog()
        self.environment = desktop_environment(root)
        self.deadline = time.monotonic() + START_BOUND_SECONDS
        try:
            self.start(root, program)
        except BaseException:
            self.end()
            raise

    def start(self, root, program):
        environment = self.environment
        start_buses(self.processes, environment)
        with open(os.path.join(root, "window-manager.log"), "w+") as said:
            manager = self.processes.start(["openbox", "--sm-disable"], env=environment, stdout=said,
                                           stderr=subprocess.STDOUT)
            self.wait(lambda: self.window_manager_ready() or manager.poll() is not None,
                      "the window manager did not start on display %s" % environment["DISPLAY"])
            if manager.poll() is not None:
                said.seek(0)
                raise RuntimeError("the window manager stopped on display %s: %s" % (environment["DISPLAY"], said.read()))
        speech = configure_speech(environment)
        dispatcher = self.processes.start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", speech],
                                          env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Orca's speech client would start a speech-dispatcher of the system's settings in place of
        # one not yet listening.
        listening = os.path.join(environment["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        self.wait(lambda: os.path.exists(listening) or dispatcher.poll() is not None,
                  "speech-dispatcher did not start")
        if dispatcher.poll() is not None:
            raise RuntimeError("speech-dispatcher stopped as it started")
        # Orca will not start while the same user runs another one anywhere on the machine, such as
        # another run of this test: in a process namespace of its own it finds none.
        orca = self.processes.start(["unshare", "--pid", "--fork", "--mount-proc", "orca", "--debug-file", self.log.path],
                                    env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        # Orca says it is on once it listens to the accessibility bus.
        self.wait(lambda: self.log.spoken() or orca.poll() is not None, "Orca did not start")
        if orca.poll() is not None:
            raise RuntimeError("Orca stopped as it started")
        folder = os.path.join(root, "work")
        os.mkdir(folder)
        with open(os.path.join(folder, "History.ini"), "wb") as history:
            history.write(history_bytes())
        already = len(self.log.spoken())
        window = self.processes.start([program], cwd=folder, env=dict(environment, QT_QPA_PLATFORM="xcb"),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The window is on the bus and focused once Orca has said it and its focused button.
        self.wait(lambda: self.log.spoken()[already:] == START or window.poll() is not None,
                  "Orca did not say the main window: %r" % self.log.spoken()[already:])
        if window.poll() is not None:
            raise RuntimeError("the program stopped as it started")
        self.wait(lambda: self.log.quiet_for() >= QUIET_SECONDS, "Orca did not stop talking of the main window")

    def wait(self, condition, failure):
        while not condition():
            if time.monotonic() > self.deadline:
                raise RuntimeError(failure)
            time.sleep(0.05)

    def window_manager_ready(self):
        """Whether a window manager runs on the display: the root window names the window that
        tells it, and that window names itself."""
        def supporting(window):
            shown = subprocess.run(["xprop", "-notype"] + window + ["_NET_SUPPORTING_WM_CHECK"],
                                   env=self.environment, capture_output=True, text=True, timeout=10).stdout
            found = re.search(r"window id # (0x[0-9a-f]+)", shown)
            return found.group(1) if found else None
        checking = supporting(["-root"])
        return checking is not None and supporting(["-id", checking]) == checking

    def end(self):
        self.processes.end_all()
        self.log.close()


def xdotool(environment, *arguments):
    subprocess.run(["xdotool"] + list(arguments), env=environment, check=True, timeout=10)


def heard(desktop, already, expected, bound):
    """What Orca says from utterance `already` on: once it has said as many things as `expected`
    holds and then been quiet for a moment, or the bound has passed."""
    log = desktop.log
    end = min(time.monotonic() + KEY_BOUND_SECONDS, bound)
    while time.monotonic() < end and not (len(log.spoken()) - already >= len(expected)
                                          and log.quiet_for() >= QUIET_SECONDS):
        time.sleep(0.05)
    return log.spoken()[already:]


def shown_windows(environment):
    """The program's windows shown on the display, menus too."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "brevikon"], env=environment,
                           capture_output=True, text=True, timeout=10)
    return set(found.stdout.split())


def press(desktop, key, already, expected, bound):
    """Presses `key` as a user does who holds its modifiers until Orca has said what the key
    brought: Orca takes the modifiers of a move from the last key it has been told of, so a
    modifier let go before Orca got to the move would make it another move. A key of which Orca
    says nothing opens a menu, which is awaited on the display instead."""
    *modifiers, name = key.split("+")
    windows = shown_windows(desktop.environment) if not expected else set()
    if modifiers:
        xdotool(desktop.environment, "keydown", "+".join(modifiers))
    xdotool(desktop.environment, "key", name)
    if not expected:
        end = min(time.monotonic() + KEY_BOUND_SECONDS, bound)
        while time.monotonic() < end and not shown_windows(desktop.environment) - windows:
            time.sleep(0.05)
    said = heard(desktop, already, expected, bound)
    if modifiers:
        xdotool(desktop.environment, "keyup", "+".join(modifiers))
    return said


def start_desktop(root, program):
    """The desktop, tried again once on a new display when it does not get ready."""
    for attempt in range(1, START_ATTEMPTS + 1):
        try:
            return Desktop(os.path.join(root, str(attempt)), program)
        except RuntimeError as failure:
            print("the desktop did not get ready (attempt %d): %s" % (attempt, failure))
            if attempt == START_ATTEMPTS:
                raise


def main():
    program = os.path.abspath(sys.argv[1])
    record = "--record" in sys.argv[2:]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended from outside"))
    bound = time.monotonic() + RUN_BOUND_SECONDS
    failures = []
    with tempfile.TemporaryDirectory() as root:
        desktop = start_desktop(root, program)
        try:
            already = len(desktop.log.spoken())
            for name, steps in ROWS:
                said = []
                for key, expected in steps:
                    # A key at a time, as a user listens to each before the next.
                    heard_now = press(desktop, key, already + len(said), expected, bound)
                    said += heard_now
                    if not record and heard_now != expected:
                        failures.append("%s: after %s Orca said %r, expected %r" % (name, key, heard_now, expected))
                already += len(said)
                print("%s (%s): %s" % (name, " ".join(key for key, _ in steps), " | ".join(said)))
            if failures:
                print("Orca's last words:\n" + "\n".join(desktop.log.tail()))
        finally:
            desktop.end()
    for failure in failures:
        print("FAIL: " + failure)
    print("%d keys heard wrong" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
