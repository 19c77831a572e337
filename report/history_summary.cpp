// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/history_summary.h"

#include "history/text_forms.h"

using namespace Qt::StringLiterals;

std::optional<qint16> sumOverBooks(const std::array<qint16, kBookCount> &pages)
{
    qint16 sum = 0;
    for (const qint16 value : pages) {
        const auto next = TextForms::add16(sum, value);
        if (!next)
            return std::nullopt;
        sum = *next;
    }
    return sum;
}

HistorySummary summarize(const HistoryStore &store, const BookTimeline &books)
{
    HistorySummary summary;
    summary.records = TextForms::integerText(store.quantity());
    if (store.quantity() == 0)
        return summary;
    summary.period = u"С "_s + store.GetDataFromArray(u"histtime", 0, 0).value() + u" по "_s
                     + store.GetDataFromArray(u"histtime", store.last_index(), 0).value();

    const SpanPages span = books.span(store, 0, store.last_index());
    const auto readAtFirst = sumOverBooks(span.start.pagesRead);
    const auto readAtLast = sumOverBooks(span.end.pagesRead);
    const auto totalAtLast = sumOverBooks(span.end.pagesTotal);
    if (!readAtFirst || !readAtLast || !totalAtLast)
        return summary;
    const auto readOfLastBooks = TextForms::subtract16(*readAtLast, *readAtFirst);
    const auto pagesRead = readOfLastBooks ? TextForms::add16(*readOfLastBooks, span.replacedTotal()) : std::nullopt;
    if (!pagesRead)
        return summary;
    summary.pagesRead = TextForms::integerText(*pagesRead);
    // The pages of the books replaced on the way are read, not remaining. Unlike the sums, the
    // pages remaining are not held to 16 bits.
    summary.remaining = TextForms::integerText(int(*totalAtLast) - *readOfLastBooks);
    return summary;
}
