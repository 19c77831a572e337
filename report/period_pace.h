// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "history/history_store.h"

#include <QString>

#include <array>

// The pace of a period as the period statistics window shows it under the pages read: the days
// and the pages a day, then the pages that remain and the day this pace leads to; or a single
// line saying why there is no pace. Each book's own finish day goes to its frame's tooltip.
struct PeriodPace
{
    QString rate;       // "За 22 дня — 21 стр. в день", or why no pace is shown
    QString remaining;  // "До конца книжек 2365 стр.: при этом темпе около 113 дней, до 02.09.2003"
    std::array<QString, kBookCount> bookTips;  // empty when no pace is shown
};

// The pace from snapshot `start` to snapshot `end`, read under the store's locale and clock.
// The period lasts the calendar days from the start's date to the end's (19.04 to 11.05 is 22
// days, whatever the hours); the days a remainder takes are rounded up, and the day they lead
// to is counted from the end's date. `books` says which book each slot holds at the two snapshots:
// the pages a day count those of the books replaced in the period too (SpanPages).
PeriodPace periodPace(const HistoryStore &store, qint16 start, qint16 end, const BookTimeline &books = BookTimeline::design());

// "1 день", "2 дня", "5 дней", "21 день": the Russian form of the word for `days`.
QString daysText(qint64 days);
