// SPDX-License-Identifier: GPL-3.0-or-later
#include "books/book_timeline.h"
#include "report/history_chart_model.h"
#include "report/books_page.h"
#include "report/history_summary.h"
#include "report/period_figures.h"
#include "report/period_pace.h"

#include "history_fixtures.h"
#include "test_folder.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Checks the figures shown for a history in which a book is replaced by another one partway:
// period figures, pace, summary, the report page and the chart. Each test writes a history, with a
// Books.ini or without, into a test folder, loads a HistoryStore and a BookTimeline from it and
// hands both to the code under test. Several tests share one history, so their numbers must agree:
// its 265 pages appear in the period figures, the summary and, over 6 days, the pace. A test
// checks `loaded` before it looks at any figure. The expected texts carry a decimal comma because
// the store is given this Russian locale.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// A history loaded with the books of a Books.ini beside it, or without one for a null `booksIni`.
struct HistoryWithBooks
{
    // Both files have to be written before anything is read, since neither ReadFromFile() nor
    // BookShelf::load() is handed the bytes. A failure does not stop the construction; it only
    // leaves `loaded` false, so every test has to verify that first.
    HistoryWithBooks(const QByteArray &history, const QByteArray &booksIni)
    {
        // The chain stops at the first step that fails. isNull() is not isEmpty(): a null array
        // writes no Books.ini, while an empty but non-null one would write an empty file.
        loaded = TestFolder::write(kHistoryFileName, history)
                 && (booksIni.isNull() || TestFolder::write(BookShelf::kFileName, booksIni))
                 && store.ReadFromFile().ok();
        // The shelf is loaded without a Books.ini too, and `loaded` must still come out true
        // there, so a missing file has to give a usable shelf and not an error.
        Result<BookShelf> shelf = BookShelf::load(russian, Fixtures::lateEvening);
        loaded = loaded && shelf;
        // The shelf may be taken out of the result only when there is one; on failure `books`
        // stays the default timeline.
        if (shelf)
            books = BookTimeline(std::move(*shelf), store);
    }

    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // store and the timeline and goes away after them.
    TestFolder folder;
    HistoryStore store{russian, Fixtures::lateEvening};
    BookTimeline books;
    bool loaded = false;
};

// Fixtures::changeOfBook() loaded, with Fixtures::booksWithChange() beside it or without it.
struct ChangeOfBook : HistoryWithBooks
{
    explicit ChangeOfBook(bool withBooksIni)
        : HistoryWithBooks(Fixtures::changeOfBook(), withBooksIni ? Fixtures::booksWithChange() : QByteArray())
    {
    }
};

// A clock that stands still, so that the page says 0 seconds.
QDateTime pageMoment()
{
    return QDateTime(QDate(2024, 5, 14), QTime(12, 0, 0));
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name and
// "_data" after it. Renaming one of a pair without the other breaks the link between them.
class BookFiguresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void periodFiguresAcrossAChange_data();
    void periodFiguresAcrossAChange();
    void paceAcrossAChange_data();
    void paceAcrossAChange();
    void summaryAcrossAChange_data();
    void summaryAcrossAChange();
    void pageAcrossAChange();
    void figuresBeyond16Bits();
    void chartRisesAsTheFigures_data();
    void chartRisesAsTheFigures();
};

void BookFiguresTest::periodFiguresAcrossAChange_data()
{
    QTest::addColumn<bool>("withBooksIni");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("periodRead");
    // The two lists hold one entry for each of the six books, in order; the title and total
    // columns belong to book 3 alone.
    QTest::addColumn<QStringList>("pagesRead");
    QTest::addColumn<QStringList>("percents");
    QTest::addColumn<QString>("title");  // book 3's
    QTest::addColumn<QString>("total");  // book 3's

    // The title expected is that of the book standing at the period's end, so a period that starts
    // in the old book and ends in the new one shows the new title.
    const QString oldTitle = u"Энциклопедия Linux"_s;
    const QString newTitle = u"Пикник «на обочине» & <Ω>"_s;
    // The period's pages are the sum over the books, 7 + 84 + 9 = 100. A percent is the pages
    // gained over the book's total at the period's end: 84 / 984 = 8.5 %.
    QTest::newRow("before the change") << true << 0 << 1 << u"100"_s << QStringList{u"7"_s, u"0"_s, u"84"_s, u"0"_s, u"9"_s, u"0"_s}
                                       << QStringList{u"+2,7%"_s, u"+0%"_s, u"+8,5%"_s, u"+0%"_s, u"+1,7%"_s, u"+0%"_s}
                                       << oldTitle << u"984"_s;
    // The new book counts from 0; the old one's last 84 pages were read in the period too.
    QTest::newRow("across the change") << true << 0 << 3 << u"265"_s
                                       << QStringList{u"27"_s, u"0"_s, u"120"_s, u"15"_s, u"19"_s, u"0"_s}
                                       << QStringList{u"+10,3%"_s, u"+0%"_s, u"+49,8%"_s, u"+3,7%"_s, u"+3,6%"_s, u"+0%"_s}
                                       << newTitle << u"241"_s;
    // The new book stands at 40 of 241 pages here, which is 16.6 %. The three short periods add up
    // to the long one: 100 + 55 + 110 = 265. The books' own figures across the change give only
    // 181; the old book's 84 pages make up the rest.
    QTest::newRow("from the old book's end to the new one")
        << true << 1 << 2 << u"55"_s << QStringList{u"10"_s, u"0"_s, u"40"_s, u"5"_s, u"0"_s, u"0"_s}
        << QStringList{u"+3,8%"_s, u"+0%"_s, u"+16,6%"_s, u"+1,2%"_s, u"+0%"_s, u"+0%"_s} << newTitle << u"241"_s;
    // The new book stands at both ends, so its figure is a plain difference: 120 - 40 = 80 pages,
    // 33.2 % of 241.
    QTest::newRow("after the change") << true << 2 << 3 << u"110"_s
                                      << QStringList{u"10"_s, u"0"_s, u"80"_s, u"10"_s, u"10"_s, u"0"_s}
                                      << QStringList{u"+3,8%"_s, u"+0%"_s, u"+33,2%"_s, u"+2,5%"_s, u"+1,9%"_s, u"+0%"_s}
                                      << newTitle << u"241"_s;
    // Without Books.ini the program knows of no change: the design's title and its arithmetic.
    QTest::newRow("across, without Books.ini")
        << false << 0 << 3 << u"-719"_s << QStringList{u"27"_s, u"0"_s, u"-780"_s, u"15"_s, u"19"_s, u"0"_s}
        << QStringList{u"+10,3%"_s, u"+0%"_s, u"+-323,7%"_s, u"+3,7%"_s, u"+3,6%"_s, u"+0%"_s} << oldTitle << u"241"_s;
}

// Without Books.ini book 3 is a single book that falls from 900 pages to 120. That gives -780
// pages and -780 / 241 = -323.7 %, which the fixed plus sign turns into "+-323,7%".
void BookFiguresTest::periodFiguresAcrossAChange()
{
    QFETCH(bool, withBooksIni);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, periodRead);
    QFETCH(QStringList, pagesRead);
    QFETCH(QStringList, percents);
    QFETCH(QString, title);
    QFETCH(QString, total);

    const ChangeOfBook history(withBooksIni);
    QVERIFY(history.loaded);
    // The columns are int because a bare number streamed into a row is an int and Qt Test wants
    // the types to match; the cast to the index type happens here.
    const Result<PeriodFigures> figures =
        periodFigures(history.store, qint16(start), qint16(end), history.books);
    QVERIFY2(figures, qPrintable(figures ? QString() : figures.text()));
    QCOMPARE(figures->periodRead, periodRead);
    // Collected into lists first, so that one comparison covers the values of all books and their
    // number.
    QStringList shownRead;
    QStringList shownPercents;
    for (const BookPeriodFigures &book : figures->books) {
        shownRead << book.pagesRead;
        shownPercents << book.percent;
    }
    QCOMPARE(shownRead, pagesRead);
    QCOMPARE(shownPercents, percents);
    QCOMPARE(figures->books[2].title, title);
    QCOMPARE(figures->books[2].pagesTotal, total);
    QCOMPARE(figures->books[0].title, u"JavaScript 1.5 - Учебный курс"_s);
}

void BookFiguresTest::paceAcrossAChange_data()
{
    QTest::addColumn<bool>("withBooksIni");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("thirdBookTip");

    // 265 pages / 6 days = 44.2 a day, and 1743 / 44.2 = 39.5 is rounded up to 40 days, counted
    // from 14.05.2024. Book 3's tip uses the new book's pages alone: 120 / 6 = 20 a day, 121 pages
    // left, so 7 days.
    QTest::newRow("across the change") << true << 0 << 3 << u"За 6 дней — 44,2 стр. в день"_s
                                       << u"До конца книжек 1743 стр.: при этом темпе около 40 дней, до 23.06.2024"_s
                                       << u"Книжка 3: при этом темпе дочитана около 21.05.2024"_s;
    // This period's days are counted from 11.05.2024, so the forecast starts at the period's end
    // and not at a common "today". 1853 / 27.5 = 67.4 becomes 68 days; book 3 has 201 pages left
    // at 20 a day, so 11 days.
    QTest::newRow("from the old book's end to the new one")
        << true << 1 << 2 << u"За 2 дня — 27,5 стр. в день"_s
        << u"До конца книжек 1853 стр.: при этом темпе около 68 дней, до 18.07.2024"_s
        << u"Книжка 3: при этом темпе дочитана около 22.05.2024"_s;
    // The sum is -719 here. Without a positive pace there is nothing to divide by, so a message
    // replaces the rate and the forecasts stay empty.
    QTest::newRow("across, without Books.ini") << false << 0 << 3 << u"Темп не показан: за период страниц не прибавилось."_s
                                               << QString() << QString();
}

void BookFiguresTest::paceAcrossAChange()
{
    QFETCH(bool, withBooksIni);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, rate);
    QFETCH(QString, remaining);
    QFETCH(QString, thirdBookTip);

    const ChangeOfBook history(withBooksIni);
    QVERIFY(history.loaded);
    const PeriodPace pace = periodPace(history.store, qint16(start), qint16(end), history.books);
    QCOMPARE(pace.rate, rate);
    QCOMPARE(pace.remaining, remaining);
    QCOMPARE(pace.bookTips[2], thirdBookTip);
}

void BookFiguresTest::summaryAcrossAChange_data()
{
    QTest::addColumn<bool>("withBooksIni");
    QTest::addColumn<QString>("pagesRead");
    QTest::addColumn<QString>("remaining");
    // The pages read match those of periodFigures() from snapshot 0 to 3, in both rows, because
    // the summary covers the whole history.
    QTest::newRow("with Books.ini") << true << u"265"_s << u"1902"_s;
    QTest::newRow("without Books.ini") << false << u"-719"_s << u"2802"_s;
}

void BookFiguresTest::summaryAcrossAChange()
{
    QFETCH(bool, withBooksIni);
    QFETCH(QString, pagesRead);
    QFETCH(QString, remaining);

    const ChangeOfBook history(withBooksIni);
    QVERIFY(history.loaded);
    const HistorySummary summary = summarize(history.store, history.books);
    QCOMPARE(summary.records, u"4"_s);
    QCOMPARE(summary.pagesRead, pagesRead);
    QCOMPARE(summary.remaining, remaining);
}

// Takes titles and ratings from the period figures and compares the page built with them, byte for
// byte, with the expected file.
void BookFiguresTest::pageAcrossAChange()
{
    const ChangeOfBook history(true);
    QVERIFY(history.loaded);
    const Result<PeriodFigures> figures = periodFigures(history.store, 0, 3, history.books);
    QVERIFY(figures);
    // `per2_index` counts from the second snapshot, so 2 means snapshot 3, the same end that
    // periodFigures() was given above.
    BooksPageInput input{.store = history.store, .per1_index = 0, .per2_index = 2, .titles = {}, .shownRatings = {},
                         .clock = pageMoment, .books = history.books};
    for (int book = 0; book < kBookCount; ++book) {
        input.titles[book] = figures->books[book].title;
        input.shownRatings[book] = figures->books[book].rating;
    }
    const Result<QByteArray> page = buildBooksPage(input);
    QVERIFY2(page, qPrintable(page ? QString() : page.text()));
    QFile expected(QFINDTESTDATA("data/books-change.html"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(*page, expected.readAll());
}

// Books replaced on the way count in full in the period's figures, its pace and the chart.
void BookFiguresTest::figuresBeyond16Bits()
{
    const HistoryWithBooks history(Fixtures::biggestBooksReplaced(), Fixtures::biggestBooksOfSlot1());
    QVERIFY(history.loaded);
    const Result<PeriodFigures> figures = periodFigures(history.store, 0, 3, history.books);
    QVERIFY2(figures, qPrintable(figures.text()));
    // 98301 is 3 * 32767, three books of the greatest 16-bit size, so a sum kept in 16 bits would
    // give a wrong figure.
    QCOMPARE(figures->periodRead, u"98301"_s);
    QCOMPARE(figures->books[0].title, u"Веди"_s);

    const PeriodPace pace = periodPace(history.store, 0, 3, history.books);
    // 98301 / 2 = 49150.5 pages a day. The 500 pages left need a small part of a day, which is
    // rounded up to 1.
    QCOMPARE(pace.rate, u"За 2 дня — 49150,5 стр. в день"_s);
    QCOMPARE(pace.remaining, u"До конца книжек 500 стр.: при этом темпе около 1 день, до 04.01.2024"_s);

    HistoryChartModel chart;
    chart.setBooks(history.books);
    chart.build(history.store, 100);
    // The chart adds up across replacements in the same way: 2 * 32767 = 65534 at snapshot 2 and
    // 98301 at its highest.
    QCOMPARE(chart.greatest(), 98301);
    QCOMPARE(chart.pagesOf(2), 65534);
}

void BookFiguresTest::chartRisesAsTheFigures_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QList<qint64>>("plotted");
    QTest::addColumn<QString>("pagesRead");  // of the whole history, as the main window shows it

    // Book 3 is A (500 pages) until 03.03.2024, then B (300); the other books stand at 10 pages.
    const auto at = [](int read, int total, const QByteArray &date) {
        return Fixtures::snapshotOf({10, 10, read, 10, 10, 10}, {100, 100, total, 100, 100, 100}, date);
    };
    // The five other books add 50 to each point: 100 + 50 = 150 and 450 + 50 = 500. A's 450 pages
    // then stay under B's: 450 + 20 + 50 = 520 and 450 + 280 + 50 = 780. A's last 50 pages were
    // never recorded and are not counted. The pages read are 780 - 150 = 630.
    QTest::newRow("dates in order")
        << at(100, 500, "01.03.2024 10:00:00") + at(450, 500, "02.03.2024 10:00:00")
               + at(20, 300, "03.03.2024 10:00:00") + at(280, 300, "04.03.2024 10:00:00")
        << QList<qint64>{150, 500, 520, 780} << u"630"_s;
    // The third snapshot's date goes back into A's time: A is read on from its 100 pages, and B's
    // 20 pages stay counted.
    QTest::newRow("a date back in the first book's time")
        << at(100, 500, "01.03.2024 10:00:00") + at(20, 300, "04.03.2024 10:00:00")
               + at(150, 500, "02.03.2024 10:00:00") + at(60, 300, "05.03.2024 10:00:00")
        << QList<qint64>{150, 170, 220, 380} << u"230"_s;
}

// The chart rises from its first snapshot by the pages read that the main window and the period
// window show for the same span.
void BookFiguresTest::chartRisesAsTheFigures()
{
    QFETCH(QByteArray, history);
    QFETCH(QList<qint64>, plotted);
    QFETCH(QString, pagesRead);

    // B holds from the day of the change itself: a snapshot of 03.03.2024 already belongs to B.
    const HistoryWithBooks loaded(history, u"3: A; 500\n3 с 03.03.2024: B; 300\n"_s.toUtf8());
    QVERIFY(loaded.loaded);
    HistoryChartModel chart;
    chart.setBooks(loaded.books);
    chart.build(loaded.store, 100);
    QList<qint64> shown;
    for (int snapshot = 0; snapshot < chart.snapshots(); ++snapshot)
        shown << chart.pagesOf(snapshot);
    QCOMPARE(shown, plotted);
    QCOMPARE(summarize(loaded.store, loaded.books).pagesRead, pagesRead);
    // Starts at `end` 0, so a period of a single snapshot is covered too and must read "0".
    for (qint16 end = 0; end < loaded.store.quantity(); ++end) {
        const Result<PeriodFigures> figures = periodFigures(loaded.store, 0, end, loaded.books);
        QVERIFY2(figures, qPrintable(figures.text()));
        QCOMPARE(figures->periodRead, QString::number(plotted[end] - plotted[0]));
    }
}

// Starts a core application only, so the tests need no display. The .moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(BookFiguresTest)
#include "tst_book_figures.moc"
