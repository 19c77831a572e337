// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measure.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class HistoryForm;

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

    // ReadFromFile, and the floor of reading History.ini's bytes and counting its lines, which no
    // load can beat; taken in turn, so that the one is a measure of the other.
    struct Reads
    {
        Timing floor;
        Timing readFromFile;
    };
    Reads reads() const;
    // "Проанализировать" in a new main window, the window shown and painted, and the first
    // opening of PeriodList1 painted.
    Timing analysis() const;
    // A new snapshot written after count - 1 loaded ones, and the analysis it ends with, painted.
    Timing writeToFile();
    // "Удалить" on an intermediate snapshot, and the analysis it ends with, painted.
    Timing deletion();
    // books.html for the period from the first snapshot to the last.
    Timing booksPage();
    // A new process of the probe at `probePath` in this folder, from its start to its first
    // painted main window with the history analysed.
    Timing startUp(const QString &probePath) const;
    // The peak resident memory, in MiB, of the probe's process when it takes a user's session
    // through the program: analysis, PeriodList1 opened, a new snapshot, a deletion, the page.
    double sessionPeakMegabytes(const QString &probePath) const;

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
