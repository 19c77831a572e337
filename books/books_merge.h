// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/clock.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The union of Books.ini and the versions of it that a sync engine kept as conflict copies.
struct BooksMerge
{
    // What became of one copy.
    struct Copy
    {
        QString name;
        // Why it was not merged; it is then left as it is.
        std::optional<QString> problem;
        // Its lines that Books.ini did not hold, now after Books.ini's own.
        QStringList added;
    };
    // Every conflict copy found, in the order of their names.
    std::vector<Copy> copies;
    // Why nothing was merged, every copy left as it is: Books.ini cannot be read or written.
    std::optional<QString> failure;
};

// Merges each conflict copy of Books.ini in the current folder into it as the union of their
// lines, when that union still reads as a book list (dates read under `locale`); the file is then
// replaced as a new book's line replaces it, and only after that are the merged copies removed.
// A copy whose union does not read is left as it is. Without copies nothing is touched.
BooksMerge mergeBooksCopies(const QLocale &locale, const Clock &clock);

// What the user is told of the merge, or the empty text when there were no copies.
QString booksMergeText(const BooksMerge &merge);
