// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"
#include "history/snapshot.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

// The layout of History.ini: 19 lines a snapshot (six pages read, six totals, six ratings,
// the date-time), each ending with CR LF, nothing before, between or after the snapshots.
namespace HistoryFile {

inline constexpr int kMaxSnapshots = 32767;

// Why a load of History.ini failed.
enum class LoadFailure {
    Missing,           // there is no file
    Unreadable,        // the file cannot be opened or read; the text gives the system's reason
    NotAFile,          // a folder, a pipe, a device stands in the file's place; it is never opened
    Truncated,         // the file ends inside a snapshot
    BadPages,          // a pages line is not a 16-bit number
    TooManySnapshots,  // more than kMaxSnapshots
    BlankLineAtEnd,    // an empty line where the next snapshot would begin, at the end of the file
    BareLineFeeds,     // a page count and a line feed at a pages line: the lines end with LF alone
};

// A load's outcome: the store holds the file's snapshots, or the failure tells the user why not.
using LoadResult = Result<void, LoadFailure>;

// Reads the snapshots from the file's bytes; pages lines are read in the locale's notation. A
// failure's text tells the user where the file is wrong and how, by its line counted from 1: the
// pages line that is no number, the line that is missing at the end of a cut-off file, the first
// line of the 32768th snapshot ("строка 9 — не число от -32768 до 32767").
Result<SnapshotList, LoadFailure> parse(const QByteArray &bytes, const QLocale &locale);

} // namespace HistoryFile
