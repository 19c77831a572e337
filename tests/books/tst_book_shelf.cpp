// SPDX-License-Identifier: GPL-3.0-or-later
#include "books/book_shelf.h"
#include "books/book_timeline.h"
#include "books/books_merge.h"
#include "history/date_text.h"
#include "history/history_store.h"
#include "report/history_chart_model.h"
#include "report/history_summary.h"

#include "history_fixtures.h"
#include "test_folder.h"

#include <QLockFile>
#include <QSysInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Passed explicitly to the date reader, the history store and each load, merge and new book, so
// that the tests name their locale themselves and do not take it from the session they run in.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// Built from the same locale and the same `Fixtures::lateEvening` that the tests hand to
// `BookShelf::load` and `HistoryStore`. The dates of a parsed list and those of a history are thus
// read on equal terms, which comparing them in a timeline relies on.
DateReader reader()
{
    return DateReader(russian, Fixtures::lateEvening);
}

// The books of a shelf that Books.ini names, one "N: title; total" or "N с yyyy-MM-dd: title;
// total" a book, the date followed by the time when it is not midnight, slot by slot; design books
// are left out.
QStringList namedBooks(const BookShelf &shelf)
{
    QStringList named;
    for (int slot = 0; slot < kBookCount; ++slot) {
        for (const ShelfBook &book : shelf.books(slot)) {
            if (!book.named)
                continue;
            QString line = QString::number(slot + 1);
            // `from` counts seconds from Julian day 0, so division by 86400 leaves the day and the
            // remainder is the time within it. For 18:40:05 the remainder is 18 * 3600 + 40 * 60 +
            // 5 = 67205.
            if (book.from)
                line += u" с "_s + QDate::fromJulianDay(*book.from / 86400).toString(Qt::ISODate);
            // The remainder is below 86400, so it still fits an int after the multiplication to
            // milliseconds. A book dated at midnight gets no time, which makes a bare date and a
            // date with 0:00:00 look the same in the expected lists.
            if (book.from && *book.from % 86400 != 0)
                line += u' ' + QTime::fromMSecsSinceStartOfDay(int(*book.from % 86400) * 1000).toString(Qt::ISODate);
            named << line + u": "_s + book.title + u"; "_s + QString::number(book.total);
        }
    }
    return named;
}

// One snapshot of the six books dated `date`: book b has read `read` + b pages of 1000.
QByteArray snapshotAt(int read, const QByteArray &date)
{
    return Fixtures::snapshot(read, date);
}

} // namespace

// Tests of the book list from its text up to its use. `readsBooksIni` parses bytes in memory; the
// tests that need files first make a `TestFolder` and then use relative names in it. The timeline
// tests write a history, read it into a store and only then join it with a shelf. The last two
// tests change Books.ini, or try to, and compare its bytes afterwards.
class BookShelfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds a `_data` slot by its name and calls it before the test of the same name,
    // which then runs once for each row. The two names have to change together, and the column
    // names have to match those in QFETCH.
    void readsBooksIni_data();
    void readsBooksIni();
    void designWithoutFile();
    void unreadableFile_data();
    void unreadableFile();
    void bookOfEachSnapshot_data();
    void bookOfEachSnapshot();
    void spanAcrossChanges_data();
    void spanAcrossChanges();
    void beginsABook_data();
    void beginsABook();
    void lockOfBooksIniStopsItsChange_data();
    void lockOfBooksIniStopsItsChange();
};

void BookShelfTest::readsBooksIni_data()
{
    // A row expects either books or a fault. A non-empty `fault` means that parsing must fail with
    // exactly that text, and `books` is then not looked at.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QString>("fault");

    const QByteArray utf8Title = u"Пикник на обочине"_s.toUtf8();
    QTest::newRow("undated, UTF-8, LF") << "3: " + utf8Title + "; 241\n" << QStringList{u"3: Пикник на обочине; 241"_s}
                                        << QString();
    // The mark stands in a literal of its own because a hex escape takes every hex digit after it:
    // joined, `\xBF1` would be read as one escape.
    QTest::newRow("UTF-8 with its mark, CR LF")
        << "\xEF\xBB\xBF" "1: " + utf8Title + "; 241\r\n2: Dune; 612\r\n"
        << QStringList{u"1: Пикник на обочине; 241"_s, u"2: Dune; 612"_s} << QString();
    // These title bytes are not valid UTF-8: \xcf would need a continuation byte from \x80 to \xbf
    // after it, and \xe8 is none.
    QTest::newRow("Windows-1251") << QByteArray("4: \xcf\xe8\xea\xed\xe8\xea; 300\r\n") << QStringList{u"4: Пикник; 300"_s}
                                  << QString();
    // The last line has no line end and must still be read. Comments start with # or ;, also after
    // blanks, and a line of blanks alone counts as empty.
    QTest::newRow("comments and blank lines")
        << QByteArray("# my books\r\n; old list\r\n\r\n   \r\n  # indented\r\n6: Solaris; 204")
        << QStringList{u"6: Solaris; 204"_s} << QString();
    // Splitting at the first colon and the last semicolon leaves both signs usable in a title:
    // here "Title: a; b" stays whole, and only the blanks around the fields go.
    QTest::newRow("first colon, last semicolon, blanks around")
        << QByteArray("  2 :  Title: a; b  ;  77  \n") << QStringList{u"2: Title: a; b; 77"_s} << QString();
    // The fourth line has no blank between the number and "с", and its total of 1 is the smallest
    // allowed.
    QTest::newRow("dated in the three forms, in order")
        << "5: Start; 100\n5 с 01.02.2024: Second; 200\n5 с 2024-03-05: Third; 300\n5с 06.04.2024: Fourth; 1\n"_ba
        << QStringList{u"5: Start; 100"_s, u"5 с 2024-02-01: Second; 200"_s, u"5 с 2024-03-05: Third; 300"_s,
                       u"5 с 2024-04-06: Fourth; 1"_s}
        << QString();
    // The undated book is the slot's first one wherever its line stands, so it comes out ahead of
    // the dated line above it.
    QTest::newRow("undated line after the dated")
        << u"1 с 10.05.2024: Later; 50\n1: First; 40\n"_s.toUtf8()
        << QStringList{u"1: First; 40"_s, u"1 с 2024-05-10: Later; 50"_s} << QString();
    // Equal dates are no fault and keep the order of the file; only an earlier date after a later
    // one is refused.
    QTest::newRow("two books on one day") << u"1 с 10.05.2024: A; 50\n1 с 10.05.2024: B; 60\n"_s.toUtf8()
                                          << QStringList{u"1 с 2024-05-10: A; 50"_s, u"1 с 2024-05-10: B; 60"_s}
                                          << QString();
    // The colons inside the time must not be taken for the one that ends the date and begins the
    // title.
    QTest::newRow("dated with a time, as the program writes it")
        << u"4: Старт; 100\n4 с 2027-01-03 18:40:05: Пикник; 250\n"_s.toUtf8()
        << QStringList{u"4: Старт; 100"_s, u"4 с 2027-01-03 18:40:05: Пикник; 250"_s} << QString();
    QTest::newRow("a Russian date and time, a colon in the title")
        << u"4 с 03.01.2027 8:05:00: Пикник: повесть; 250\n"_s.toUtf8()
        << QStringList{u"4 с 2027-01-03 08:05:00: Пикник: повесть; 250"_s} << QString();
    // The colon right after the date ends it, so what follows is a title even though it looks like
    // a time.
    QTest::newRow("a date without a time, a time in the title")
        << u"4 с 03.01.2027: 18:40:05; 250\n"_s.toUtf8() << QStringList{u"4 с 2027-01-03: 18:40:05; 250"_s}
        << QString();
    // The upper end of the range; the "total 32768" row below is the first value beyond it.
    QTest::newRow("greatest total") << "1: Big; 32767\n"_ba << QStringList{u"1: Big; 32767"_s} << QString();

    QTest::newRow("no colon") << "# list\n1 Dune; 612\n"_ba << QStringList()
                              << u"строка 2: нет двоеточия после номера книжки (ожидается «N: название; страниц» или "
                                 u"«N с дата: название; страниц»)"_s;
    QTest::newRow("no semicolon") << "1: Dune 612\n"_ba << QStringList()
                                  << u"строка 1: нет точки с запятой перед числом страниц"_s;
    QTest::newRow("slot 0") << "0: Dune; 612\n"_ba << QStringList() << u"строка 1: номер книжки — не число от 1 до 6"_s;
    QTest::newRow("slot 7") << "7: Dune; 612\n"_ba << QStringList() << u"строка 1: номер книжки — не число от 1 до 6"_s;
    // The whole text before the colon or the "с" has to be the number; its first digit alone would
    // have made this slot 1.
    QTest::newRow("slot 12") << "12: Dune; 612\n"_ba << QStringList() << u"строка 1: номер книжки — не число от 1 до 6"_s;
    QTest::newRow("no slot") << ": Dune; 612\n"_ba << QStringList() << u"строка 1: номер книжки — не число от 1 до 6"_s;
    // The Latin letter looks like the Cyrillic "с" but is refused, with a message of its own and
    // not as an unreadable date.
    QTest::newRow("Latin c") << "1 c 01.02.2024: Dune; 612\n"_ba << QStringList()
                             << u"строка 1: после номера книжки ожидается «с» и дата"_s;
    // February has no 31st day. The good first line does not save the list: one fault means no
    // shelf at all.
    QTest::newRow("unreadable date") << u"1: A; 5\n1 с 31.02.2024: Dune; 612\n"_s.toUtf8() << QStringList()
                                     << u"строка 2: «31.02.2024» не читается как дата"_s;
    QTest::newRow("no date") << u"1 с : Dune; 612\n"_s.toUtf8() << QStringList() << u"строка 1: «» не читается как дата"_s;
    QTest::newRow("empty title") << "1:  ; 612\n"_ba << QStringList() << u"строка 1: у книжки нет названия"_s;
    QTest::newRow("total 0") << "1: Dune; 0\n"_ba << QStringList()
                             << u"строка 1: число страниц «0» — не целое число от 1 до 32767"_s;
    QTest::newRow("total 32768") << "1: Dune; 32768\n"_ba << QStringList()
                                 << u"строка 1: число страниц «32768» — не целое число от 1 до 32767"_s;
    // The comma is the Russian decimal sign, but the number is neither rounded nor cut to 61.
    QTest::newRow("total with a fraction") << "1: Dune; 61,5\n"_ba << QStringList()
                                           << u"строка 1: число страниц «61,5» — не целое число от 1 до 32767"_s;
    QTest::newRow("total negative") << "1: Dune; -6\n"_ba << QStringList()
                                    << u"строка 1: число страниц «-6» — не целое число от 1 до 32767"_s;
    QTest::newRow("no total") << "1: Dune;\n"_ba << QStringList()
                              << u"строка 1: число страниц «» — не целое число от 1 до 32767"_s;
    QTest::newRow("two undated lines") << "2: A; 5\n\n2: B; 6\n"_ba << QStringList()
                                       << u"строка 3: у книжки 2 уже есть строка без даты, строка 1"_s;
    QTest::newRow("dated lines out of order")
        << u"3 с 01.03.2024: A; 5\n4 с 01.01.2024: X; 5\n3 с 29.02.2024: B; 6\n"_s.toUtf8() << QStringList()
        << u"строка 3: дата раньше, чем у той же книжки 3 в строке 1"_s;
    // Both lines are wrong, the second by its slot, but the message tells only of the first.
    QTest::newRow("first fault only") << "1: Dune\n9: Solaris; 1\n"_ba << QStringList()
                                      << u"строка 1: нет точки с запятой перед числом страниц"_s;
}

void BookShelfTest::readsBooksIni()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, books);
    QFETCH(QString, fault);

    const Result<BookShelf> shelf = BookShelf::parse(bytes, reader());
    if (!fault.isEmpty()) {
        // A failed result holds no shelf, so the test must return before the dereference below.
        QVERIFY(!shelf);
        QCOMPARE(shelf.text(), fault);
        return;
    }
    QVERIFY2(shelf, qPrintable(shelf ? QString() : shelf.text()));
    QCOMPARE(namedBooks(*shelf), books);
}

void BookShelfTest::designWithoutFile()
{
    TestFolder folder;
    // The folder is still empty here: a missing Books.ini is no failure but gives the books built
    // into the program.
    const Result<BookShelf> shelf = BookShelf::load(russian, Fixtures::lateEvening);
    QVERIFY(shelf);
    QVERIFY(namedBooks(*shelf).isEmpty());
    QVERIFY(!shelf->hasChanges());
    // Slots count from 0 in the code and from 1 in the file, so `book(0, 0)` is the first book of
    // the slot written as "1:".
    QCOMPARE(shelf->book(0, 0).title, u"JavaScript 1.5 - Учебный курс"_s);
    QCOMPARE(shelf->book(0, 0).total, 261);
    QCOMPARE(shelf->book(5, 0).title, u"Мастер и Маргарита"_s);
    QCOMPARE(shelf->book(5, 0).total, 1);

    // A slot that Books.ini does not name keeps the design's book.
    QVERIFY(TestFolder::write(BookShelf::kFileName, "2: Dune; 612\r\n"));
    // The file exists now, so the list is loaded anew. Its "2:" line fills slot 1, and slot 2
    // shows that a list naming one book leaves the others alone.
    const Result<BookShelf> named = BookShelf::load(russian, Fixtures::lateEvening);
    QVERIFY(named);
    QCOMPARE(named->book(1, 0).title, u"Dune"_s);
    QCOMPARE(named->book(2, 0).title, u"Энциклопедия Linux"_s);
    QVERIFY(!named->book(2, 0).named);
}

void BookShelfTest::unreadableFile_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QString>("fault");
    QTest::newRow("a folder") << false << u"на его месте не файл, а папка"_s;
    // Opened, a pipe without a writer would hold the analysis for good.
    QTest::newRow("a pipe, never opened") << true << u"на его месте не файл, а именованный канал"_s;
}

void BookShelfTest::unreadableFile()
{
    QFETCH(bool, pipe);
    QFETCH(QString, fault);

    TestFolder folder;
    // The pipe's mode lets its owner read it, so opening it would wait for a writer and not simply
    // be refused. Only a check made before opening gets past this row.
    if (pipe)
        QCOMPARE(::mkfifo(qPrintable(BookShelf::kFileName), 0600), 0);
    else
        QVERIFY(QDir().mkdir(BookShelf::kFileName));
    const Result<BookShelf> shelf = BookShelf::load(russian, Fixtures::lateEvening);
    QVERIFY(!shelf);
    QCOMPARE(shelf.text(), fault);
}

void BookShelfTest::bookOfEachSnapshot_data()
{
    // Each date becomes one snapshot, in this order, so `dates` and `titles` have the same length
    // in a row.
    QTest::addColumn<QByteArray>("booksIni");
    QTest::addColumn<QByteArrayList>("dates");
    // The title of slot 3's book at each snapshot.
    QTest::addColumn<QStringList>("titles");

    const QByteArray change = u"3: Old; 984\n3 с 10.05.2024: New; 300\n3 с 2024-06-01: Third; 200\n"_s.toUtf8();
    // A book holds from the first second of its date: 23:59:59 on the day before is still "Old"
    // and 0:00:00 is "New". The last date has no time and counts as midnight, which is enough for
    // "Third".
    QTest::newRow("before, at and after each change")
        << change << QByteArrayList{"09.05.2024 23:59:59", "10.05.2024 0:00:00", "10.05.2024 12:00:00",
                                    "31.05.2024 8:00:00", "01.06.2024"}
        << QStringList{u"Old"_s, u"New"_s, u"New"_s, u"New"_s, u"Third"_s};
    // A snapshot whose date does not read takes the books of the snapshot before it, not of the
    // one after: "later" stays with "New" although the next date already belongs to "Third".
    QTest::newRow("an unreadable date holds the books before it")
        << change << QByteArrayList{"09.05.2024 10:00:00", "someday", "11.05.2024 10:00:00", "later", "02.06.2024"}
        << QStringList{u"Old"_s, u"Old"_s, u"New"_s, u"New"_s, u"Third"_s};
    // With no earlier snapshot to take the books from, the slot's first book is used.
    QTest::newRow("an unreadable first date holds the first books")
        << change << QByteArrayList{"?", "12.05.2024 10:00:00"} << QStringList{u"Old"_s, u"New"_s};
    QTest::newRow("a history begun after a change")
        << change << QByteArrayList{"15.05.2024 10:00:00", "03.06.2024 10:00:00"} << QStringList{u"New"_s, u"Third"_s};
    // Each readable date is looked up by itself, so the books do not only move forward: 9 May
    // gives "Old" again between two snapshots of "New".
    QTest::newRow("a date that goes back holds the book of its day")
        << change << QByteArrayList{"11.05.2024 10:00:00", "09.05.2024 10:00:00", "12.05.2024 10:00:00"}
        << QStringList{u"New"_s, u"Old"_s, u"New"_s};
    QTest::newRow("no undated line: the design's book first")
        << u"3 с 10.05.2024: New; 300\n"_s.toUtf8() << QByteArrayList{"09.05.2024 10:00:00", "10.05.2024 10:00:00"}
        << QStringList{u"Энциклопедия Linux"_s, u"New"_s};
    // Both books begin at the same midnight, so the one that stands later in the file replaces the
    // other at once.
    QTest::newRow("the later of two books of a day")
        << u"3 с 10.05.2024: A; 300\n3 с 10.05.2024: B; 300\n"_s.toUtf8() << QByteArrayList{"10.05.2024 10:00:00"}
        << QStringList{u"B"_s};
}

void BookShelfTest::bookOfEachSnapshot()
{
    QFETCH(QByteArray, booksIni);
    QFETCH(QByteArrayList, dates);
    QFETCH(QStringList, titles);

    TestFolder folder;
    QByteArray history;
    // The remainder only varies the pages from 0 to 6 between snapshots; the expected titles
    // depend on the dates alone.
    for (const QByteArray &date : dates)
        history += snapshotAt(int(history.size() % 7), date);
    QVERIFY(TestFolder::write(kHistoryFileName, history));
    HistoryStore store(russian, Fixtures::lateEvening);
    QVERIFY(store.ReadFromFile().ok());
    const Result<BookShelf> shelf = BookShelf::parse(booksIni, reader());
    QVERIFY(shelf);
    // The timeline is made from a store already filled by `ReadFromFile`, since it matches the
    // shelf's books to that store's snapshots.
    const BookTimeline timeline(*shelf, store);

    QStringList shown;
    for (qint16 x = 0; x < store.quantity(); ++x)
        shown << timeline.shelfBookAt(2, x).title;
    QCOMPARE(shown, titles);
    // The other slots keep their one book throughout.
    for (qint16 x = 0; x < store.quantity(); ++x)
        QCOMPARE(timeline.bookAt(0, x), 0);
}

void BookShelfTest::spanAcrossChanges_data()
{
    // Indexes into the five snapshots that the test writes: 0 and 1 belong to A, 2 and 3 to B, 4
    // to C.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // Book 3's pages at the start as the span takes them, and the pages of the books replaced in it.
    QTest::addColumn<int>("startRead");
    QTest::addColumn<int>("startTotal");
    // Counted within the span, unlike the next column, which counts from the beginning of the
    // history.
    QTest::addColumn<int>("replacedRead");
    QTest::addColumn<int>("replacedToEnd");  // of all books, up to the end snapshot

    // Book 3: A (500 pages) at 100 and 450, B (300) at 20 and 280, C (200) at 50.
    QTest::newRow("one book") << 0 << 1 << 100 << 500 << 0 << 0;
    // C was begun inside the span, so its start is 0 of 200 and not A's 100 of 500. A adds the 350
    // pages read after snapshot 0 and B all its 280. With C's own 50 the span comes to 680 pages.
    QTest::newRow("across two changes") << 0 << 4 << 0 << 200 << (450 - 100) + (280 - 0) << 450 + 280;
    // B was already at 20 when the span starts, so it adds 260. The last column stays at 730,
    // since it does not depend on the start.
    QTest::newRow("from the first change on") << 2 << 4 << 0 << 200 << 280 - 20 << 450 + 280;
    // The span starts where A ends, so A adds 450 - 450 = 0, while B counts from 0 as a book begun
    // within the span.
    QTest::newRow("from the first book's last snapshot") << 1 << 3 << 0 << 300 << 0 << 450;
    // The book does not change between these snapshots, so the start is the snapshot's own 20 of
    // 300. A was replaced earlier and shows only in the last column.
    QTest::newRow("inside the second book") << 2 << 3 << 20 << 300 << 0 << 450;
    // The start takes the size of the end's book, A, with 0 pages read, and nothing counts as
    // replaced. Snapshot 4's own 50 of 200 is not used.
    QTest::newRow("end before start") << 4 << 0 << 0 << 500 << 0 << 0;
}

void BookShelfTest::spanAcrossChanges()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, startRead);
    QFETCH(int, startTotal);
    QFETCH(int, replacedRead);
    QFETCH(int, replacedToEnd);

    TestFolder folder;
    // Only the third book varies. The others stay the same in all snapshots, so every difference
    // the test sees comes from book 3.
    const auto at = [](int read, int total, const QByteArray &date) {
        return Fixtures::snapshotOf({10, 0, read, 0, 0, 0}, {100, 100, total, 100, 100, 100}, date);
    };
    QVERIFY(TestFolder::write(kHistoryFileName, at(100, 500, "01.03.2024 10:00:00") + at(450, 500, "02.03.2024 10:00:00")
                                                   + at(20, 300, "03.03.2024 10:00:00") + at(280, 300, "04.03.2024 10:00:00")
                                                   + at(50, 200, "05.03.2024 10:00:00")));
    HistoryStore store(russian, Fixtures::lateEvening);
    QVERIFY(store.ReadFromFile().ok());
    // The dates mean midnight and the snapshots were taken at 10:00, so the snapshot of 3 March is
    // already B's and that of 5 March C's.
    const auto shelf = BookShelf::parse(u"3: A; 500\n3 с 03.03.2024: B; 300\n3 с 05.03.2024: C; 200\n"_s.toUtf8(), reader());
    QVERIFY(shelf);
    const BookTimeline timeline(*shelf, store);

    const SpanPages span = timeline.span(store, qint16(start), qint16(end));
    QCOMPARE(span.start.pagesRead[2], startRead);
    QCOMPARE(span.start.pagesTotal[2], startTotal);
    QCOMPARE(span.replacedRead[2], replacedRead);
    // No other slot has a change in the list, so the sum over all books equals that of book 3.
    QCOMPARE(span.replacedTotal(), replacedRead);
    // The other books are as the snapshots hold them.
    QCOMPARE(span.start.pagesRead[0], 10);
    // Only the start is adjusted to the changes; the end keeps the pages as stored.
    QCOMPARE(span.end.pagesRead, store.snapshot(qint16(end)).pagesRead);
    // The chart draws the end's own pages and those of the books replaced up to it.
    HistoryChartModel chart;
    chart.setBooks(timeline);
    chart.build(store, 100);
    // For an end of 4 the snapshot holds 10 + 50 = 60 pages, and with the 730 of A and B the chart
    // shows 790. Without the replaced books its line would drop at each change.
    QCOMPARE(chart.pagesOf(end), sumOverBooks(store.pagesRead(qint16(end))) + replacedToEnd);
}

void BookShelfTest::beginsABook_data()
{
    QTest::addColumn<QByteArray>("before");  // none when null
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("fault");

    // The line expected for slot index 4: the number 5, the moment in ISO form down to the second,
    // then title and total.
    const QByteArray line = u"5 с 2024-05-15 18:40:05: Солярис; 204"_s.toUtf8();
    QTest::newRow("no file: a new one, CR LF") << QByteArray() << u"Солярис"_s << line + "\r\n" << QString();
    QTest::newRow("UTF-8, CR LF") << "# books\r\n1: Dune; 612\r\n"_ba << u"Солярис"_s
                                  << "# books\r\n1: Dune; 612\r\n" + line + "\r\n" << QString();
    // The new line takes the file's own line end, LF here, and the mark stays at the beginning
    // without being written again.
    QTest::newRow("UTF-8 with its mark, LF") << "\xEF\xBB\xBF" "1: Dune; 612\n"_ba << u"Солярис"_s
                                             << "\xEF\xBB\xBF" "1: Dune; 612\n" + line + "\n" << QString();
    // The last line must be ended first, or the new book would run on in it. The file has no line
    // end to follow, so CR LF is used for both.
    QTest::newRow("no line end at the end") << "1: Dune; 612"_ba << u"Солярис"_s << "1: Dune; 612\r\n" + line + "\r\n"
                                            << QString();
    // The new line is written in the encoding of the file, where "с" is the single byte \xf1.
    // UTF-8 bytes added here would leave two encodings in one file.
    QTest::newRow("Windows-1251 stays Windows-1251")
        << QByteArray("1: \xc4\xfe\xed\xe0; 612\r\n") << u"Солярис"_s
        << QByteArray("1: \xc4\xfe\xed\xe0; 612\r\n5 \xf1 2024-05-15 18:40:05: \xd1\xee\xeb\xff\xf0\xe8\xf1; 204\r\n")
        << QString();
    // Windows-1251 has no Ω, so the whole file is converted, the old title included, and not just
    // the new line.
    QTest::newRow("Windows-1251 turns UTF-8 for a title it cannot hold")
        << QByteArray("1: \xc4\xfe\xed\xe0; 612\r\n") << u"Ω"_s
        << u"1: Дюна; 612\r\n5 с 2024-05-15 18:40:05: Ω; 204\r\n"_s.toUtf8() << QString();
    QTest::newRow("blanks around the title") << QByteArray() << u"  Солярис "_s << line + "\r\n" << QString();
    // The same moment twice is allowed, as an equal date is not an earlier one.
    QTest::newRow("a second book of the day") << line + "\r\n" << u"Солярис"_s << line + "\r\n" + line + "\r\n"
                                              << QString();
    QTest::newRow("a later book of the slot already there")
        << u"5 с 2024-06-01: Later; 100\r\n"_s.toUtf8() << u"Солярис"_s << u"5 с 2024-06-01: Later; 100\r\n"_s.toUtf8()
        << u"строка 2: дата раньше, чем у той же книжки 5 в строке 1"_s;
    QTest::newRow("a file that does not read") << "1: Dune\r\n"_ba << u"Солярис"_s << "1: Dune\r\n"_ba
                                               << u"строка 1: нет точки с запятой перед числом страниц"_s;
}

void BookShelfTest::beginsABook()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, title);
    QFETCH(QByteArray, after);
    QFETCH(QString, fault);

    TestFolder folder;
    // A null array means no file at all, which differs from a file that is empty.
    if (!before.isNull())
        QVERIFY(TestFolder::write(BookShelf::kFileName, before));
    const Result<BegunBook> begun =
        BookShelf::beginBook(4, QDateTime(QDate(2024, 5, 15), QTime(18, 40, 5)), title, 204, russian,
                             Fixtures::lateEvening);
    // Compared before the fault is looked at, so the failing rows also prove that the file was
    // left as it was.
    QCOMPARE(TestFolder::read(BookShelf::kFileName), after);
    if (!fault.isEmpty()) {
        QVERIFY(!begun);
        QCOMPARE(begun.text(), fault);
        return;
    }
    QVERIFY2(begun, qPrintable(begun.text()));
    QCOMPARE(begun->notices, QStringList());
    // The shelf is the file's: its new book holds from the second it was begun.
    const BookShelf *shelf = &begun->shelf;
    // A new book goes to the end of its slot's list, which the order of dates requires.
    const ShelfBook &book = shelf->books(4).back();
    QCOMPARE(book.title, title.trimmed());
    QCOMPARE(book.total, 204);
    // The book holds from its very second on, and one second earlier an older book of the slot
    // does. In the row with two books of the same moment the index must be that of the second,
    // since the later line wins.
    QCOMPARE(shelf->bookAt(4, QDateTime(QDate(2024, 5, 15), QTime(18, 40, 5))), int(shelf->books(4).size()) - 1);
    QVERIFY(shelf->bookAt(4, QDateTime(QDate(2024, 5, 15), QTime(18, 40, 4))) < int(shelf->books(4).size()) - 1);
}

void BookShelfTest::lockOfBooksIniStopsItsChange_data()
{
    QTest::addColumn<bool>("merge");  // a conflict copy's merge; otherwise a new book begun
    QTest::addColumn<bool>("pipe");   // a pipe at the lock's name; otherwise another copy's lock

    QTest::newRow("another copy's lock: a new book") << false << false;
    QTest::newRow("another copy's lock: a conflict copy") << true << false;
    QTest::newRow("a pipe at the lock: a new book") << false << true;
    QTest::newRow("a pipe at the lock: a conflict copy") << true << true;
}

// While another copy of the program changes Books.ini, or something else than a file stands at the
// name of its lock, Books.ini is not changed: it and the conflict copy stay as they were, and the
// user reads why.
void BookShelfTest::lockOfBooksIniStopsItsChange()
{
    QFETCH(bool, merge);
    QFETCH(bool, pipe);

    TestFolder folder;
    const QByteArray own = "3: Solaris; 204\r\n";
    const QString copy = u"Books.sync-conflict-20270105-120000-ABCDEFG.ini"_s;
    // The copy has a book for slot 5 that the own list lacks, so a merge would have something to
    // add, and an unchanged Books.ini shows that it was stopped.
    const QByteArray copied = "3: Solaris; 204\r\n5 с 2024-05-10: Dune; 612\r\n";
    QVERIFY(TestFolder::write(BookShelf::kFileName, own));
    QVERIFY(TestFolder::write(copy, copied));
    // Declared after the folder and so destroyed before it, which releases the lock while the
    // folder still exists. In the rows with a pipe it never takes the lock.
    QLockFile anotherCopy(u"Books.ini.lock"_s);
    if (pipe)
        QCOMPARE(::mkfifo("Books.ini.lock", 0644), 0);
    else
        QVERIFY(anotherCopy.tryLock(0));
    // The lock is held by a second `QLockFile` in this same process, so the "other copy" in the
    // message has the test's own process number and host name.
    const QString why =
        pipe ? u"на месте файла блокировки Books.ini.lock не файл, а именованный канал; если Brevikon больше нигде не "
               u"запущен, удалите или переименуйте Books.ini.lock и повторите запись"_s
             : u"его сейчас записывает другая копия Brevikon (процесс %1 на компьютере %2)"_s.arg(
                   QCoreApplication::applicationPid())
                   .arg(QSysInfo::machineHostName());

    // Both ways of changing Books.ini must give the same reason: the merge puts it into its
    // sentence about the copies, while `beginBook` returns it bare.
    if (merge) {
        QCOMPARE(booksMergeText(mergeBooksCopies(russian, Fixtures::lateEvening)),
                 u"Копии списка книжек Books.ini, которые оставила программа синхронизации "
                 u"(«Books.sync-conflict-20270105-120000-ABCDEFG.ini»), не объединены с ним: %1. Они оставлены как "
                 u"есть."_s.arg(why));
    } else {
        const Result<BegunBook> begun = BookShelf::beginBook(4, QDateTime(QDate(2024, 5, 15), QTime(18, 40, 5)),
                                                             u"Солярис"_s, 204, russian, Fixtures::lateEvening);
        QVERIFY(!begun);
        QCOMPARE(begun.text(), why);
    }
    QCOMPARE(TestFolder::read(BookShelf::kFileName), own);
    QCOMPARE(TestFolder::read(copy), copied);
    // The pipe was made by hand, and `anotherCopy`, which holds no lock in this case, does not
    // remove it.
    if (pipe)
        QCOMPARE(::unlink("Books.ini.lock"), 0);
}

// A main function with a QCoreApplication only, so the test needs no display. The moc output is
// included after it because the Q_OBJECT class is declared in this source file and has to be known
// there.
QTEST_GUILESS_MAIN(BookShelfTest)
#include "tst_book_shelf.moc"
