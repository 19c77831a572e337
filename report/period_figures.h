// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "history/history_store.h"

#include <QString>

#include <array>

// The figures of one book over a period, as the period statistics window shows them.
struct BookPeriodFigures
{
    QString title;       // the book the slot holds at the end snapshot
    QString pagesRead;   // pages read in the period
    QString pagesTotal;  // total pages in the end snapshot
    QString rating;      // rating in the end snapshot, as stored
    QString percent;     // "+" and the share of the book read in the period: "+13,4%"
};

// The figures of a period from snapshot `start` to snapshot `end`.
struct PeriodFigures
{
    QString periodRead;  // pages read in the period over all six books
    std::array<BookPeriodFigures, kBookCount> books;
};

// Either snapshot may come first. `books` says which book each slot holds at the two snapshots
// (SpanPages). There are no figures for a snapshot no longer in the history, or a book of 0 total
// pages in the end snapshot; the failure's text is the user's message: "Статистику за период
// показать нельзя: в книжке 2 всего 0 страниц."
Result<PeriodFigures> periodFigures(const HistoryStore &store, qint16 start, qint16 end,
                                    const BookTimeline &books = BookTimeline::design());
