# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop that the screen reader tests start for themselves: a virtual X display (Xvfb), a
D-Bus session bus and the AT-SPI bus of at-spi2-core on it. Every process is started in a process
group of its own and ended by its id, in reverse order, however the test ends."""

import os
import signal
import subprocess


# Four snapshots whose pages over the six books go 159, 184, 215, 215: the greatest first
# reached at the third snapshot, then flat.
SNAPSHOTS = [
    ([73, 0, 0, 65, 21, 0], "19.04.2003 0:03:56"),
    ([98, 0, 0, 65, 21, 0], "20.04.2003 21:15:02"),
    ([98, 0, 31, 65, 21, 0], "25.04.2003 10:00:00"),
    ([98, 0, 31, 65, 21, 0], "01.05.2003 9:30:00"),
]
TOTALS = [261, 654, 984, 403, 523, 1]
RATINGS = ["9", "8", "*", "9", "8", "*"]


def history_bytes():
    lines = []
    for read, date in SNAPSHOTS:
        lines += [str(pages) for pages in read] + [str(total) for total in TOTALS] + RATINGS + [date]
    return "".join(line + "\r\n" for line in lines).encode("cp1251")


class Processes:
    """The processes the test starts, each in a process group of its own, ended in reverse."""

    def __init__(self):
        self.started = []

    def start(self, command, **options):
        process = subprocess.Popen(command, start_new_session=True, **options)
        self.started.append(process)
        return process

    def end_all(self):
        for process in reversed(self.started):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in reversed(self.started):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def start_buses(processes, environment):
    """Xvfb, the session bus and the AT-SPI bus; `environment` gets their addresses, and so does
    this process's own, for the AT-SPI bindings."""
    display = processes.start(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = display.stdout.readline().decode().strip()
    if not number:
        raise RuntimeError("the virtual X display did not start")
    environment["DISPLAY"] = ":" + number
    session = processes.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment)
    environment["DBUS_SESSION_BUS_ADDRESS"] = session.stdout.readline().decode().strip()
    processes.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=environment,
                    stderr=subprocess.DEVNULL)
    os.environ.update(DISPLAY=environment["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=environment["DBUS_SESSION_BUS_ADDRESS"])
