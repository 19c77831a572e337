// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_shelf.h"
#include "history/snapshot.h"

#include <array>
#include <vector>

class HistoryStore;

// The page counts of a span of the history as its figures take them. A slot whose book at the
// end is not its book at the start counts from 0 pages of the end book's total: the end book
// was begun inside the span. The books replaced inside the span add the pages read of them.
struct SpanPages
{
    Snapshot start;
    Snapshot end;
    // For each slot, the pages read inside the span of the books it held before its end book:
    // each one's pages at its last snapshot less those at the span's start, or less 0 for one
    // that also began inside the span.
    std::array<qint64, kBookCount> replacedRead{};

    qint64 replacedTotal() const;
};

// Which book each slot holds at each snapshot of a history: the last book of the shelf that
// begins at or before the snapshot's date-time. A snapshot whose date does not read as a date
// holds the books of the one before it; a first one, the slots' first books.
class BookTimeline
{
public:
    // The design's books throughout.
    BookTimeline() = default;
    // The shelf's first books throughout, for no history.
    explicit BookTimeline(BookShelf shelf) : m_shelf(std::move(shelf)) {}
    // One timeline of the design's books, for whatever has no Books.ini to go by.
    static const BookTimeline &design();
    // The snapshots' dates are read, under the store's locale, only when a slot changes its book
    // at some date.
    BookTimeline(BookShelf shelf, const HistoryStore &store);

    const BookShelf &shelf() const { return m_shelf; }
    // The index in the shelf of the book that `slot` holds at snapshot `x`.
    int bookAt(int slot, qint16 x) const;
    const ShelfBook &shelfBookAt(int slot, qint16 x) const { return m_shelf.book(slot, bookAt(slot, x)); }

    // Snapshots `start` and `end` of `store`, which must hold both, as the span's figures take them.
    SpanPages span(const HistoryStore &store, qint16 start, qint16 end) const;

private:
    // A snapshot from which a slot holds another book than at the one before.
    struct Change
    {
        qint16 snapshot;
        int book;
    };

    BookShelf m_shelf;
    // Each slot's changes in snapshot order; a slot without any holds its first book throughout.
    std::array<std::vector<Change>, kBookCount> m_changes;
};
