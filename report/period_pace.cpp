// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/period_pace.h"

#include "books/book_list.h"
#include "history/date_text.h"
#include "history/text_forms.h"
#include "report/history_summary.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Turns two snapshots of the reading history into texts about reading pace: pages a day, the pages
// left with a date for finishing them, and a finish date for each book. periodPace first turns
// down periods it cannot measure, through noPace, which puts the reason in the rate line and
// leaves the other texts empty. Only then does it divide, since those checks are what keep the
// days and the pages read above zero.
PeriodPace noPace(const QString &reason)
{
    return {u"Темп не показан: "_s + reason, {}, {}};
}

// The pages a book still has to go in a snapshot; a book read past its total has none.
qint64 pagesLeft(const Snapshot &snapshot, int book)
{
    return std::max(qint64(0), qint64(snapshot.pagesTotal[book]) - snapshot.pagesRead[book]);
}

// The whole days `pages` take at `read` pages, more than none, in `days`, rounded up: in whole
// numbers, so that a remainder the pace reads in an exact number of days is that number of days
// whatever the pace's fraction.
qint64 daysToRead(qint64 pages, qint64 read, qint64 days)
{
    return (pages * days + read - 1) / read;
}

} // namespace

QString daysText(qint64 days)
{
    const qint64 lastTwo = days % 100;
    const qint64 last = days % 10;
    QString word = u"дней"_s;
    // 11 to 14 keep "дней" whatever their last digit, also after hundreds: 112 gives "дней", but
    // 22 gives "дня" and 101 "день".
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            word = u"день"_s;
        else if (last >= 2 && last <= 4)
            word = u"дня"_s;
    }
    return QString::number(days) + u' ' + word;
}

PeriodPace periodPace(const HistoryStore &store, qint16 start, qint16 end, const BookTimeline &books)
{
    if (start < 0 || start >= store.quantity() || end < 0 || end >= store.quantity())
        return noPace(u"выбранной записи больше нет в истории."_s);
    const DateReader reader(store.locale(), store.clock());
    const auto from = reader.read(store.dateText(start));
    const auto to = reader.read(store.dateText(end));
    if (!from || !to)
        return noPace(u"даты записей не читаются как даты."_s);
    const qint64 seconds = from->secsTo(*to);
    if (seconds == 0)
        return noPace(u"у периода нет длины."_s);
    if (seconds < 0)
        return noPace(u"конец периода раньше его начала."_s);
    // Counted as the calendar does, from the start's date to the end's, whatever the hours.
    const qint64 days = from->date().daysTo(to->date());
    if (days == 0)
        return noPace(u"период короче дня."_s);

    const SpanPages span = books.span(store, start, end);
    const Snapshot &last = span.end;
    const qint64 read = pagesReadOver(span);
    qint64 left = 0;
    for (int book = 0; book < kBookCount; ++book)
        left += pagesLeft(last, book);
    if (read <= 0)
        return noPace(u"за период страниц не прибавилось."_s);

    const QLocale &locale = store.locale();
    const double pagesADay = double(read) / double(days);
    const auto dayAfter = [&](qint64 more) { return locale.toString(to->date().addDays(more), QLocale::ShortFormat); };

    PeriodPace pace;
    pace.rate = u"За %1 — %2 стр. в день"_s.arg(daysText(days),
                                                TextForms::roundedText(pagesADay, 1, locale));
    if (left == 0) {
        pace.remaining = u"До конца книжек 0 стр.: всё дочитано"_s;
    } else {
        const qint64 toGo = daysToRead(left, read, days);
        pace.remaining = u"До конца книжек %1 стр.: при этом темпе около %2, до %3"_s.arg(
            TextForms::integerText(left), daysText(toGo), dayAfter(toGo));
    }
    for (int book = 0; book < kBookCount; ++book) {
        const qint64 bookLeft = pagesLeft(last, book);
        const int bookRead = bookPagesReadOver(span, book);
        QString finish;
        if (bookLeft == 0)
            finish = u"уже дочитана"_s;
        else if (bookRead <= 0)
            finish = u"при этом темпе не дочитать"_s;
        else
            finish = u"при этом темпе дочитана около "_s + dayAfter(daysToRead(bookLeft, bookRead, days));
        pace.bookTips[book] = BookList::frameCaption(book) + u": "_s + finish;
    }
    return pace;
}
