// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/book_timeline.h"
#include "history/history_store.h"

#include <QString>

#include <array>
#include <optional>

// The figures of one book over a period, as the period statistics window shows them.
struct BookPeriodFigures
{
    QString title;       // the book the slot holds at the end snapshot
    QString pagesRead;   // pages read in the period
    QString pagesTotal;  // total pages in the end snapshot
    QString rating;      // rating in the end snapshot, as stored
    QString percent;     // "+" and the share of the book read in the period: "+13,4%"
};

// The figures of a period from snapshot `start` to snapshot `end`, or why there are none.
struct PeriodFigures
{
    QString periodRead;  // pages read in the period over all six books
    std::array<BookPeriodFigures, kBookCount> books;
};

struct PeriodFiguresResult
{
    std::optional<PeriodFigures> figures;
    QString errorText;
};

// Either snapshot may come first; a sum or difference beyond 16 bits, a book of 0 total pages
// in the end snapshot or a snapshot that is no longer there gives no figures. `books` says which
// book each slot holds at the two snapshots (SpanPages).
PeriodFiguresResult periodFigures(const HistoryStore &store, qint16 start, qint16 end, const BookTimeline &books = BookTimeline::design());
