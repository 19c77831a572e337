// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/clock.h"
#include "history/result.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// The union of Books.ini and the versions of it that a sync engine kept as conflict copies.
struct BooksMerge
{
    // What became of one copy.
    struct Copy
    {
        QString name;
        // Its lines that Books.ini did not hold, now after Books.ini's own, the copy removed; or
        // why it was not merged or not removed, and it is left as it is.
        Result<QStringList> added;
    };
    // Every conflict copy found, in the order of their names.
    std::vector<Copy> copies;
    // What the write has to tell besides: a folder that may not have reached the disk.
    QStringList notices;
};

// Merges each conflict copy of Books.ini in the current folder into it as the union of their
// lines, when that union still reads as a book list (dates read under `locale`); the file is then
// replaced as a new book's line replaces it, and only after that are the merged copies removed.
// A copy whose union does not read is left as it is. Without copies nothing is touched. When
// Books.ini cannot be read or written nothing is merged and every copy is left as it is: the
// failure's text is the user's message, which names them.
Result<BooksMerge> mergeBooksCopies(const QLocale &locale, const Clock &clock);

// What the user is told of the merge or of its failure, or the empty text when there were no copies.
QString booksMergeText(const Result<BooksMerge> &merge);
