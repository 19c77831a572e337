// SPDX-License-Identifier: GPL-3.0-or-later
// The history as CSV: the header, a row a snapshot in file order, the moment in ISO 8601 where the
// date reader reads the text, the cells that need quotes quoted, and a device that refuses bytes.
#include "books/book_timeline.h"
#include "history/date_text.h"
#include "history/history_store.h"
#include "history_fixtures.h"
#include "report/history_csv.h"
#include "test_folder.h"

#include <QBuffer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Writes small histories into a temporary folder, loads them into a HistoryStore, has
// HistoryCsv::write put the table on a device and compares the bytes. snapshot() and pageCells()
// use the same page numbers, one in the order of History.ini and one in the order of a CSV row, so
// a case gives only dates and ratings. TestFolder must exist before the files are written and the
// store is read, since both use the current folder. FullDevice stands in for the buffer where the
// write has to fail.
const QByteArray kHeader =
    "Дата и время (ISO 8601),\"Дата и время, как записаны\","
    "Книжка 1: прочитано страниц,Книжка 1: всего страниц,Книжка 1: рейтинг,"
    "Книжка 2: прочитано страниц,Книжка 2: всего страниц,Книжка 2: рейтинг,"
    "Книжка 3: прочитано страниц,Книжка 3: всего страниц,Книжка 3: рейтинг,"
    "Книжка 4: прочитано страниц,Книжка 4: всего страниц,Книжка 4: рейтинг,"
    "Книжка 5: прочитано страниц,Книжка 5: всего страниц,Книжка 5: рейтинг,"
    "Книжка 6: прочитано страниц,Книжка 6: всего страниц,Книжка 6: рейтинг\r\n";

// One snapshot of History.ini: the pages read 10 to 15, the totals 100 to 105, the ratings and
// the date-time line as given, in Windows-1251.
QByteArray snapshot(const QByteArrayList &ratings, const QByteArray &date)
{
    // The file groups by kind, not by book: six pages read, six totals, six ratings, then the
    // date, 19 lines in all. Ratings and date go in as raw bytes, so a Cyrillic text must be given
    // already encoded.
    QByteArrayList texts;
    for (int book = 0; book < 6; ++book)
        texts << QByteArray::number(10 + book);
    for (int book = 0; book < 6; ++book)
        texts << QByteArray::number(100 + book);
    return Fixtures::lines(texts + ratings + QByteArrayList{date});
}

// That snapshot's row after the two date cells, the ratings as CSV has them.
QByteArray pageCells(const QByteArrayList &ratings)
{
    // Regroups the same figures by book: ratings starting 9, 8 give ",10,100,9,11,101,8". The
    // leading comma joins the cells to the date cell before them, and ratings must hold six
    // entries.
    QByteArray cells;
    for (int book = 0; book < 6; ++book)
        cells += ',' + QByteArray::number(10 + book) + ',' + QByteArray::number(100 + book) + ',' + ratings.at(book);
    return cells + "\r\n";
}

// A device that takes no more than `room` bytes, as a full disk does.
class FullDevice : public QIODevice
{
public:
    // QIODevice refuses every write while closed, so the device opens itself and a test can use it
    // at once.
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A piece that doesn't fit is refused whole and leaves the room as it was, while one that
        // fits exactly is taken and leaves 0.
        if (length > m_room) {
            // The test looks for this very text in the result, which shows that the device's own
            // reason reaches the caller.
            setErrorString(u"На устройстве не осталось места"_s);
            return -1;
        }
        m_room -= length;
        return length;
    }

private:
    qint64 m_room;
};

} // namespace

// Qt Test runs each private slot, and a slot with a _data partner once for every row the partner
// adds. titlesOfTheUsersBooks has none and runs once.
class HistoryCsvTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesARowASnapshot_data();
    void writesARowASnapshot();
    void saysWhenTheDeviceRefusesBytes_data();
    void saysWhenTheDeviceRefusesBytes();
    void titlesOfTheUsersBooks();
};

void HistoryCsvTest::writesARowASnapshot_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("history");
    // What must follow the header, byte for byte, in UTF-8 though the history is in Windows-1251.
    QTest::addColumn<QByteArray>("rows");

    // None of these ratings needs quotes, so the same list serves as input and as expected cells.
    const QByteArrayList plain = {"9", "8", "*", "10", "0", "7"};
    QTest::newRow("two snapshots, Russian dates, read under US settings")
        << u"en_US"_s << snapshot(plain, "19.04.2003 0:03:56") + snapshot(plain, "20.04.2003 21:15:02")
        << "2003-04-19T00:03:56,19.04.2003 0:03:56" + pageCells(plain)
               + "2003-04-20T21:15:02,20.04.2003 21:15:02" + pageCells(plain);
    // 12:03:56 AM becomes hour 00 in the moment, while the second cell keeps the text as recorded.
    QTest::newRow("a US date under US settings")
        << u"en_US"_s << snapshot(plain, "4/19/03 12:03:56 AM")
        << "2003-04-19T00:03:56,4/19/03 12:03:56 AM" + pageCells(plain);
    QTest::newRow("the date alone stands for midnight")
        << u"ru_RU"_s << snapshot(plain, "19.04.2003")
        << "2003-04-19T00:00:00,19.04.2003" + pageCells(plain);
    // The escapes spell the expected words in Windows-1251: 13 bytes there, 25 in UTF-8. The row
    // then starts with a bare comma, its first cell being empty.
    QTest::newRow("a date that no form reads keeps its text, its moment empty")
        << u"ru_RU"_s << snapshot(plain, "\xe2\xf7\xe5\xf0\xe0 \xe2\xe5\xf7\xe5\xf0\xee\xec")
        << "," + u"вчера вечером"_s.toUtf8() + pageCells(plain);
    // A comma or a quote calls for quotes, and inner quotes are doubled: "8" with its quotes
    // becomes """8""". The empty rating stays an empty cell without quotes.
    const QByteArrayList odd = {"9,5", "\"8\"", "\xee\xf2\xeb", "10", "", "a \"b\", c"};
    QTest::newRow("ratings with separators and quotes, and in Cyrillic")
        << u"ru_RU"_s << snapshot(odd, "19.04.2003 0:03:56")
        << "2003-04-19T00:03:56,19.04.2003 0:03:56"
               + pageCells({"\"9,5\"", "\"\"\"8\"\"\"", u"отл"_s.toUtf8(), "10", "", "\"a \"\"b\"\", c\""});
    // This form isn't read as a date, so the moment is empty, and the comma in the text puts the
    // second cell in quotes.
    QTest::newRow("a date-time with a comma")
        << u"en_US"_s << snapshot(plain, "Apr 19, 2003")
        << ",\"Apr 19, 2003\"" + pageCells(plain);
    // The file exists but holds no bytes, which must load as a history without snapshots, not as
    // an error.
    QTest::newRow("an empty history has the header alone") << u"ru_RU"_s << QByteArray("") << QByteArray();
}

void HistoryCsvTest::writesARowASnapshot()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, history);
    QFETCH(QByteArray, rows);

    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, history));
    HistoryStore store{QLocale(locale), Fixtures::lateEvening};
    QVERIFY(store.ReadFromFile().ok());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(HistoryCsv::write(out, store, DateReader(QLocale(locale), Fixtures::lateEvening)));
    // Comparing the whole output also rules out a byte order mark before the header and anything
    // after the last row.
    QCOMPARE(out.data(), kHeader + rows);
}

void HistoryCsvTest::saysWhenTheDeviceRefusesBytes_data()
{
    // The device's room in bytes, or with `shortOfWhole` the whole table's bytes less so many.
    QTest::addColumn<qint64>("room");
    // The length of the whole table is known only once the test has written it, so the last case
    // gives its room as a distance from that length.
    QTest::addColumn<bool>("shortOfWhole");

    QTest::newRow("no room") << qint64(0) << false;
    QTest::newRow("room for the header") << qint64(kHeader.size()) << false;
    // Only the very end of the table fails to fit, which a writer that checks just its earlier
    // writes would miss.
    QTest::newRow("room for all but the last byte") << qint64(1) << true;
}

void HistoryCsvTest::saysWhenTheDeviceRefusesBytes()
{
    QFETCH(qint64, room);
    QFETCH(bool, shortOfWhole);

    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::twoSnapshots()));
    HistoryStore store{QLocale(u"ru_RU"_s), Fixtures::lateEvening};
    QVERIFY(store.ReadFromFile().ok());
    const DateReader dates(store.locale(), Fixtures::lateEvening);
    // A first write to a buffer gives the table's length and shows that this history can be
    // written, so the later failure comes from the device alone.
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    QVERIFY(HistoryCsv::write(whole, store, dates));
    FullDevice out(shortOfWhole ? whole.size() - room : room);
    const Result<void> written = HistoryCsv::write(out, store, dates);
    QVERIFY(!written);
    QCOMPARE(written.text(), u"На устройстве не осталось места"_s);
}

void HistoryCsvTest::titlesOfTheUsersBooks()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::changeOfBook()));
    QVERIFY(TestFolder::write(BookShelf::kFileName, Fixtures::booksWithChange()));
    HistoryStore store{QLocale(u"ru_RU"_s), Fixtures::lateEvening};
    QVERIFY(store.ReadFromFile().ok());
    const auto shelf = BookShelf::load(store.locale(), store.clock());
    QVERIFY(shelf);
    const BookTimeline books(*shelf, store);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The timeline passed last adds a title column before each book's three; the calls without it
    // expect no such column.
    QVERIFY(HistoryCsv::write(out, store, DateReader(store.locale(), store.clock()), &books));

    // Splitting at the line feed leaves the carriage return on each row and an empty entry after
    // the last: header, four snapshots and that entry make 6.
    const QList<QByteArray> rows = out.data().split('\n');
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(0), u"Дата и время (ISO 8601),\"Дата и время, как записаны\","
                         "Книжка 1: название,Книжка 1: прочитано страниц,Книжка 1: всего страниц,Книжка 1: рейтинг,"
                         "Книжка 2: название,Книжка 2: прочитано страниц,Книжка 2: всего страниц,Книжка 2: рейтинг,"
                         "Книжка 3: название,Книжка 3: прочитано страниц,Книжка 3: всего страниц,Книжка 3: рейтинг,"
                         "Книжка 4: название,Книжка 4: прочитано страниц,Книжка 4: всего страниц,Книжка 4: рейтинг,"
                         "Книжка 5: название,Книжка 5: прочитано страниц,Книжка 5: всего страниц,Книжка 5: рейтинг,"
                         "Книжка 6: название,Книжка 6: прочитано страниц,Книжка 6: всего страниц,Книжка 6: рейтинг\r"_s
                             .toUtf8());
    // The second snapshot still has the third book's earlier title, and only the title with a
    // comma is in quotes.
    const QByteArray before = u"2024-05-09T21:00:00,09.05.2024 21:00:00,JavaScript 1.5 - Учебный курс,80,261,9,"
                              "\"Война и Мир, книга 2\",0,654,8,Энциклопедия Linux,984,984,7,Эффективная работа с PHP4,65,403,*,"
                              "Социология,30,523,10,Мастер и Маргарита,0,1,0\r"_s.toUtf8();
    QCOMPARE(rows.at(2), before);
    // One snapshot later the third book is another one, 40 of 241 pages. Its title keeps the Ω,
    // which Windows-1251 lacks, and its other signs need no quotes.
    const QByteArray after = u"2024-05-11T22:00:00,11.05.2024 22:00:00,JavaScript 1.5 - Учебный курс,90,261,9,"
                             "\"Война и Мир, книга 2\",0,654,8,Пикник «на обочине» & <Ω>,40,241,7,Эффективная работа с PHP4,"
                             "70,403,*,Социология,30,523,10,Мастер и Маргарита,0,1,0\r"_s.toUtf8();
    QCOMPARE(rows.at(3), after);
}

QTEST_GUILESS_MAIN(HistoryCsvTest)
#include "tst_history_csv.moc"
