// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "history/history_store.h"

#include <QString>

// The figures of the whole history that the main window shows after an analysis, each in full:
// the sums are taken in integers wide enough for any history.
struct HistorySummary
{
    QString records;    // number of snapshots
    QString period;     // "С <first date-time> по <last date-time>"; empty for an empty history
    QString pagesRead;  // pages read from the first snapshot to the last; empty for an empty history
    QString remaining;  // total pages of the last snapshot less the pages read of its books
};

// `books` says which book each slot holds at the first and the last snapshot: a book begun since
// the first counts from 0 pages, and the pages of the books it replaced count as read. The pages
// remaining are those of the books the last snapshot holds.
HistorySummary summarize(const HistoryStore &store, const BookTimeline &books = BookTimeline::design());

// The sum of one kind of page count over the six books.
qint64 sumOverBooks(const BookPages &pages);
// The pages read over a span, every figure's one rule: those of the end's books since the start,
// and those of the books replaced on the way (SpanPages).
qint64 pagesReadOver(const SpanPages &span);
// The pages read over a span of the end's book in `slot`: from 0 when it was begun in the span.
int bookPagesReadOver(const SpanPages &span, int slot);
