// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/history_summary.h"

#include "history/text_forms.h"

#include <numeric>

using namespace Qt::StringLiterals;

// Turns a store and its book timeline into the texts of the summary. One span, from the first
// snapshot to the last, gives both the pages read and the pages remaining, so the two figures
// agree on which books were replaced.
qint64 sumOverBooks(const BookPages &pages)
{
    return std::accumulate(pages.begin(), pages.end(), qint64(0));
}

int bookPagesReadOver(const SpanPages &span, int slot)
{
    return span.end.pagesRead[slot] - span.start.pagesRead[slot];
}

qint64 pagesReadOver(const SpanPages &span)
{
    // The loop sees only the end's books, so the pages of the replaced ones are put in first.
    qint64 read = span.replacedTotal();
    for (int slot = 0; slot < kBookCount; ++slot)
        read += bookPagesReadOver(span, slot);
    return read;
}

HistorySummary summarize(const HistoryStore &store, const BookTimeline &books)
{
    HistorySummary summary;
    summary.records = TextForms::integerText(store.quantity());
    // Without snapshots there is no index 0 to take a date from: only the count is filled.
    if (store.quantity() == 0)
        return summary;
    summary.period = u"С "_s + store.dateText(0) + u" по "_s + store.dateText(store.last_index());

    const SpanPages span = books.span(store, 0, store.last_index());
    const qint64 pagesRead = pagesReadOver(span);
    summary.pagesRead = TextForms::integerText(pagesRead);
    // The pages of the books replaced on the way are read, not remaining.
    summary.remaining = TextForms::integerText(sumOverBooks(span.end.pagesTotal) - (pagesRead - span.replacedTotal()));
    return summary;
}
