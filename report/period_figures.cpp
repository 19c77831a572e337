// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/period_figures.h"

#include "history/text_forms.h"
#include "report/history_summary.h"

using namespace Qt::StringLiterals;

namespace {

Failure<PeriodFailure> noFigures(PeriodFailure kind, const QString &reason)
{
    return {kind, u"Статистику за период показать нельзя: "_s + reason};
}

} // namespace

Result<PeriodFigures, PeriodFailure> periodFigures(const HistoryStore &store, qint16 start, qint16 end,
                                                   const BookTimeline &books)
{
    if (start < 0 || start >= store.quantity() || end < 0 || end >= store.quantity()) {
        return noFigures(PeriodFailure::SnapshotGone,
                         u"выбранной записи больше нет в истории. Проанализируйте историю заново."_s);
    }
    const SpanPages span = books.span(store, start, end);
    const Snapshot &first = span.start;
    const Snapshot &last = span.end;

    const auto readAtStart = sumOverBooks(first.pagesRead);
    const auto readAtEnd = sumOverBooks(last.pagesRead);
    const auto readOfEndBooks = readAtStart && readAtEnd ? TextForms::subtract16(*readAtEnd, *readAtStart)
                                                         : std::nullopt;
    const auto periodRead = readOfEndBooks ? TextForms::add16(*readOfEndBooks, span.replacedTotal()) : std::nullopt;
    if (!periodRead)
        return noFigures(PeriodFailure::OutOfRange, u"сумма страниц выходит за пределы от -32768 до 32767."_s);

    PeriodFigures figures;
    figures.periodRead = TextForms::integerText(*periodRead);
    for (qint16 book = 0; book < kBookCount; ++book) {
        const auto bookRead = TextForms::subtract16(last.pagesRead[book], first.pagesRead[book]);
        if (!bookRead)
            return noFigures(PeriodFailure::OutOfRange, u"в книжке %1 разность страниц выходит за пределы от -32768 до 32767."_s.arg(book + 1));
        const qint16 total = last.pagesTotal[book];
        if (total == 0)
            return noFigures(PeriodFailure::NoPages, u"в книжке %1 всего 0 страниц."_s.arg(book + 1));
        const double percent = double(*bookRead) / double(total) * 100.0;

        BookPeriodFigures &shown = figures.books[book];
        shown.title = books.shelfBookAt(book, end).title;
        shown.pagesRead = TextForms::integerText(*bookRead);
        shown.pagesTotal = TextForms::integerText(total);
        shown.rating = store.GetDataFromArray(u"Rating", end, book).value();
        shown.percent = u'+' + TextForms::roundedText(percent, 1, store.locale()) + u'%';
    }
    return figures;
}
