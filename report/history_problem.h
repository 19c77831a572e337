// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/history_file.h"

#include <QString>

#include <optional>

class HistoryStore;

// Why History.ini cannot be used, in the words of the user's messages: the main window's
// analysis and the export both tell it.
struct HistoryProblem
{
    QString reason;  // one or two sentences, ending with a full stop
    // A file stands there and is kept as it is; a write sets it aside first. Not so for a missing,
    // empty or unreadable file, nor for anything that is not a file, which is never replaced.
    bool fileKept = false;
};

// The problem of a load that failed.
HistoryProblem loadProblem(const Failure<HistoryFile::LoadFailure> &failure);
// The problem of a history that loaded but whose figures cannot be shown: one without snapshots,
// or one whose first or last page sums leave the 16-bit range.
HistoryProblem figuresProblem(qint16 snapshots);

// The problem of the store's last load, `loaded`, or nothing when it gave a history whose figures
// can be shown: what the analysis checks after its load.
std::optional<HistoryProblem> problemOfLoad(const HistoryStore &store, const HistoryFile::LoadResult &loaded);
