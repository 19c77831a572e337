// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "history/history_store.h"

#include <QString>

#include <optional>

// The figures of the whole history that the main window shows after an analysis. A figure that
// the history cannot give is missing: the period of an empty history, the pages of a history
// whose sums leave the 16-bit range.
struct HistorySummary
{
    QString records;                   // number of snapshots
    std::optional<QString> period;     // "С <first date-time> по <last date-time>"
    std::optional<QString> pagesRead;  // pages read from the first snapshot to the last
    std::optional<QString> remaining;  // total pages of the last snapshot less the pages read

    bool complete() const { return period && pagesRead && remaining; }
};

// `books` says which book each slot holds at the first and the last snapshot: a book begun since
// the first counts from 0 pages, and the pages of the books it replaced count as read. The pages
// remaining are those of the books the last snapshot holds.
HistorySummary summarize(const HistoryStore &store, const BookTimeline &books = BookTimeline::design());

// The sum of one kind of page count over the six books, or nothing on a 16-bit overflow.
std::optional<qint16> sumOverBooks(const std::array<qint16, kBookCount> &pages);
