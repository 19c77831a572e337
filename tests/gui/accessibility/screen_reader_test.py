#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader hears of the program's windows, read over the real accessibility bus.

Starts a virtual X display (Xvfb), a D-Bus session bus and the AT-SPI bus of at-spi2-core on
it, runs the windows (windows_for_reader, given as the first argument) with Qt's AT-SPI bridge
always on, works them step by step, and reads their accessible tree with the system's AT-SPI
bindings after each step. Every process it started is ended before it exits, however it exits.
With --dump it prints each tree (role, name, description, relations) instead of checking.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from reader_session import Processes, history_bytes, start_buses

FRAME_CAPTION = "Анализ файла статистики"


class Windows:
    """The windows_for_reader process, worked a step at a time."""

    def __init__(self, processes, program, folder, environment):
        environment = dict(environment, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = processes.start([program], cwd=folder, env=environment, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
        self.wait_ready()

    def wait_ready(self):
        line = self.process.stdout.readline()
        if line.strip() != "ready":
            raise RuntimeError("the windows stopped before a step was done")

    def step(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        self.wait_ready()


def relation_targets(node, kind):
    from gi.repository import Atspi
    targets = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == kind:
            targets += [relation.get_target(i) for i in range(relation.get_n_targets())]
    return targets


def descendants(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        yield child
        yield from descendants(child)


def application(name, attempts=100):
    from gi.repository import Atspi
    for _ in range(attempts):
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.1)
    raise RuntimeError("no application %s on the accessibility bus" % name)


def window(app, title):
    for index in range(app.get_child_count()):
        child = app.get_child_at_index(index)
        if child.get_name() == title:
            return child
    return None


def describe(node, depth=0):
    from gi.repository import Atspi
    relations = []
    for relation in node.get_relation_set():
        names = [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
        relations.append("%s: %s" % (relation.get_relation_type().value_nick, ", ".join(repr(n) for n in names)))
    line = "%s%s %r %r" % ("  " * depth, node.get_role_name(), node.get_name(), node.get_description())
    if relations:
        line += " [" + "; ".join(relations) + "]"
    print(line)
    for index in range(node.get_child_count()):
        describe(node.get_child_at_index(index), depth + 1)


class Checks:
    def __init__(self):
        self.failures = []
        self.state = ""

    def expect(self, condition, what):
        if not condition:
            self.failures.append("%s: %s" % (self.state, what))


def labelled_figure(window_node, caption):
    """The control that the label `caption` labels, and that label."""
    from gi.repository import Atspi
    for node in descendants(window_node):
        if node.get_role_name() == "label" and node.get_name() == caption:
            targets = relation_targets(node, Atspi.RelationType.LABEL_FOR)
            figures = [t for t in targets if t.get_role_name() != "panel"]
            if figures:
                return figures[0], node
    return None, None


def check_main_window(checks, main, figures_shown):
    from gi.repository import Atspi
    checks.expect(main is not None, "no window History")
    if main is None:
        return
    checks.expect(main.get_role_name() in ("dialog", "frame"), "the main window is a %s" % main.get_role_name())
    expected = {"Всего записей:": "4", "За период:": "С 19.04.2003 0:03:56 по 01.05.2003 9:30:00",
                "Страниц прочитано:": "56", "Осталось:": "2770"}
    for caption, shown in expected.items():
        figure, label = labelled_figure(main, caption)
        checks.expect(figure is not None, "no figure labelled by %r" % caption)
        if figure is None:
            continue
        labels = [n.get_name() for n in relation_targets(figure, Atspi.RelationType.LABELLED_BY)]
        checks.expect(caption in labels, "the figure of %r is labelled by %r" % (caption, labels))
        # Before the analysis an empty figure is not named after its caption, which is said already.
        named = shown if figures_shown else "пусто"
        checks.expect(figure.get_name() == named, "the figure of %r is named %r" % (caption, figure.get_name()))
    for node in descendants(main):
        if node.get_name() == FRAME_CAPTION:
            checks.expect(node.get_role_name() == "panel",
                          "a %s is named after the frame, %r" % (node.get_role_name(), FRAME_CAPTION))
    separators = [n for n in descendants(main) if n.get_role_name() == "separator"]
    checks.expect(len(separators) == 1 and separators[0].get_name() == "", "the dash is not one unnamed separator")
    lists = [n for n in descendants(main) if n.get_role_name() == "combo box"]
    descriptions = [n.get_description() for n in lists]
    checks.expect(descriptions == ["начало периода", "конец периода", "запись для удаления"],
                  "the date lists are described as %r" % descriptions)
    captions = [[n.get_name() for n in relation_targets(node, Atspi.RelationType.LABELLED_BY)] for node in lists]
    own = ["Выберите период:", "Выберите период:", "Удалить промежуточную запись:"]
    checks.expect(len(captions) == 3 and all(caption in labels for caption, labels in zip(own, captions)),
                  "the date lists are labelled by %r" % captions)


def check_chosen_dates(checks, main):
    """Each list's chosen date is its value, and its text, which a screen reader says with it."""
    lists = [n for n in descendants(main) if n.get_role_name() == "combo box"] if main is not None else []
    chosen = []
    for node in lists:
        text = node.get_text_iface()
        chosen.append(text.get_text(0, text.get_character_count()) if text is not None else None)
    checks.expect(chosen == ["19.04.2003 0:03:56", "01.05.2003 9:30:00", "20.04.2003 21:15:02"],
                  "the lists tell the dates %r" % chosen)


def check_statistics_window(checks, stats):
    from gi.repository import Atspi
    checks.expect(stats is not None, "no window Статистика за период")
    if stats is None:
        return
    checks.expect(stats.get_role_name() in ("dialog", "frame"), "the statistics window is a %s" % stats.get_role_name())
    names = [n.get_name() for n in descendants(stats)]
    for text in ("Прочитано:", "JavaScript 1.5 - Учебный курс", "Мастер и Маргарита", "+9,6%", "HTML", "Закрыть"):
        checks.expect(text in names, "the statistics window has no %r" % text)
    figure, _ = labelled_figure(stats, "Прочитано:")
    checks.expect(figure is not None and figure.get_name() == "56",
                  "the period's pages are %r" % (figure.get_name() if figure else None))
    ratings = [relation_targets(n, Atspi.RelationType.LABEL_FOR) for n in descendants(stats) if n.get_name() == "Рейтинг:"]
    checks.expect(len(ratings) == 6 and all(ratings), "not every rating is labelled by its caption")


def check_entry_window(checks, entry):
    checks.expect(entry is not None, "no window Brevikon")
    if entry is None:
        return
    checks.expect(entry.get_role_name() in ("dialog", "frame"), "the entry window is a %s" % entry.get_role_name())
    names = [n.get_name() for n in descendants(entry)]
    for text in ("Книжка 1: Страницы", "Книжка 6: Рейтинг", "Добавить", "Отмена"):
        checks.expect(text in names, "the entry window has no %r" % text)
    title, _ = labelled_figure(entry, "Название:")
    checks.expect(title is not None and title.get_name() == "JavaScript 1.5 - Учебный курс",
                  "the first title is %r" % (title.get_name() if title else None))


def chart_of(main):
    charts = [n for n in descendants(main)] if main is not None else []
    charts = [n for n in charts if n.get_role_name() == "chart"]
    return charts[0] if len(charts) == 1 else None


def check_chart(checks, main, analysed, chosen):
    chart = chart_of(main)
    checks.expect(chart is not None, "no one chart")
    if chart is None:
        return
    checks.expect(chart.get_name() == "График прочитанных страниц", "the chart is named %r" % chart.get_name())
    described = ("С 19.04.2003 0:03:56 по 01.05.2003 9:30:00: меньше всего 159 стр. (19.04.2003 0:03:56), "
                 "больше всего 215 стр. (25.04.2003 10:00:00).") if analysed else ""
    if chosen:
        described += " Выбран период с 19.04.2003 0:03:56 по 01.05.2003 9:30:00."
    checks.expect(chart.get_description() == described, "the chart is described as %r" % chart.get_description())


class Announcements:
    """The events that tell a screen reader of a change, as they come over the bus."""

    KINDS = ("focus:", "object:state-changed:focused", "object:property-change:accessible-name")

    def __init__(self):
        from gi.repository import Atspi
        self.heard = []
        self.listener = Atspi.EventListener.new(self.hear)
        for kind in self.KINDS:
            self.listener.register(kind)

    def hear(self, event):
        self.heard.append((event.type, event.source.get_role_name(), event.source.get_name()))

    def take(self, seconds=1.0):
        """What was heard over the next moment, and forgets it."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)
        heard, self.heard = self.heard, []
        return heard


def check_marker(checks, windows, main, announcements):
    """←, →, Home and End on the chart: each snapshot is an item of the chart named as its tooltip,
    and each move gives the focus to the item reached, which is heard."""
    moves = [("End", 3, "01.05.2003 9:30:00: прочитано 215 стр."), ("Left", 2, "25.04.2003 10:00:00: прочитано 215 стр."),
             ("Left", 1, "20.04.2003 21:15:02: прочитано 184 стр."), ("Home", 0, "19.04.2003 0:03:56: прочитано 159 стр."),
             ("Right", 1, "20.04.2003 21:15:02: прочитано 184 стр.")]
    announcements.take(0.3)
    for key, place, said in moves:
        checks.state = "the chart's marker after %s" % key
        windows.step("chart " + key)
        heard = announcements.take()
        chart = chart_of(main)
        item = chart.get_child_at_index(place) if chart is not None and chart.get_child_count() == 4 else None
        checks.expect(item is not None and item.get_name() == said,
                      "snapshot %d is %r" % (place, item.get_name() if item is not None else None))
        checks.expect(item is not None and item.get_index_in_parent() == place,
                      "snapshot %d is not in its place" % place)
        # The item itself takes the focus within the chart: the tooltip's own window is not enough.
        checks.expect(("focus:", "list item", said) in heard, "the item's focus did not tell %r: heard %r" % (said, heard))


def main():
    program = os.path.abspath(sys.argv[1])
    dump = "--dump" in sys.argv[2:]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended from outside"))
    processes = Processes()
    checks = Checks()
    try:
        environment = dict(os.environ)
        start_buses(processes, environment)
        import gi
        gi.require_version("Atspi", "2.0")
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "History.ini"), "wb") as history:
                history.write(history_bytes())
            windows = Windows(processes, program, folder, environment)
            app = application(os.path.basename(program))
            announcements = Announcements()
            for state, steps in (("before the analysis", []), ("analysed", ["analyse"]),
                                 ("chosen, with the other windows open", ["choose", "statistics", "entry"])):
                for step in steps:
                    windows.step(step)
                checks.state = state
                if dump:
                    print("## " + state)
                    for index in range(app.get_child_count()):
                        describe(app.get_child_at_index(index))
                    continue
                main_window = window(app, "History")
                check_main_window(checks, main_window, state != "before the analysis")
                check_chart(checks, main_window, state != "before the analysis", state.startswith("chosen"))
                if state.startswith("chosen"):
                    check_chosen_dates(checks, main_window)
                    check_statistics_window(checks, window(app, "Статистика за период"))
                    check_entry_window(checks, window(app, "Brevikon"))
            if not dump:
                check_marker(checks, windows, window(app, "History"), announcements)
    finally:
        processes.end_all()
    for failure in checks.failures:
        print("FAIL: " + failure)
    print("%d checks failed" % len(checks.failures))
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
