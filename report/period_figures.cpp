// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/period_figures.h"

#include "history/text_forms.h"
#include "report/history_summary.h"

using namespace Qt::StringLiterals;

namespace {

// Works out the texts of a period, book by book and in total, or gives one refusal. Both indexes
// are checked before the span is taken from them, and a single book of 0 total pages refuses the
// whole period, as its share would divide by zero.
Failure<> noFigures(const QString &reason)
{
    return plainFailure(u"Статистику за период показать нельзя: "_s + reason);
}

} // namespace

Result<PeriodFigures> periodFigures(const HistoryStore &store, qint16 start, qint16 end,
                                                   const BookTimeline &books)
{
    if (start < 0 || start >= store.quantity() || end < 0 || end >= store.quantity())
        return noFigures(u"выбранной записи больше нет в истории. Проанализируйте историю заново."_s);
    const SpanPages span = books.span(store, start, end);
    const Snapshot &last = span.end;

    PeriodFigures figures;
    figures.periodRead = TextForms::integerText(pagesReadOver(span));
    for (qint16 book = 0; book < kBookCount; ++book) {
        const int bookRead = bookPagesReadOver(span, book);
        const qint16 total = last.pagesTotal[book];
        if (total == 0)
            return noFigures(u"в книжке %1 всего 0 страниц."_s.arg(book + 1));
        // Taken in doubles to keep the fraction: 73 pages of 261 are 27.97 percent before rounding
        // to one decimal.
        const double percent = double(bookRead) / double(total) * 100.0;

        BookPeriodFigures &shown = figures.books[book];
        // Asked at `end`, like the total and the rating, so that all describe the same book.
        shown.title = books.shelfBookAt(book, end).title;
        shown.pagesRead = TextForms::integerText(bookRead);
        shown.pagesTotal = TextForms::integerText(total);
        shown.rating = store.rating(end, book);
        shown.percent = u'+' + TextForms::roundedText(percent, 1, store.locale()) + u'%';
    }
    return figures;
}
