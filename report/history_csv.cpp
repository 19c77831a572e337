// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/history_csv.h"

#include "books/book_list.h"
#include "books/book_timeline.h"
#include "history/date_text.h"
#include "history/history_store.h"
#include "history/text_forms.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace {

// One row, its cells added one after another.
class Row
{
public:
    // A cell that holds a separator, a quote or a line end is quoted, its quotes doubled; the
    // others stand as they are, which every reader of CSV takes.
    void add(const QString &cell)
    {
        // The comma goes before each cell but the first, so an empty cell still holds its place
        // and no row ends in an extra separator.
        if (m_cells++ > 0)
            m_text += u',';
        const bool quoted = cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\r') || cell.contains(u'\n');
        if (!quoted) {
            m_text += cell;
            return;
        }
        m_text += u'"';
        // For example, the title Say "Hi", Bob is written as "Say ""Hi"", Bob".
        for (const QChar c : cell) {
            if (c == u'"')
                m_text += u'"';
            m_text += c;
        }
        m_text += u'"';
    }

    // Writes the row with its line end and starts the next.
    Result<void> writeTo(QIODevice &out)
    {
        m_text += u"\r\n"_s;
        const QByteArray bytes = m_text.toUtf8();
        m_text.clear();
        // Without this reset the next row would begin with a comma.
        m_cells = 0;
        // A partial write and an error's -1 both differ from the size, so either one fails the
        // row.
        if (out.write(bytes) != bytes.size())
            return plainFailure(out.errorString());
        return {};
    }

private:
    QString m_text;
    int m_cells = 0;
};

// A date that does not read gives an empty cell rather than a failure, so it does not stop the
// export.
QString isoMoment(const DateReader &dates, const QString &text)
{
    const std::optional<QDateTime> moment = dates.read(text);
    return moment ? moment->toString(u"yyyy-MM-dd'T'HH:mm:ss"_s) : QString();
}

} // namespace

namespace HistoryCsv {

Result<void> write(QIODevice &out, const HistoryStore &store, const DateReader &dates, const BookTimeline *books)
{
    Row row;
    row.add(u"Дата и время (ISO 8601)"_s);
    // This caption holds a comma itself, so it comes out quoted.
    row.add(u"Дата и время, как записаны"_s);
    for (int book = 0; book < kBookCount; ++book) {
        const QString caption = BookList::frameCaption(book);
        // The same test decides the title cell in the rows below; the two must agree, or captions
        // and figures shift apart. Six books make 20 columns, or 26 with titles.
        if (books)
            row.add(caption + u": название"_s);
        row.add(caption + u": прочитано страниц"_s);
        row.add(caption + u": всего страниц"_s);
        row.add(caption + u": рейтинг"_s);
    }
    if (Result<void> written = row.writeTo(out); !written)
        return written;

    // An empty history leaves just the header row, which counts as success.
    for (qint16 x = 0; x < store.quantity(); ++x) {
        const QString dateText = store.dateText(x);
        row.add(isoMoment(dates, dateText));
        row.add(dateText);
        const Snapshot snapshot = store.snapshot(x);
        for (qint16 book = 0; book < kBookCount; ++book) {
            // Looked up for each snapshot, since a slot's book can be replaced along the history.
            if (books)
                row.add(books->shelfBookAt(book, x).title);
            row.add(TextForms::integerText(snapshot.pagesRead[book]));
            row.add(TextForms::integerText(snapshot.pagesTotal[book]));
            row.add(store.rating(x, book));
        }
        // The first failure ends the export; rows already written stay in the device.
        if (Result<void> written = row.writeTo(out); !written)
            return written;
    }
    return {};
}

} // namespace HistoryCsv
