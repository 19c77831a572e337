// SPDX-License-Identifier: GPL-3.0-or-later
#include "books/book_timeline.h"

#include "history/date_text.h"
#include "history/history_store.h"

#include <algorithm>
#include <numeric>

qint64 SpanPages::replacedTotal() const
{
    // The qint64 start value sets the type of the sum; a plain 0 would add up in int.
    return std::accumulate(replacedRead.begin(), replacedRead.end(), qint64(0));
}

const BookTimeline &BookTimeline::design()
{
    static const BookTimeline timeline;
    return timeline;
}

BookTimeline::BookTimeline(BookShelf shelf, const HistoryStore &store) : m_shelf(std::move(shelf))
{
    // With m_changes left empty, bookAt() gives 0, the first book, for every snapshot.
    if (!m_shelf.hasChanges())
        return;
    const DateReader reader(store.locale(), store.clock());
    std::array<int, kBookCount> held{};
    // Kept from one snapshot to the next, so that one whose date does not read goes by the last
    // date that did.
    std::optional<qint64> moment;
    for (qint16 x = 0; x < store.quantity(); ++x) {
        if (const std::optional<qint64> read = reader.secondsOfFileText(store.dateBytes(x)))
            moment = read;
        // Before the first date that reads, the slots hold their first books.
        if (!moment)
            continue;
        for (int slot = 0; slot < kBookCount; ++slot) {
            const int book = m_shelf.bookAt(slot, *moment);
            if (book == held[slot])
                continue;
            // Only a difference from the book held so far is stored, so a slot's changes are in
            // ascending snapshot order, as the binary search in bookAt() needs.
            m_changes[slot].push_back({x, book});
            held[slot] = book;
        }
    }
}

int BookTimeline::bookAt(int slot, qint16 x) const
{
    const std::vector<Change> &changes = m_changes[slot];
    // Finds the first change after `x`; the one before it holds. With changes at 5 and 9, snapshot
    // 4 gives book 0, 7 gives the change at 5, and 9 its own.
    const auto after = std::upper_bound(changes.begin(), changes.end(), x,
                                        [](qint16 snapshot, const Change &change) { return snapshot < change.snapshot; });
    return after == changes.begin() ? 0 : std::prev(after)->book;
}

SpanPages BookTimeline::span(const HistoryStore &store, qint16 start, qint16 end) const
{
    SpanPages pages{store.snapshot(start), store.snapshot(end), {}};
    for (int slot = 0; slot < kBookCount; ++slot) {
        // The books replaced at the changes after the start, up to the end: the first of them is
        // the start's book.
        qint64 baseline = pages.start.pagesRead[slot];
        for (const Change &change : m_changes[slot]) {
            if (change.snapshot <= start || change.snapshot > end)
                continue;
            // The snapshot before a change is the last of the replaced book. For a span from 3 to
            // 12 with changes at 5 and 9, and 100 pages read at 3, 300 at 4 and 250 at 8, this
            // adds 200 and then 250.
            pages.replacedRead[slot] += store.pagesRead(qint16(change.snapshot - 1))[slot] - baseline;
            baseline = 0;
        }
        if (bookAt(slot, start) != bookAt(slot, end)) {
            // A start at 100 of 300 pages and an end at 40 of 250 give a start of 0 of 250.
            pages.start.pagesRead[slot] = 0;
            pages.start.pagesTotal[slot] = pages.end.pagesTotal[slot];
        }
    }
    return pages;
}
