// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_cases.h"

#include "history_maker.h"
#include "paint_watch.h"
#include "plain_reader.h"
#include "report/books_page.h"
#include "shown_texts.h"
#include "ui/history_form.h"
#include "ui/period_stats.h"
#include "window_user.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QProxyStyle>
#include <QStringList>
#include <QStringListModel>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using WindowUser::require;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QString kFullHistory = u"history-full.ini"_s;
const QString kShorterHistory = u"history-shorter.ini"_s;
const QString kShownTexts = u"shown-texts.txt"_s;
// The main window's size in the design, 6945 x 4875 twips.
constexpr QSize kDesignSize(463, 325);

// The application's style with the popup of a combo box dropping below it, as under Windows:
// otherwise Qt measures every item of the list to size the popup.
class DropDownBelow : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        return hint == SH_ComboBox_Popup ? 0 : QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// What the probe printed when it ran to its end in this folder; when it failed, it said why.
QByteArray runProbe(const QString &probePath, const QStringList &arguments)
{
    QProcess probe;
    probe.start(probePath, arguments);
    const bool ended = probe.waitForFinished(30000);
    const QByteArray why = "the probe failed: " + probe.readAllStandardError().trimmed();
    require(ended && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, why.constData());
    return probe.readAllStandardOutput().trimmed();
}

// How long a started probe took to its first paint, in the form of a stopwatch's run.
Run probeStart(const QString &probePath, const QStringList &arguments)
{
    return [probePath, arguments](Stopwatch &stopwatch) {
        stopwatch.start();
        bool ok = false;
        const qint64 paintedAt = runProbe(probePath, arguments).toLongLong(&ok);
        require(ok, "the probe did not say when it was painted");
        stopwatch.stop(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(paintedAt)));
    };
}

// The least that a safe rewrite of a file costs: the bytes into a new file, on the disk, and the
// new file renamed over the old one.
void writeFloorFile(const QByteArray &bytes)
{
    const int file = ::open("floor.new", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    require(file >= 0, "the floor's file cannot be made");
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file, bytes.constData() + written, size_t(bytes.size() - written));
        if (count <= 0)
            break;
        written += count;
    }
    const bool synced = ::fdatasync(file) == 0;
    require(::close(file) == 0 && synced && written == bytes.size(), "the floor's file was not written");
    require(std::rename("floor.new", "floor.ini") == 0, "the floor's file was not renamed");
}

// What every save of the program adds to that: the folder synced after the rename, so that the
// new entry is on the disk too.
void syncFloorFolder()
{
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    require(folder >= 0 && ::fsync(folder) == 0 && ::close(folder) == 0, "the floor's folder was not synced");
}

// `run` taken in turn with the floor of a save of `bytes`: the file rewritten and its folder
// synced, as every save of the program ends, the least that a save can cost.
Measured withWriteFloor(const Repetitions &repetitions, const QByteArray &bytes, const Run &run)
{
    const Run floor = [&](Stopwatch &stopwatch) {
        stopwatch.start();
        writeFloorFile(bytes);
        syncFloorFolder();
        stopwatch.stop();
    };
    const std::vector<Timing> timings = measureInTurn(repetitions, {run, floor});
    return {timings[0], timings[1]};
}

// ReadFromFile of History.ini, which holds `count` snapshots, into a new store.
Run readFromFile(int count)
{
    return [count](Stopwatch &stopwatch) {
        HistoryStore store(kRussian);
        stopwatch.start();
        const HistoryFile::LoadResult loaded = store.ReadFromFile();
        stopwatch.stop();
        require(loaded.ok() && store.quantity() == count, "the load failed");
    };
}

// History.ini, which holds `count` snapshots, read by the minimal parser.
Run readPlainly(int count)
{
    return [count](Stopwatch &stopwatch) {
        stopwatch.start();
        const std::optional<PlainReader::History> history = PlainReader::read(kHistoryFileName);
        stopwatch.stop();
        require(history && qsizetype(history->snapshots.size()) == count, "the minimal parser failed");
    };
}

// A floor of two parts measured apart: their medians, fastest and slowest runs added up.
Timing sum(const Timing &first, const Timing &second)
{
    return {first.median + second.median, first.min + second.min, first.max + second.max};
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "a file of the benchmark cannot be read");
    return file.readAll();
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
    QFile::remove(kHistoryFileName);
    require(QFile::copy(oneLess ? kShorterHistory : kFullHistory, kHistoryFileName),
            "the history could not be laid out");
    // On the disk, as the program leaves the file it writes: a rewrite that replaced a copy still
    // being written back would wait for the disk, and its floor replaces a file that is on it.
    const int file = ::open("History.ini", O_RDONLY | O_CLOEXEC);
    require(file >= 0 && ::fsync(file) == 0 && ::close(file) == 0, "the history could not be laid out");
}

HistoryForm &HistoryCases::window()
{
    if (!m_window) {
        m_window = std::make_unique<HistoryForm>(kRussian);
        WindowUser::show(*m_window);
    }
    return *m_window;
}

qint64 HistoryCases::historySize() const
{
    return QFile(kFullHistory).size();
}

ReadFigures HistoryCases::reads() const
{
    const qsizetype expectedLines = qsizetype(m_count) * 19; // 19 lines a snapshot
    // The bytes go into memory that the runs before have used, as a program that keeps its buffer
    // from load to load would read them: no page of it is new to the process.
    QByteArray buffer;
    const Run floor = [&](Stopwatch &stopwatch) {
        stopwatch.start();
        QFile file(kHistoryFileName);
        require(file.open(QIODevice::ReadOnly), "History.ini cannot be read");
        buffer.resize(file.size());
        const qint64 read = file.read(buffer.data(), buffer.size());
        const auto lines = std::count(buffer.cbegin(), buffer.cend(), '\n');
        stopwatch.stop();
        require(read == buffer.size() && lines == expectedLines, "History.ini has not the lines it was written with");
    };
    const std::vector<Timing> timings = measureInTurn(m_reads, {readFromFile(m_count), floor, readPlainly(m_count)});
    return {{timings[0], timings[1]}, {timings[0], timings[2]}};
}

Measured HistoryCases::analysis() const
{
    QStringList dates;
    {
        HistoryStore store(kRussian);
        require(store.ReadFromFile().ok(), "the load failed");
        for (qint16 x = 0; x < store.quantity(); ++x)
            dates.append(store.dateText(x));
    }
    // The lists the main window shows: period start, period end, deletion.
    const QStringList starts = dates.mid(0, m_count - 1);
    const QStringList ends = dates.mid(1, m_count - 1);
    const QStringList deletable = dates.mid(1, m_count - 2);
    const Run bareDialog = [&](Stopwatch &stopwatch) {
        DropDownBelow style(QApplication::style()->name());
        QDialog dialog;
        dialog.resize(kDesignSize);
        PaintWatch painted(&dialog);
        std::array<QComboBox *, 3> lists{};
        for (int i = 0; i < 3; ++i) {
            lists[i] = new QComboBox(&dialog);
            lists[i]->setGeometry(10, 10 + 30 * i, 200, 25);
            // What Qt asks of a list of 32,766 items that is not to measure them one by one.
            lists[i]->setStyle(&style);
            lists[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            auto *view = new QListView(lists[i]);
            view->setUniformItemSizes(true);
            lists[i]->setView(view);
        }

        stopwatch.start();
        // Qt's plainest list model: addItems() would make an item object of each date.
        const std::array<const QStringList *, 3> texts{&starts, &ends, &deletable};
        for (int i = 0; i < 3; ++i)
            lists[i]->setModel(new QStringListModel(*texts[i], lists[i]));
        dialog.show();
        require(painted.waitForPaint(), "the bare dialog was not painted");
        PaintWatch popupPainted(lists[0]->view()->window());
        lists[0]->showPopup();
        require(popupPainted.waitForPaint(), "the bare dialog's popup was not painted");
        stopwatch.stop();
        lists[0]->hidePopup();
    };
    const Run analysis = [&](Stopwatch &stopwatch) {
        HistoryForm form(kRussian);
        PaintWatch painted(&form);

        stopwatch.start();
        WindowUser::click(&form, u"AnalyzeStart"_s);
        form.show();
        require(painted.waitForPaint(), "the window was not painted");
        WindowUser::openFirstPopup(form);
        stopwatch.stop();

        require(form.findChild<QComboBox *>(u"PeriodList1"_s)->count() == m_count - 1, "PeriodList1 lacks items");
    };
    const std::vector<Timing> timings = measureInTurn(m_windows, {analysis, bareDialog, readFromFile(m_count)});
    return {timings[0], sum(timings[1], timings[2])};
}

Measured HistoryCases::writeToFile()
{
    restoreHistory(true);
    HistoryForm &form = window();
    WindowUser::analyse(form);
    WindowUser::fillPendingEntry(form);

    return withWriteFloor(m_windows, fileBytes(kFullHistory), [&](Stopwatch &stopwatch) {
        restoreHistory(true);
        WindowUser::analyse(form);
        PaintWatch painted(&form);

        stopwatch.start();
        require(form.WriteToFile().ok(), "the write failed");
        require(painted.waitForPaint(), "the window was not painted after the write");
        stopwatch.stop();

        require(form.quantity() == m_count, "the new snapshot is missing");
    });
}

Measured HistoryCases::deletion()
{
    HistoryForm &form = window();
    return withWriteFloor(m_windows, fileBytes(kShorterHistory), [&](Stopwatch &stopwatch) {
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

Measured HistoryCases::booksPage()
{
    restoreHistory();
    HistoryForm &form = window();
    WindowUser::analyse(form);
    PeriodStats &stats = WindowUser::showWholePeriod(form);
    require(stats.WriteBooksPage().ok(), "the page was not written");

    // Each run replaces the page of the run before, as a second press of "HTML" does.
    const Measured timing = withWriteFloor(m_reads, fileBytes(kBooksPageFileName), [&](Stopwatch &stopwatch) {
        stopwatch.start();
        const Result<QStringList> written = stats.WriteBooksPage();
        stopwatch.stop();
        require(written.ok(), "the page was not written");
    });
    stats.close();
    QFile page(kBooksPageFileName);
    require(page.open(QIODevice::ReadOnly) && page.readAll().count("\r\n") == 93, "books.html was not written");
    return timing;
}

Measured HistoryCases::startUp(const QString &probePath) const
{
    restoreHistory();
    {
        // What the started program shows at its first paint, for the floor to show as well.
        HistoryForm form(kRussian);
        WindowUser::show(form);
        WindowUser::analyse(form);
        ShownTexts::of(form).write(kShownTexts);
    }
    const std::vector<Timing> timings = measureInTurn(
        m_windows, {probeStart(probePath, {u"start"_s}), probeStart(probePath, {u"bare"_s, kShownTexts})});
    return {timings[0], timings[1]};
}

std::vector<double> HistoryCases::sessionPeaksMegabytes(const QString &probePath, int runs) const
{
    std::vector<double> peaks;
    for (int run = 0; run < runs; ++run) {
        // The session adds a snapshot to count - 1 of them, so that it holds count at its largest.
        restoreHistory(true);
        bool ok = false;
        const double kibibytes = runProbe(probePath, {u"session"_s}).toDouble(&ok);
        require(ok, "the probe did not say how much memory it took");
        peaks.push_back(kibibytes / 1024.0);
    }
    return peaks;
}
