// SPDX-License-Identifier: GPL-3.0-or-later
// The program in a process of its own, for what the benchmark cannot see from inside its own
// process. It runs in a folder that holds a history:
//   brevikon_probe start       starts as the program does, presses "Проанализировать" and prints
//                              when the analysed main window had been painted: the steady clock's
//                              nanoseconds, which the benchmark compares with the moment it
//                              started this process
//   brevikon_probe session     then opens PeriodList1, adds a snapshot, deletes one and makes the
//                              page, as a user would, and prints its peak resident memory in KiB;
//                              a message of the program ends it, with the message's text
//   brevikon_probe bare FILE   the floor of "start": a bare window that shows the texts in FILE
//                              (ShownTexts) as labels, and when it had been painted

#include "driver/window_driver.h"
#include "paint_watch.h"
#include "shown_texts.h"
#include "ui/history_form.h"
#include "ui/period_stats.h"
#include "window_user.h"

#include <QApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The high-water mark of this program's memory. getrusage() would not do: it keeps the peak of
// the process before it started this program, the benchmark's copy of itself among it.
QByteArray peakResidentKibibytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().chopped(3).trimmed(); // "40528 kB"
    }
    return {};
}

// Prints the moment at which the watched window had been painted.
int printWhenPainted(PaintWatch &painted)
{
    if (!painted.waitForPaint())
        return 1;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    return 0;
}

int start()
{
    HistoryForm history;
    PaintWatch painted(&history);
    history.show();
    WindowUser::click(&history, u"AnalyzeStart"_s);
    return printWhenPainted(painted);
}

int bare(const QString &textsFile)
{
    const ShownTexts texts = ShownTexts::read(textsFile);
    QWidget window;
    PaintWatch painted(&window);
    texts.showAsLabels(window);
    return printWhenPainted(painted);
}

// A session that the program answered with a message went otherwise than the user's session it
// stands for; its peak would mean nothing.
void requireNoMessage(const WindowDriver::MessageAnswerer &answerer, const char *step)
{
    if (!answerer.shown.isEmpty()) {
        throw std::runtime_error(std::string(step) + ", the program said: " + answerer.shown.first().text.toStdString());
    }
}

int session()
{
    // Every message box is answered, so that the session ends with it instead of waiting for a user.
    const WindowDriver::MessageAnswerer answerer;
    HistoryForm history;
    WindowUser::show(history);
    WindowUser::analyse(history);
    requireNoMessage(answerer, "at the analysis");
    WindowUser::openFirstPopup(history);
    WindowUser::fillPendingEntry(history);
    const bool written = history.WriteToFile().ok();
    requireNoMessage(answerer, "at the new snapshot");
    WindowUser::require(written, "the write failed");
    WindowUser::chooseLastDeletable(history);
    WindowUser::click(&history, u"PeriodStatsDelete"_s);
    requireNoMessage(answerer, "at the deletion");
    WindowUser::analyse(history);
    WindowUser::require(WindowUser::showWholePeriod(history).WriteBooksPage().ok(), "the page was not written");
    requireNoMessage(answerer, "at the page");
    std::printf("%s\n", peakResidentKibibytes().constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    try {
        if (arguments == QStringList{u"start"_s})
            return start();
        if (arguments == QStringList{u"session"_s})
            return session();
        if (arguments.size() == 2 && arguments[0] == u"bare"_s)
            return bare(arguments[1]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "brevikon_probe: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: brevikon_probe start | session | bare FILE\n");
    return 2;
}
