// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/book_shelf.h"
#include "history/codepage.h"
#include "history_fixtures.h"
#include "test_folder.h"
#include "ui/history_chart.h"
#include "ui/period_stats.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace WindowDriver;
using Fixtures::AnalysedHistory;

namespace {

// Checks how a change of book partway through a history shows in the main window's totals, the
// chart, the period window and the page made from it. Each test first writes its files into a
// fresh TestFolder and only then builds AnalysedHistory, because the analysis takes what the
// folder holds at that moment. The expected figures come in pairs, with Books.ini and without it
// or with one that is refused, so a change that is not counted shows up as a drop in pages. After
// every row, cleanup waits until no window is left over.
const QString kNewTitle = u"Пикник «на обочине» & <Ω>"_s;

// Books count from 0 here but from 1 in Books.ini: the title on a line "5: ..." is read back with
// book 4.
QString bookText(const QWidget *window, const QString &kind, int book)
{
    return labelText(window, FormDesign::arrayName(kind, book));
}

// One faulty line discards the whole of Books.ini, so the message gives a single reason and says
// that the program's own books are shown instead.
QString booksFault(const QString &why)
{
    return u"Список книжек Books.ini не прочитан: "_s + why
           + u". Пока он не исправлен, показаны книжки программы; файл оставлен как есть."_s;
}

} // namespace

class BooksWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void analysisReadsBooksIni_data();
    void analysisReadsBooksIni();
    void chartAcrossAChange_data();
    void chartAcrossAChange();
    void periodWindowAcrossAChange();
    void periodWindowCutsALongTitle();
};

void BooksWindowsTest::initTestCase()
{
    failTheTestOnAFailedStep();
}

void BooksWindowsTest::cleanup()
{
    // Retries instead of comparing once, since a closed window may be deleted only when the event
    // loop runs again.
    QTRY_COMPARE(leftOverWindows(), QString());
}

void BooksWindowsTest::analysisReadsBooksIni_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QByteArray>("booksIni");  // none when null
    QTest::addColumn<QString>("pagesRead");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QStringList>("messages");

    const QByteArray change = Fixtures::changeOfBook();
    // Pages read are the last snapshot's less the first's: 340 - 1059 = -719 when the new book's
    // pages follow the old one's uncorrected.
    QTest::newRow("no Books.ini") << change << QByteArray() << u"-719"_s << u"2802"_s << QStringList();
    // With the replaced book's 984 pages still counted, the last snapshot stands at 1324, and 1324
    // - 1059 = 265.
    QTest::newRow("a change of book") << change << Fixtures::booksWithChange() << u"265"_s << u"1902"_s << QStringList();
    QTest::newRow("an unreadable line: the design's books")
        << change << Fixtures::booksWithChange() + "3 с 20.05.2024 Dune; 612\r\n" << u"-719"_s << u"2802"_s
        << QStringList{booksFault(u"строка 4: нет двоеточия после номера книжки (ожидается «N: название; страниц» или "
                                  u"«N с дата: название; страниц»)"_s)};
    QTest::newRow("dated lines out of order")
        << change << Fixtures::booksWithChange() + u"3 с 01.05.2024: Dune; 612\r\n"_s.toUtf8() << u"-719"_s << u"2802"_s
        << QStringList{booksFault(u"строка 4: дата раньше, чем у той же книжки 3 в строке 3"_s)};
    // The null history means that no history file is written, so both totals stay empty. The order
    // of the list matters: the history's message comes before the one about Books.ini.
    QTest::newRow("after the history's own message")
        << QByteArray() << "1: A; 5\n1: B; 6\n"_ba << QString() << QString()
        << QStringList{u"Файл истории отсутствует. Введите начальные значения."_s,
                       booksFault(u"строка 2: у книжки 1 уже есть строка без даты, строка 1"_s)};
}

void BooksWindowsTest::analysisReadsBooksIni()
{
    QFETCH(QByteArray, history);
    QFETCH(QByteArray, booksIni);
    QFETCH(QString, pagesRead);
    QFETCH(QString, remaining);
    QFETCH(QStringList, messages);

    // Declared before the windows and so destroyed after them: the folder outlasts everything that
    // works in it.
    TestFolder folder;
    // Null, not empty, stands for a missing file; an empty array that is not null would still
    // create a file of no bytes.
    if (!history.isNull())
        QVERIFY(TestFolder::write(HistoryStore::kFileName, history));
    if (!booksIni.isNull())
        QVERIFY(TestFolder::write(BookShelf::kFileName, booksIni));
    AnalysedHistory analysed;
    QCOMPARE(analysed.messages.texts(), messages);
    QCOMPARE(labelText(&analysed.form, u"TotalPagesRead"_s), pagesRead);
    QCOMPARE(labelText(&analysed.form, u"Remain"_s), remaining);
    // Nothing is written in its place.
    QCOMPARE(TestFolder::read(BookShelf::kFileName), booksIni);
    if (QWidget *entry = openWindow(u"AddForm"_s))
        entry->close();
}

void BooksWindowsTest::chartAcrossAChange_data()
{
    QTest::addColumn<bool>("withBooksIni");
    QTest::addColumn<QList<int>>("pages");
    // The 984 pages of the book replaced stay counted after it.
    QTest::newRow("with Books.ini") << true << QList<int>{1059, 1159, 1214, 1324};
    // The last two snapshots lack the replaced book's 984 pages: 1214 - 984 = 230 and 1324 - 984 =
    // 340.
    QTest::newRow("without Books.ini") << false << QList<int>{1059, 1159, 230, 340};
}

void BooksWindowsTest::chartAcrossAChange()
{
    QFETCH(bool, withBooksIni);
    QFETCH(QList<int>, pages);

    TestFolder folder;
    QVERIFY(TestFolder::write(HistoryStore::kFileName, Fixtures::changeOfBook()));
    if (withBooksIni)
        QVERIFY(TestFolder::write(BookShelf::kFileName, Fixtures::booksWithChange()));
    AnalysedHistory history;
    const HistoryChartModel &model = control<HistoryChart>(&history.form, u"HistoryChart"_s)->model();
    QList<int> plotted;
    for (int snapshot = 0; snapshot < model.snapshots(); ++snapshot)
        plotted << model.pagesOf(snapshot);
    QCOMPARE(plotted, pages);
    // Without Books.ini the extremes lie inside the series, 230 at the third snapshot and 1159 at
    // the second, so taking the first and last values would fail here.
    QCOMPARE(model.least(), *std::min_element(pages.begin(), pages.end()));
    QCOMPARE(model.greatest(), *std::max_element(pages.begin(), pages.end()));
}

void BooksWindowsTest::periodWindowAcrossAChange()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(HistoryStore::kFileName, Fixtures::changeOfBook()));
    QVERIFY(TestFolder::write(BookShelf::kFileName, Fixtures::booksWithChange()));
    // The clock is fixed because the page made below is compared byte for byte with a stored one.
    AnalysedHistory history([] { return QDateTime(QDate(2024, 5, 14), QTime(12, 0, 0)); });
    // The second index names a period by its start: 2 ends at snapshot 3, giving 1324 - 1059 =
    // 265, and 0 ends at snapshot 1, giving 1159 - 1059 = 100. The QPointer becomes null when the
    // window is deleted, which the end of the test relies on.
    const QPointer<PeriodStats> stats = history.showPeriod(0, 2);
    QVERIFY(stats);
    QCOMPARE(labelText(stats, u"PeriodRead"_s), u"265"_s);
    QCOMPARE(bookText(stats, u"BookName"_s, 2), kNewTitle);
    QCOMPARE(bookText(stats, u"PagesRead"_s, 2), u"120"_s);
    QCOMPARE(bookText(stats, u"PagesTotal"_s, 2), u"241"_s);
    // 120 of 241 pages is 49.79 percent, rounded to one decimal and written with a comma.
    QCOMPARE(bookText(stats, u"Percent"_s, 2), u"+49,8%"_s);
    QCOMPARE(bookText(stats, u"BookName"_s, 1), u"Война и Мир, книга 2"_s);
    // 265 pages over 6 days is 44.17 a day, shown as 44,2.
    QCOMPARE(labelText(stats, u"PaceRate"_s), u"За 6 дней — 44,2 стр. в день"_s);

    // The period before the change shows the book of its end.
    history.showPeriod(0, 0);
    QCOMPARE(labelText(stats, u"PeriodRead"_s), u"100"_s);
    QCOMPARE(bookText(stats, u"BookName"_s, 2), u"Энциклопедия Linux"_s);
    QCOMPARE(bookText(stats, u"PagesTotal"_s, 2), u"984"_s);

    // The page of the period across the change is the one its figures give.
    history.showPeriod(0, 2);
    // Stands in for opening the page and reports success, so no browser starts; it has to be set
    // before the click.
    stats->setPageOpener([](const QString &) { return true; });
    click(stats, u"Command2"_s);
    QTRY_VERIFY(stats.isNull());
    QCOMPARE(history.messages.texts(), QStringList());
    QFile expected(QFINDTESTDATA("data/books-change.html"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(TestFolder::read(u"books.html"_s), expected.readAll());
}

void BooksWindowsTest::periodWindowCutsALongTitle()
{
    const QString title = u"Очень длинное название книжки, которое не умещается в строку окна: том второй"_s;
    TestFolder folder;
    QVERIFY(TestFolder::write(HistoryStore::kFileName, Fixtures::changeOfBook()));
    QVERIFY(TestFolder::write(BookShelf::kFileName, u"5: "_s.toUtf8() + title.toUtf8() + "; 523\n"));
    AnalysedHistory history;
    const QPointer<PeriodStats> stats = history.showPeriod(0, 2);
    QVERIFY(stats);
    QLabel *name = control<QLabel>(stats, FormDesign::arrayName(u"BookName"_s, 4));
    QVERIFY(name->text().endsWith(u'…'));
    // The ellipsis is a single character, so chopping one leaves the part that must be the title's
    // own beginning.
    QVERIFY(title.startsWith(name->text().chopped(1)));
    QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
    QCOMPARE(name->toolTip(), title);
    QCOMPARE(accessibleName(name), title);
    // A title that fits is shown whole, with nothing more to say.
    QLabel *fits = control<QLabel>(stats, FormDesign::arrayName(u"BookName"_s, 0));
    QCOMPARE(fits->text(), u"JavaScript 1.5 - Учебный курс"_s);
    QCOMPARE(fits->toolTip(), QString());

    // The page has it whole.
    stats->setPageOpener([](const QString &) { return true; });
    click(stats, u"Command2"_s);
    QTRY_VERIFY(stats.isNull());
    // The page is not searched as UTF-8: the title has to be encoded the way the page is before
    // its bytes can be found.
    QVERIFY(TestFolder::read(u"books.html"_s).contains(Codepage::encode(title).value()));
}

// The moc file is included at the end because the Q_OBJECT class is defined in this source file,
// not in a header.
QTEST_MAIN(BooksWindowsTest)
#include "tst_books_windows.moc"
