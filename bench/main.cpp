// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark: how long the user waits for the program at histories of 100, 1,000 and 32,767
// snapshots, each figure beside its own floor, the least the machine needs for the same work, and
// how much memory the largest history takes, and each action beside one frame of a 60 Hz screen.
// It prints a Markdown page, which scripts/bench writes to docs/performance.md.
//   brevikon_bench [--cores N]    N: run on the first N processors only, as a smaller machine

#include "history_cases.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array kSizes{100, 1000, 32767};
constexpr int kStartUpSize = 100;
// The smallest history that the probe's session can take through all its steps: its peak is that
// of the program and its windows, which the largest history's peak exceeds by what the history
// costs.
constexpr int kSmallestSessionSize = 3;
constexpr int kSessionRuns = 5;
// The reads and the page take a millisecond or so and vary more; the windows take longer.
constexpr Repetitions kReads{5, 51};
constexpr Repetitions kWindows{2, 15};
// Counts are written "32,767".
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
// One frame of a 60 Hz screen: what is done within it looks done at once.
constexpr double kFrameMilliseconds = 1000.0 / 60.0;

// The figures of one history; those of the largest are held to the targets.
struct Figures
{
    ReadFigures read;
    Measured analysis;
    Measured write;
    Measured deletion;
    Measured page;
};

// The floors' names, as the tables give them.
const QString kReadFloor = u"read"_s;
const QString kParserFloor = u"minimal 19-line parser"_s;
const QString kSaveFloor = u"write and folder sync"_s;
const QString kDialogFloor = u"bare dialog of the design's size"_s;
const QString kWindowFloor = u"bare window with the design's texts"_s;

// "100, 1,000 and 32,767"
QString sizesText()
{
    QStringList texts;
    for (const int size : kSizes)
        texts.append(kEnglish.toString(size));
    const QString last = texts.takeLast();
    return texts.join(u", "_s) + u" and "_s + last;
}

// Three significant digits or more, so that the ratios of the smallest figures mean something.
QString milliseconds(double value)
{
    const int decimals = value > 0 ? std::max(1, 2 - int(std::floor(std::log10(value)))) : 1;
    return QString::number(value, 'f', decimals) + u" ms"_s;
}

QString ratio(double value, double floor)
{
    return QString::number(value / floor, 'f', 2);
}

int coresInUse()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : int(sysconf(_SC_NPROCESSORS_ONLN));
}

// The first line of a file under /proc that starts with `key`, or nothing.
QString procLine(const QString &path, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return QString::fromUtf8(line);
    }
    return {};
}

// What follows the colon of a line such as "model name\t: AMD EPYC".
QString procValue(const QString &path, const QByteArray &key)
{
    const QString line = procLine(path, key);
    return line.isEmpty() ? u"unknown"_s : line.section(u':', 1).simplified();
}

// "23.5 GiB", from the kernel's count in KiB.
QString memoryText()
{
    bool ok = false;
    const double kibibytes = procValue(u"/proc/meminfo"_s, "MemTotal").section(u' ', 0, 0).toDouble(&ok);
    return ok ? QString::number(kibibytes / (1024.0 * 1024.0), 'f', 1) + u" GiB"_s : u"unknown"_s;
}

QString processorName()
{
    return procValue(u"/proc/cpuinfo"_s, "model name");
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

QString kernelRelease()
{
    utsname name{};
    return uname(&name) == 0 ? QString::fromUtf8(name.release) : u"unknown"_s;
}

// The load of the last minute, 5 and 15 minutes: "3.12 1.71 0.85".
QString loadAverage()
{
    return procLine(u"/proc/loadavg"_s, {}).section(u' ', 0, 2);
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
        m_out << "# Performance\n\n"
              << "The figures of the benchmark in `bench/`, as `scripts/bench` last printed them; none is typed "
              << "in by hand. It runs the program's own code and windows, offscreen, over histories of "
              << sizesText() << " snapshots, the largest that History.ini holds, and takes each figure "
              << "beside its floor, the least that the machine needs for the same work, or for ReadFromFile "
              << "also what the plainest code needs, in turn with it run "
              << "after run in the same process: a machine that slows down meanwhile slows both, so the ratio "
              << "holds on a faster or a slower machine, though not on one whose speed changes during a run. "
              << "The memory figure is the peak resident memory of a process of the "
              << "program's own (`bench/program_probe.cpp`) that takes a user's session through it, less that "
              << "of the same session with " << kSmallestSessionSize << " snapshots.\n\n"
              << "Measured " << QDate::currentDate().toString(Qt::ISODate) << " on " << coresInUse() << " of "
              << sysconf(_SC_NPROCESSORS_ONLN) << " cores (" << processorName() << "), "
              << memoryText() << " of memory, Linux " << kernelRelease() << ", "
              << BREVIKON_BENCH_BUILD << " build by " << BREVIKON_BENCH_COMPILER << ", Qt " << qVersion()
              << ", offscreen; load average " << loadAverage()
              << " at the start. Each figure is the median, fastest and slowest of " << kWindows.recorded
              << " runs (" << kReads.recorded << " for ReadFromFile and the page's writes) after " << kWindows.warmUp
              << " unrecorded ones, taken in turn with its floor; × floor is its median over the floor's.\n\n"
              << "Floors: *" << kReadFloor << "*: History.ini's bytes read into memory that the runs before "
              << "have used, and its lines counted; *" << kParserFloor << "*: History.ini read whole and cut "
              << "into snapshots of 19 lines at their CR, the twelve page counts converted and the seven "
              << "texts kept as slices of the bytes, in the plainest code that keeps to the layout, with Qt's "
              << "own calls for the line ends and the numbers (`bench/plain_reader.cpp`); *" << kSaveFloor << "*: the same bytes written to a new "
              << "file, fdatasync, renamed over the old one, the folder synced, as every save of the program "
              << "ends; *" << kDialogFloor << "*: ReadFromFile, and a bare dialog of the main window's size in "
              << "the design, 463 × 325, with three combo boxes filled with the same dates, shown, painted and "
              << "the first popped up; *" << kWindowFloor << "*: a process of its "
              << "own that shows the texts of the analysed main window as bare labels at their places and in "
              << "their fonts, in a window of its size, to its first paint.\n\n"
              << "The targets are guard rails, not goals: plain code meets them with room to spare, so a "
              << "figure that misses one is a slowdown that a user would feel, not a trick left out.\n\n";
    }

    void startUp(const Measured &measured)
    {
        m_out << "| Start to the first painted main window, " << kStartUpSize
              << " snapshots analysed | Median | Min | Max | Floor | Floor's median | × floor |\n"
              << "|:---|---:|---:|---:|:---|---:|---:|\n| whole process, " << kWindows.recorded << " starts | "
              << milliseconds(measured.figure.median) << " | " << milliseconds(measured.figure.min) << " | "
              << milliseconds(measured.figure.max) << " | " << kWindowFloor << " | " << milliseconds(measured.floor.median)
              << " | " << ratio(measured.figure.median, measured.floor.median) << " |\n\n";
        m_startUp = measured;
    }

    void figuresHeading()
    {
        m_out << "| Snapshots | Measured | Median | Min | Max | Floor | Floor's median | × floor |\n"
              << "|---:|:---|---:|---:|---:|:---|---:|---:|\n";
    }

    void figure(int size, const QString &what, const Measured &measured, const QString &floorName)
    {
        const Timing &timing = measured.figure;
        m_out << "| " << kEnglish.toString(size) << " | " << what << " | " << milliseconds(timing.median) << " | "
              << milliseconds(timing.min) << " | " << milliseconds(timing.max) << " | " << floorName << " | "
              << milliseconds(measured.floor.median) << " | " << ratio(timing.median, measured.floor.median)
              << " |\n";
        m_out.flush();
    }

    void largest(const Figures &figures, double fileMegabytes, const std::vector<double> &peaks,
                 const std::vector<double> &smallestPeaks)
    {
        m_largest = figures;
        m_fileMegabytes = fileMegabytes;
        m_peaks = peaks;
        m_historyCost = median(peaks) - median(smallestPeaks);
        m_out << "\nPeak resident memory of a process of the program's own that analyses the largest history "
              << "with its window, opens PeriodList1, adds a snapshot, deletes one and makes the page, in "
              << peaks.size() << " runs: " << peakList(peaks) << "; the same session with "
              << kSmallestSessionSize << " snapshots: " << peakList(smallestPeaks)
              << ". The memory that the largest history costs is the difference of their medians, "
              << megabytes(m_historyCost) << ", for a file of " << megabytes(fileMegabytes) << ". The benchmark's "
              << "own process after the largest history, with its generated histories and the windows it made "
              << "and closed: " << megabytes(peakResidentMegabytes()) << ".\n\n";
    }

    void targets()
    {
        m_out << "| Target at " << kEnglish.toString(kSizes.back())
              << " snapshots (medians) | Target | Measured | Met |\n|:---|---:|---:|:---|\n";
        const Figures &f = m_largest;
        floorTarget(u"analysis in the window, painted, first popup"_s, f.analysis, 2, kDialogFloor);
        floorTarget(u"ReadFromFile"_s, f.read.besideParser, 2, kParserFloor);
        floorTarget(u"WriteToFile with its analysis"_s, f.write, 3, kSaveFloor);
        floorTarget(u"deletion with its analysis"_s, f.deletion, 3, kSaveFloor);
        floorTarget(u"WriteBooksPage"_s, f.page, 1.5, kSaveFloor);
        floorTarget(u"start to the first painted main window ("_s + QString::number(kStartUpSize) + u" snapshots)"_s,
                    m_startUp, 1.5, kWindowFloor);
        target(u"memory that the largest history costs"_s, u"≤ 2 × the file"_s,
               QString::number(m_historyCost / m_fileMegabytes, 'f', 2) + u" × the file"_s,
               m_historyCost <= 2 * m_fileMegabytes);
        // The peaks of runs differ by what the system's libraries take at one start and another,
        // a few hundred KiB; a history's bytes held once more or less would be 3 MiB.
        const auto [lowest, highest] = std::minmax_element(m_peaks.begin(), m_peaks.end());
        target(u"the peak the same in every run"_s, u"within 0.5 MiB"_s,
               QString::number(*highest - *lowest, 'f', 2) + u" MiB apart"_s, *highest - *lowest <= 0.5);
    }

    // Each action at the largest history, and the start, beside one frame of a 60 Hz screen.
    void frames()
    {
        m_out << "\nAs information, each action beside one frame of a 60 Hz screen, "
              << milliseconds(kFrameMilliseconds) << ": what ends within it looks done at once.\n\n"
              << "| Action (medians) | Snapshots | Median | Slowest | 60 Hz frames |\n|:---|---:|---:|---:|---:|\n";
        const Figures &f = m_largest;
        const QString largest = kEnglish.toString(kSizes.back());
        frame(u"analysis in the window, painted, first popup"_s, largest, f.analysis.figure);
        frame(u"ReadFromFile"_s, largest, f.read.besideParser.figure);
        frame(u"WriteToFile with its analysis"_s, largest, f.write.figure);
        frame(u"deletion with its analysis"_s, largest, f.deletion.figure);
        frame(u"WriteBooksPage"_s, largest, f.page.figure);
        frame(u"start to the first painted main window"_s, kEnglish.toString(kStartUpSize), m_startUp.figure);
        m_out << "\nLoad average " << loadAverage() << " at the end.\n";
    }

private:
    static QString peakList(const std::vector<double> &peaks)
    {
        QStringList texts;
        for (const double peak : peaks)
            texts.append(QString::number(peak, 'f', 1));
        return texts.join(u", "_s) + u" MiB"_s;
    }

    void floorTarget(const QString &what, const Measured &measured, double limit, const QString &floorName)
    {
        target(what, u"≤ "_s + QString::number(limit) + u" × "_s + floorName,
               ratio(measured.figure.median, measured.floor.median) + u" × "_s + floorName,
               measured.figure.median <= limit * measured.floor.median);
    }

    void target(const QString &what, const QString &limit, const QString &measured, bool met)
    {
        m_out << "| " << what << " | " << limit << " | " << measured << " | " << (met ? "yes" : "**no**") << " |\n";
    }

    void frame(const QString &what, const QString &size, const Timing &timing)
    {
        m_out << "| " << what << " | " << size << " | " << milliseconds(timing.median) << " | "
              << milliseconds(timing.max) << " | " << QString::number(timing.median / kFrameMilliseconds, 'f', 2)
              << " |\n";
    }

    QTextStream &m_out;
    Figures m_largest;
    Measured m_startUp;
    double m_fileMegabytes = 0;
    double m_historyCost = 0;
    std::vector<double> m_peaks;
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
        std::vector<double> smallestPeaks;
        {
            const HistoryCases cases(kSmallestSessionSize, kReads, kWindows);
            smallestPeaks = cases.sessionPeaksMegabytes(probe, kSessionRuns);
        }
        report.figuresHeading();
        Figures largest;
        std::vector<double> peaks;
        double fileMegabytes = 0;
        for (const int size : kSizes) {
            HistoryCases cases(size, kReads, kWindows);
            Figures figures;
            figures.read = cases.reads();
            report.figure(size, u"ReadFromFile"_s, figures.read.besideRead, kReadFloor);
            report.figure(size, u"ReadFromFile"_s, figures.read.besideParser, kParserFloor);
            figures.analysis = cases.analysis();
            report.figure(size, u"analysis in the window: shown, painted, first popup of PeriodList1"_s,
                          figures.analysis, kDialogFloor);
            figures.write = cases.writeToFile();
            report.figure(size, u"WriteToFile of a new snapshot with its analysis, painted"_s, figures.write,
                          kSaveFloor);
            figures.deletion = cases.deletion();
            report.figure(size, u"deletion of an intermediate snapshot with its analysis, painted"_s,
                          figures.deletion, kSaveFloor);
            figures.page = cases.booksPage();
            report.figure(size, u"WriteBooksPage, first snapshot to last"_s, figures.page, kSaveFloor);
            largest = figures;
            if (size == kSizes.back()) {
                peaks = cases.sessionPeaksMegabytes(probe, kSessionRuns);
                fileMegabytes = double(cases.historySize()) / (1024.0 * 1024.0);
            }
        }
        report.largest(largest, fileMegabytes, peaks, smallestPeaks);
        report.targets();
        report.frames();
    } catch (const std::exception &error) {
        out.flush();
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
