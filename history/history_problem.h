// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/history_file.h"
#include "history/history_guard.h"

#include <QString>

#include <optional>

class HistoryStore;

// Why History.ini cannot be used, in the words of the user's messages: the main window's
// analysis and the export both tell it.
struct HistoryProblem
{
    QString reason;  // one or two sentences, ending with a full stop
    // A file stands there and is kept as it is; a write sets it aside first. Not so for a missing
    // or empty file, nor for anything that is not a file, which is never replaced.
    bool fileKept = false;
};

// The problem of a load that failed with `error` (None when the file loaded but its figures leave
// the 16-bit range), `line` the load's line; `snapshots` tells an empty file from such a history,
// `readError` (the system's reason why the file could not be read) a missing file from one that
// cannot be read.
HistoryProblem loadProblem(HistoryFile::LoadError error, qsizetype line, qint16 snapshots, const QString &readError);

// The problem of something that is not a file in History.ini's place, of the kind `found`.
HistoryProblem notAFileProblem(EntryKind found);

// The problem of the store's last load, or nothing when it gave a history whose figures can be
// shown: what the analysis checks after its load.
std::optional<HistoryProblem> problemOfLoad(const HistoryStore &store, HistoryFile::LoadError error);
