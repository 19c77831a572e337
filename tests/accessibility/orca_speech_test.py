#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the screen reader Orca says as a user works the program with the keyboard.

Starts its own desktop: a virtual X display, the window manager openbox, a D-Bus session bus, the
AT-SPI bus, speech-dispatcher with its dummy output module and Orca, all in a home, runtime and
configuration folders of its own, in a Russian session. Then it starts the program (the first
argument) over a history of four snapshots, presses real keys on the display with xdotool, and
compares what Orca says (the "SPEECH OUTPUT" lines of its debug output) with the table below,
row by row. Every process it started is ended by its id before it exits, however it exits, and
the whole run is bounded in time. With --record it prints what Orca says for each row instead of
comparing.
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

# How long Orca may take to say what a row expects, and the quiet after it in which anything
# more that it says still belongs to the row. Bounds only: a row that is heard sooner goes on
# at once.
ROW_BOUND_SECONDS = 20
QUIET_SECONDS = 1.5
START_BOUND_SECONDS = 40

# Row: what the user does, the keys (xdotool names) and what Orca says, in order; Orca's own words
# (the roles) are its Russian ones.
COMBO = "выпадающий список с возможностью ввода."
DESCRIBED = ("С 19.04.2003 0:03:56 по 01.05.2003 9:30:00: меньше всего 159 стр. (19.04.2003 0:03:56), "
             "больше всего 215 стр. (25.04.2003 10:00:00).")
ROWS = [
    ("analysis", ["Return"], ["уведомление Всего записей: 4."]),
    ("marker walk", ["Tab", "Tab", "Right", "Right", "End", "Left", "Home"],
     ["Выход нажимаемая кнопка.", "Анализ файла статистики панель.", "График прочитанных страниц диаграмма.",
      DESCRIBED, "19.04.2003 0:03:56: прочитано 159 стр.", "20.04.2003 21:15:02: прочитано 184 стр.",
      "01.05.2003 9:30:00: прочитано 215 стр.", "25.04.2003 10:00:00: прочитано 215 стр.",
      "19.04.2003 0:03:56: прочитано 159 стр."]),
    ("list choice", ["Tab", "Down", "Down", "Up"],
     ["Выберите период: " + COMBO, "начало периода.", "19.04.2003 0:03:56.", "20.04.2003 21:15:02.",
      "19.04.2003 0:03:56."]),
    ("the chosen list again", ["Tab", "shift+Tab"],
     ["Выберите период: конец " + COMBO, "конец периода.", "Выберите период: " + COMBO, "19.04.2003 0:03:56.",
      "начало периода."]),
    ("analysis again", ["Return"], ["уведомление Всего записей: 4."]),
    ("deletion", ["Tab", "Tab", "Down", "Tab", "Return"],
     ["Выберите период: конец " + COMBO, "конец периода.",
      "Удалить промежуточную запись: " + COMBO, "запись для удаления.", "20.04.2003 21:15:02.",
      "Удалить нажимаемая кнопка.", "Проанализировать нажимаемая кнопка.", "уведомление Всего записей: 3."]),
    ("entry window", ["shift+Tab", "Return"],
     ["Добавить запись нажимаемая кнопка.", "Brevikon диалог.", "Книжка 1 панель.", "Страницы: текст.", "98."]),
    ("Shift+F10 in a book box", ["shift+F10", "Up"], ["Начать новую книжку…"]),
    ("menu closed", ["Escape"], ["Brevikon диалог", "Книжка 1 панель.", "Страницы: текст.", "98."]),
    ("Ctrl+Left in a pages box", ["ctrl+Left"], ["98"]),
    ("Ctrl+Right in a pages box", ["ctrl+Right"], ["98"]),
    ("new snapshot", ["Return"],
     ["уведомление Всего записей: 4.", "History диалог.", "Проанализировать нажимаемая кнопка."]),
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
        self.last_line_at = time.monotonic()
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
                self.lines += [line.decode("utf-8", "replace").rstrip("\r") for line in complete]
                self.last_line_at = time.monotonic()

    def spoken(self):
        with self.lock:
            lines = list(self.lines)
        said = []
        for line in lines:
            found = SPEECH.search(line)
            if found:
                said.append(found.group(1))
        return said

    def quiet_for(self):
        with self.lock:
            return time.monotonic() - self.last_line_at


def desktop_environment(root):
    """A Russian session in `root`: its own home, configuration, data, cache and runtime folders."""
    home = os.path.join(root, "home")
    environment = {
        "PATH": "/usr/bin:/bin",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
        "LANG": "ru_RU.UTF-8",
        "LC_ALL": "ru_RU.UTF-8",
        "LC_TIME": "ru_RU.UTF-8",
        "LANGUAGE": "ru",
        "TZ": "UTC",
    }
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(environment[key], mode=0o700, exist_ok=True)
    return environment


def configure_speech(environment):
    """speech-dispatcher speaks through its dummy module; Orca does not echo the keys, so that what
    it says is what it says of the windows."""
    speech = os.path.join(environment["XDG_CONFIG_HOME"], "speech-dispatcher")
    os.makedirs(os.path.join(speech, "modules"), exist_ok=True)
    with open(os.path.join(speech, "speechd.conf"), "w") as conf:
        conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n')
    orca = os.path.join(environment["XDG_DATA_HOME"], "orca")
    os.makedirs(orca, exist_ok=True)
    with open(os.path.join(orca, "user-settings.conf"), "w") as conf:
        json.dump({"general": {"enableKeyEcho": False}, "pronunciations": {}, "keybindings": {},
                   "profiles": {"default": {"profile": ["Default", "default"]}}}, conf)
    return speech


def start_desktop(processes, root, environment, log):
    start_buses(processes, environment)
    started = os.path.join(root, "window-manager-started")
    with open(os.path.join(root, "window-manager.log"), "w+") as said:
        manager = processes.start(["openbox", "--sm-disable", "--startup", "touch " + started], env=environment,
                                  stdout=said, stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(started) or manager.poll() is not None, START_BOUND_SECONDS,
                   "the window manager did not start on display %s" % environment["DISPLAY"])
        if not os.path.exists(started):
            said.seek(0)
            raise RuntimeError("the window manager stopped on display %s: %s" % (environment["DISPLAY"], said.read()))
    speech = configure_speech(environment)
    processes.start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", speech],
                    env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Orca will not start while the same user runs another one anywhere on the machine, such as
    # another run of this test: in a process namespace of its own it finds none.
    processes.start(["unshare", "--pid", "--fork", "--mount-proc", "orca", "--debug-file", log.path],
                    env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Orca says it is on once it listens.
    wait_until(lambda: log.spoken(), START_BOUND_SECONDS, "Orca did not start")


def wait_until(condition, seconds, failure):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise RuntimeError(failure)
        time.sleep(0.05)


def heard_after(log, already, expected):
    """What Orca says from utterance `already` on: once it has said everything `expected` holds in
    that order, or the row's bound has passed, and it has then been quiet for a moment."""
    def has_said_expected():
        said = iter(log.spoken()[already:])
        return all(any(s == e for s in said) for e in expected)

    end = time.monotonic() + ROW_BOUND_SECONDS
    while time.monotonic() < end and not (has_said_expected() and log.quiet_for() >= QUIET_SECONDS):
        time.sleep(0.05)
    return log.spoken()[already:]


def press(environment, key):
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=environment, check=True, timeout=10)


def main():
    program = os.path.abspath(sys.argv[1])
    record = "--record" in sys.argv[2:]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended from outside"))
    processes = Processes()
    failures = []
    with tempfile.TemporaryDirectory() as root:
        try:
            environment = desktop_environment(root)
            log = OrcaLog()
            start_desktop(processes, root, environment, log)
            folder = os.path.join(root, "work")
            os.mkdir(folder)
            with open(os.path.join(folder, "History.ini"), "wb") as history:
                history.write(history_bytes())
            already = len(log.spoken())
            processes.start([program], cwd=folder, env=dict(environment, QT_QPA_PLATFORM="xcb"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            said = heard_after(log, already, ["History диалог."])
            print("start: %s" % " | ".join(said))
            already += len(said)
            for name, keys, expected in ROWS:
                # A key at a time, as a user listens to each before the next.
                for key in keys[:-1]:
                    press(environment, key)
                    heard_after(log, already, [])
                press(environment, keys[-1])
                said = heard_after(log, already, [] if record else expected)
                already += len(said)
                print("%s (%s): %s" % (name, " ".join(keys), " | ".join(said)))
                if not record and said != expected:
                    failures.append("%s: Orca said %r, expected %r" % (name, said, expected))
        finally:
            processes.end_all()
    for failure in failures:
        print("FAIL: " + failure)
    print("%d rows failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
