// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measure.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class HistoryForm;

// A figure and its floor, taken in turn in the same run, so that the one is a measure of the other.
struct Measured
{
    Timing figure;
    Timing floor;
};

// ReadFromFile beside each of its two floors, taken in turn with both.
struct ReadFigures
{
    Measured besideRead;
    Measured besideParser;
};

// The figures the benchmark takes of a history of `count` snapshots. Each set runs in a temporary
// folder of its own, made the current folder, since the program keeps its files there; the
// windows are the program's own, driven as the user drives them.
class HistoryCases
{
public:
    HistoryCases(int count, const Repetitions &reads, const Repetitions &windows);
    ~HistoryCases();

    HistoryCases(const HistoryCases &) = delete;
    HistoryCases &operator=(const HistoryCases &) = delete;

    // ReadFromFile. Its floors: History.ini's bytes read into memory used before and its lines
    // counted, which no load can beat; and the file read by the minimal parser (PlainReader),
    // which any load that keeps to the layout has to match.
    ReadFigures reads() const;
    // "Проанализировать" in a new main window, the window shown and painted, and the first
    // opening of PeriodList1 painted. Its floor: ReadFromFile, and a bare dialog of the main
    // window's design size with three combo boxes filled with the same dates, shown, painted and
    // the first one popped up.
    Measured analysis() const;
    // A new snapshot written after count - 1 loaded ones, and the analysis it ends with, painted.
    // Its floor, as that of the deletion and the page: the same bytes written to a new file,
    // flushed with fdatasync and renamed into place, and the folder synced.
    Measured writeToFile();
    // "Удалить" on an intermediate snapshot, and the analysis it ends with, painted.
    Measured deletion();
    // books.html for the period from the first snapshot to the last.
    Measured booksPage();
    // A new process of the probe at `probePath` in this folder, from its start to its first
    // painted main window with the history analysed. Its floor: the probe's bare window with the
    // texts of that window as labels in their fonts, from its start to its first paint.
    Measured startUp(const QString &probePath) const;
    // The peak resident memory, in MiB, of the probe's process when it takes a user's session
    // through the program: analysis, PeriodList1 opened, a new snapshot, a deletion, the page;
    // once in each of `runs` processes.
    std::vector<double> sessionPeaksMegabytes(const QString &probePath, int runs) const;
    // The size of History.ini as the benchmark lays it out, in bytes.
    qint64 historySize() const;

private:
    // History.ini becomes the history of `count` snapshots again, or of one less.
    void restoreHistory(bool oneLess = false) const;
    // The shown main window that the write, the deletion and the page share, as the program
    // has one for the whole run.
    HistoryForm &window();

    int m_count;
    Repetitions m_reads;
    Repetitions m_windows;
    QString m_previousFolder;
    QTemporaryDir m_folder;
    std::unique_ptr<HistoryForm> m_window;
};
