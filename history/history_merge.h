// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"
#include "history/snapshot.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class DateReader;

// The union of a history and the versions of it that a sync engine kept as conflict copies, so
// that no snapshot recorded on any of the user's computers is lost.
namespace HistoryMerge {

// A conflict copy's name and bytes, as read from the folder.
struct CopyFile
{
    QString name;
    QByteArray bytes;
};

// What a copy that loaded brought into the history, snapshot by snapshot, for the user to be told.
struct CopyMerged
{
    // The date texts of the snapshots that it alone held, now in the history.
    QStringList brought;
    // The date texts of the history's snapshots that it lacked before the last one it shares with
    // the history: snapshots deleted on the other computer, kept here. (A new snapshot goes last,
    // so one that the other computer never had is not among them, unless a merge put it there.)
    QStringList kept;
};

// What the merge did with one copy: what it brought, or why it does not load, in the history's
// own words; it is then left out, and left as it is.
struct CopyOutcome
{
    QString name;
    Result<CopyMerged> merged;
};

struct Merged
{
    SnapshotList history;
    std::vector<CopyOutcome> copies;
    // Whether a copy brought a snapshot, so that the history differs from the one given.
    bool changed = false;
};

// Every snapshot of `history` and of each copy that loads, each once: two snapshots are the same
// when their 19 lines are, byte for byte, in the form the program writes them. They stand in the
// order of their dates as `dates` reads them; a snapshot whose date does not read stays right
// after the snapshot before it in its own file, and the history's come first on equal times, then
// the copies' in their order. The history's own snapshots keep their order. Copies are loaded in
// `locale`'s notation, as History.ini is.
Merged merge(const SnapshotList &history, const std::vector<CopyFile> &copies, const QLocale &locale,
             const DateReader &dates);

// Whether `history` holds every snapshot of `copy`, each told apart from another as merge() does.
bool holdsEvery(const SnapshotList &history, const SnapshotList &copy);

} // namespace HistoryMerge
