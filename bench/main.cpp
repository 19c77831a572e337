// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark: how long the user waits for the program at histories of 100, 1,000 and 32,767
// snapshots, each figure beside the floor of merely reading the same file, and how much memory
// the largest history takes. It prints Markdown, which scripts/bench puts into the README.
//   brevikon_bench [--cores N]    N: run on the first N processors only, as a smaller machine

#include "history_cases.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array kSizes{100, 1000, 32767};
constexpr int kStartUpSize = 100;
// The reads and the page take a millisecond or so and vary more; the windows take longer.
constexpr Repetitions kReads{5, 51};
constexpr Repetitions kWindows{2, 15};
// Counts are written "32,767".
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// The figures of one history; those of the largest are held to the targets.
struct Figures
{
    Timing floor;
    Timing read;
    Timing analysis;
    Timing write;
    Timing deletion;
    Timing page;
};

QString milliseconds(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 1) + u" ms"_s;
}

QString ratio(double value, double floor)
{
    return QString::number(value / floor, 'f', 1);
}

int coresInUse()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : int(sysconf(_SC_NPROCESSORS_ONLN));
}

QString processorName()
{
    QFile info(u"/proc/cpuinfo"_s);
    if (!info.open(QIODevice::ReadOnly))
        return u"unknown processor"_s;
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("model name"))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    }
    return u"unknown processor"_s;
}

// Keeps this process, and the probes it starts, on the first `count` processors it may use.
bool pinToCores(int count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (count < 1 || sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    return sched_setaffinity(0, sizeof(chosen), &chosen) == 0;
}

QtMessageHandler showMessage = nullptr;

// The offscreen platform says at every popup that it cannot grab the keyboard, and the like:
// nothing the program did wrong, and noise among the figures.
void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg || !message.startsWith(u"This plugin does not support"))
        showMessage(type, context, message);
}

// In MiB, as the system counts it.
double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

// "40.5 MiB (42.5 MB)"
QString megabytes(double mebibytes)
{
    return QString::number(mebibytes, 'f', 1) + u" MiB ("_s + QString::number(mebibytes * 1.048576, 'f', 1)
           + u" MB)"_s;
}

class Report
{
public:
    explicit Report(QTextStream &out) : m_out(out) {}

    void heading()
    {
        m_out << "Measured " << QDate::currentDate().toString(Qt::ISODate) << " on " << coresInUse() << " of "
              << sysconf(_SC_NPROCESSORS_ONLN) << " cores (" << processorName() << "), " << BREVIKON_BENCH_BUILD
              << " build, Qt " << qVersion() << ", offscreen. Each figure is the median, fastest and slowest of "
              << kWindows.recorded << " runs (" << kReads.recorded
              << " for the floor, ReadFromFile and WriteBooksPage) after " << kWindows.warmUp
              << " unrecorded ones; × floor is the median over the floor's median at the same size.\n\n";
    }

    void startUp(const Timing &timing)
    {
        m_out << "| Start to the first painted main window, " << kStartUpSize
              << " snapshots analysed | Median | Min | Max |\n|:---|---:|---:|---:|\n| whole process, "
              << kWindows.recorded << " starts | " << milliseconds(timing.median) << " | " << milliseconds(timing.min)
              << " | " << milliseconds(timing.max) << " |\n\n";
        m_startUp = timing;
    }

    void figuresHeading()
    {
        m_out << "| Snapshots | Measured | Median | Min | Max | × floor |\n|---:|:---|---:|---:|---:|---:|\n";
    }

    void figure(int size, const QString &what, const Timing &timing, const Timing &floor)
    {
        m_out << "| " << kEnglish.toString(size) << " | " << what << " | " << milliseconds(timing.median) << " | "
              << milliseconds(timing.min) << " | " << milliseconds(timing.max) << " | "
              << ratio(timing.median, floor.median) << " |\n";
        m_out.flush();
    }

    void largest(const Figures &figures, double sessionPeakMegabytes)
    {
        m_largest = figures;
        m_sessionPeakMegabytes = sessionPeakMegabytes;
        m_out << "\nPeak resident memory with the largest history and the window, in a process of the program's "
              << "own that analyses it, opens PeriodList1, adds a snapshot, deletes one and makes the page: "
              << megabytes(sessionPeakMegabytes) << ". The benchmark's process after the largest history, "
              << "with its generated histories and the windows it made and closed: "
              << megabytes(peakResidentMegabytes()) << ".\n\n";
    }

    void targets()
    {
        m_out << "| Target at " << kEnglish.toString(kSizes.back())
              << " snapshots (medians) | Target | Measured | Met |\n|:---|---:|---:|:---|\n";
        const Figures &f = m_largest;
        target(u"ReadFromFile"_s, u"≤ 8 × floor"_s, ratio(f.read.median, f.floor.median) + u" × floor"_s,
               f.read.median <= 8 * f.floor.median);
        msTarget(u"whole analysis in the window, painted, first popup"_s, f.analysis.median, 80);
        msTarget(u"WriteToFile with its analysis"_s, f.write.median, 120);
        msTarget(u"deletion with its analysis"_s, f.deletion.median, 120);
        msTarget(u"WriteBooksPage"_s, f.page.median, 1);
        // 45 MB of 1,000,000 bytes, the stricter reading.
        target(u"peak resident memory with the largest history and the window"_s, u"≤ 45 MB"_s,
               megabytes(m_sessionPeakMegabytes), m_sessionPeakMegabytes * 1024 * 1024 <= 45e6);
        msTarget(u"start to the first painted main window ("_s + QString::number(kStartUpSize) + u" snapshots)"_s,
                 m_startUp.median, 80);
    }

private:
    void msTarget(const QString &what, double median, double limit)
    {
        target(what, u"≤ "_s + QString::number(limit) + u" ms"_s, milliseconds(median), median <= limit);
    }

    void target(const QString &what, const QString &limit, const QString &measured, bool met)
    {
        m_out << "| " << what << " | " << limit << " | " << measured << " | " << (met ? "yes" : "**no**") << " |\n";
    }

    QTextStream &m_out;
    Figures m_largest;
    Timing m_startUp;
    double m_sessionPeakMegabytes = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread starts, so that all of them keep to these processors.
    if (argc == 3 && std::string_view(argv[1]) == "--cores") {
        if (!pinToCores(std::atoi(argv[2]))) {
            std::fprintf(stderr, "cannot keep to %s processors\n", argv[2]);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: brevikon_bench [--cores N]\n");
        return 2;
    }
    // The figures are those of the offscreen platform, whatever display there is.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    showMessage = qInstallMessageHandler(dropPlatformNotices);
    QTextStream out(stdout);
    Report report(out);
    try {
        report.heading();
        const QString probe = QCoreApplication::applicationDirPath() + u"/brevikon_probe"_s;
        {
            const HistoryCases cases(kStartUpSize, kReads, kWindows);
            report.startUp(cases.startUp(probe));
        }
        report.figuresHeading();
        Figures largest;
        double sessionPeak = 0;
        for (const int size : kSizes) {
            HistoryCases cases(size, kReads, kWindows);
            Figures figures;
            const HistoryCases::Reads reads = cases.reads();
            figures.floor = reads.floor;
            figures.read = reads.readFromFile;
            report.figure(size, u"floor: read the file's bytes, count its lines"_s, figures.floor, figures.floor);
            report.figure(size, u"ReadFromFile"_s, figures.read, figures.floor);
            figures.analysis = cases.analysis();
            report.figure(size, u"analysis in the window: shown, painted, first popup of PeriodList1"_s,
                          figures.analysis, figures.floor);
            figures.write = cases.writeToFile();
            report.figure(size, u"WriteToFile of a new snapshot with its analysis, painted"_s, figures.write,
                          figures.floor);
            figures.deletion = cases.deletion();
            report.figure(size, u"deletion of an intermediate snapshot with its analysis, painted"_s,
                          figures.deletion, figures.floor);
            figures.page = cases.booksPage();
            report.figure(size, u"WriteBooksPage, first snapshot to last"_s, figures.page, figures.floor);
            largest = figures;
            if (size == kSizes.back())
                sessionPeak = cases.sessionPeakMegabytes(probe);
        }
        report.largest(largest, sessionPeak);
        report.targets();
    } catch (const std::exception &error) {
        out.flush();
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
