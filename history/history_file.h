// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/snapshot.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

// The layout of History.ini: 19 lines a snapshot (six pages read, six totals, six ratings,
// the date-time), each ending with CR LF, nothing before, between or after the snapshots.
namespace HistoryFile {

inline constexpr int kMaxSnapshots = 32767;
inline constexpr int kLinesPerSnapshot = 19;

enum class LoadError {
    None,
    CannotOpen,        // the file is missing or cannot be read
    NotAFile,          // a folder, a pipe, a device stands in the file's place; it is never opened
    Truncated,         // the file ends inside a snapshot
    BadPages,          // a pages line is not a 16-bit number
    TooManySnapshots,  // more than kMaxSnapshots
    BlankLineAtEnd,    // an empty line where the next snapshot would begin, at the end of the file
    BareLineFeeds,     // a page count and a line feed at a pages line: the lines end with LF alone
};

struct ParseResult
{
    SnapshotList snapshots;
    LoadError error = LoadError::None;
    // Where the load stopped, counted from 1: the pages line that is no number, the line that
    // is missing at the end of a cut-off file, the first line of the 32768th snapshot.
    qsizetype errorLine = 0;
    // The list holds the file's bytes as they were read, shared with them; otherwise a rewrite in
    // the program's form, of a file whose lines were not all as the program writes them.
    bool bytesAsRead = true;
};

// Reads the snapshots from the file's bytes; pages lines are read in the locale's notation.
ParseResult parse(const QByteArray &bytes, const QLocale &locale);

// What is wrong with a file whose parse failed with `error` at `line`, in words for the user's
// messages: "строка 3 — не число от -32768 до 32767".
QString problemText(LoadError error, qsizetype line);

} // namespace HistoryFile
