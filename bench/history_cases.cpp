// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_cases.h"

#include "history_maker.h"
#include "paint_watch.h"
#include "report/books_page.h"
#include "report/period_stats.h"
#include "ui/history_form.h"
#include "window_user.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

using namespace Qt::StringLiterals;
using WindowUser::require;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QString kFullHistory = u"history-full.ini"_s;
const QString kShorterHistory = u"history-shorter.ini"_s;

// What the probe printed when it ran to its end in this folder.
QByteArray runProbe(const QString &probePath, const QString &mode)
{
    QProcess probe;
    probe.start(probePath, {mode});
    require(probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
            "the probe failed");
    return probe.readAllStandardOutput().trimmed();
}

} // namespace

HistoryCases::HistoryCases(int count, const Repetitions &reads, const Repetitions &windows)
    : m_count(count), m_reads(reads), m_windows(windows), m_previousFolder(QDir::currentPath())
{
    require(m_folder.isValid(), "no temporary folder");
    QDir::setCurrent(m_folder.path());
    HistoryMaker::writeHistory(kFullHistory, count);
    HistoryMaker::writeHistory(kShorterHistory, count - 1);
    restoreHistory();
}

HistoryCases::~HistoryCases()
{
    m_window.reset();
    QDir::setCurrent(m_previousFolder);
}

void HistoryCases::restoreHistory(bool oneLess) const
{
    QFile::remove(HistoryStore::kFileName);
    require(QFile::copy(oneLess ? kShorterHistory : kFullHistory, HistoryStore::kFileName),
            "the history could not be laid out");
}

HistoryForm &HistoryCases::window()
{
    if (!m_window) {
        m_window = std::make_unique<HistoryForm>(kRussian);
        WindowUser::show(*m_window);
    }
    return *m_window;
}

HistoryCases::Reads HistoryCases::reads() const
{
    const qsizetype expectedLines = qsizetype(m_count) * HistoryFile::kLinesPerSnapshot;
    const Run floor = [&](Stopwatch &stopwatch) {
        stopwatch.start();
        QFile file(HistoryStore::kFileName);
        require(file.open(QIODevice::ReadOnly), "History.ini cannot be read");
        const QByteArray bytes = file.readAll();
        const auto lines = std::count(bytes.begin(), bytes.end(), '\n');
        stopwatch.stop();
        require(lines == expectedLines, "History.ini has not the lines it was written with");
    };
    const Run readFromFile = [&](Stopwatch &stopwatch) {
        HistoryStore store(kRussian);
        stopwatch.start();
        const HistoryFile::LoadError error = store.ReadFromFile();
        stopwatch.stop();
        require(error == HistoryFile::LoadError::None && store.quantity() == m_count, "the load failed");
    };
    const std::vector<Timing> timings = measureInTurn(m_reads, {floor, readFromFile});
    return {timings[0], timings[1]};
}

Timing HistoryCases::analysis() const
{
    return measure(m_windows, [&](Stopwatch &stopwatch) {
        HistoryForm form(kRussian);
        PaintWatch painted(&form);

        stopwatch.start();
        WindowUser::click(&form, u"AnalyzeStart"_s);
        form.show();
        require(painted.waitForPaint(), "the window was not painted");
        WindowUser::openFirstPopup(form);
        stopwatch.stop();

        require(form.findChild<QComboBox *>(u"PeriodList1"_s)->count() == m_count - 1, "PeriodList1 lacks items");
    });
}

Timing HistoryCases::writeToFile()
{
    restoreHistory(true);
    HistoryForm &form = window();
    WindowUser::analyse(form);
    WindowUser::fillPendingEntry(form);

    return measure(m_windows, [&](Stopwatch &stopwatch) {
        restoreHistory(true);
        WindowUser::analyse(form);
        PaintWatch painted(&form);

        stopwatch.start();
        require(form.WriteToFile(), "the write failed");
        require(painted.waitForPaint(), "the window was not painted after the write");
        stopwatch.stop();

        require(form.quantity() == m_count, "the new snapshot is missing");
    });
}

Timing HistoryCases::deletion()
{
    HistoryForm &form = window();
    return measure(m_windows, [&](Stopwatch &stopwatch) {
        restoreHistory();
        WindowUser::analyse(form);
        WindowUser::chooseLastDeletable(form);
        PaintWatch painted(&form);

        stopwatch.start();
        WindowUser::click(&form, u"PeriodStatsDelete"_s);
        require(painted.waitForPaint(), "the window was not painted after the deletion");
        stopwatch.stop();

        require(form.quantity() == m_count - 1, "the snapshot was not deleted");
    });
}

Timing HistoryCases::booksPage()
{
    restoreHistory();
    HistoryForm &form = window();
    WindowUser::analyse(form);
    PeriodStats &stats = WindowUser::showWholePeriod(form);

    // Each run replaces the page of the run before, as a second press of "HTML" does.
    const Timing timing = measure(m_reads, [&](Stopwatch &stopwatch) {
        stopwatch.start();
        stats.WriteBooksPage();
        stopwatch.stop();
    });
    stats.close();
    QFile page(kBooksPageFileName);
    require(page.open(QIODevice::ReadOnly) && page.readAll().count("\r\n") == 93, "books.html was not written");
    return timing;
}

Timing HistoryCases::startUp(const QString &probePath) const
{
    restoreHistory();
    return measure(m_windows, [&](Stopwatch &stopwatch) {
        stopwatch.start();
        bool ok = false;
        const qint64 paintedAt = runProbe(probePath, u"start"_s).toLongLong(&ok);
        require(ok, "the probe did not say when it was painted");
        stopwatch.stop(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(paintedAt)));
    });
}

double HistoryCases::sessionPeakMegabytes(const QString &probePath) const
{
    // The session adds a snapshot to count - 1 of them, so that it holds count at its largest.
    restoreHistory(true);
    bool ok = false;
    const double kibibytes = runProbe(probePath, u"session"_s).toDouble(&ok);
    require(ok, "the probe did not say how much memory it took");
    return kibibytes / 1024.0;
}
