// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "history/clock.h"
#include "history/history_store.h"
#include "history/snapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// What the reading-status page is made from: the history, the chosen period, the whole titles of
// the period window's BookName(i) labels and the captions of its Rating(i) labels, the clock, and
// which book each slot holds.
struct BooksPageInput
{
    const HistoryStore &store;                        // figures, dates and stored ratings
    qint16 per1_index = 0;                            // the start snapshot
    qint16 per2_index = 0;                            // the end snapshot is per2_index + 1
    std::array<QString, kBookCount> titles;           // BookName(0) to BookName(5)
    std::array<QString, kBookCount> shownRatings;     // Rating(0) to Rating(5)
    Clock clock = currentMoment;                      // read at the start and after the version line
    const BookTimeline &books = BookTimeline::design();  // which book each slot holds
};

// The page's file in the current folder, and the message for an invalid rating.
inline const QString kBooksPageFileName = QStringLiteral("books.html");
inline const QString kInvalidRatingMessage = QStringLiteral("Неправильное значение рейтинга");

// The 93 lines of the page in Windows-1251, each ending with CR LF, or why there is no page: a
// stored rating of the end snapshot that the page cannot colour, or a period or figures outside
// what the page can show. A failure's text is the message to show the user.
Result<QByteArray> buildBooksPage(const BooksPageInput &input);

// Builds the page and replaces the file at `path` by it as a whole; what the user is told besides
// of a page written (a folder that may not have reached the disk). When no page can be made, or
// the write fails, the file stays as it was (or missing).
Result<QStringList> saveBooksPage(const BooksPageInput &input, const QString &path = kBooksPageFileName);
