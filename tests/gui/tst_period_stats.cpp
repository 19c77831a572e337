// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_fixtures.h"
#include "nested_folders.h"
#include "test_folder.h"
#include "ui/period_stats.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QGroupBox>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

using namespace Qt::StringLiterals;
using namespace WindowDriver;
using Fixtures::AnalysedHistory;

namespace {

// Given to the store that designState makes by hand. The Russian locale writes a decimal comma, as
// in the "+9,6%" that other tests expect.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// Controls repeated for the books are named kind(index) with the index from 0: kind "PagesRead"
// and book 5 read the label PagesRead(5), which belongs to the frame titled "Книжка 6".
QString bookText(const QWidget *window, const QString &kind, int book)
{
    return labelText(window, FormDesign::arrayName(kind, book));
}

// Records the files that would have been opened for the user.
struct OpenedPages
{
    QStringList files;
    // What the opener reports to the window; false plays a viewer that did not start. It is read
    // at each call, so it may also be changed after opener() was handed over.
    bool starts = true;
    // The returned function keeps a pointer to this object, not a copy of it. The object therefore
    // has to stay where it is and outlive the last click that can open a page.
    PageOpener opener()
    {
        return [this](const QString &file) {
            files << file;
            return starts;
        };
    }
};

} // namespace

// Most tests take the same path: write History.ini into a fresh TestFolder, let AnalysedHistory
// load it, call showPeriod with positions in the two lists, then read labels by name or press a
// button. Messages to the user are collected in history.messages instead of waiting for an answer,
// so a test can compare their texts. Tests that press "HTML" either put in an OpenedPages opener
// first or keep xdg-open off the PATH, so that no browser starts.
class PeriodStatsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void designState_data();
    void designState();
    void shownWindowKeepsItsDesign();
    void showsThePeriod();
    void showsPeriodsInAnyOrder_data();
    void showsPeriodsInAnyOrder();
    void showingAgainRefillsTheOneWindow();
    void closedWindowStartsFromItsDesign();
    void showsRatingsAsTheyStand();
    void escapeCloses();
    void refusesFiguresItCannotShow();
    void htmlWritesOpensAndCloses();
    void htmlAfterAnInvalidRating();
    void htmlAfterTheHistoryShrank();
    void reportsAViewerThatDoesNotStart_data();
    void reportsAViewerThatDoesNotStart();
    void opensThePageInAFolderOfAnyName_data();
    void opensThePageInAFolderOfAnyName();
    void showsThePaceOfTheChoice();
};

void PeriodStatsTest::initTestCase()
{
    failTheTestOnAFailedStep();
}

void PeriodStatsTest::cleanup()
{
    // Compared as text, so that a failure prints which windows are left. The retry gives closed
    // windows the turns of the event loop they may need to be deleted.
    QTRY_COMPARE(leftOverWindows(), QString());
}

void PeriodStatsTest::designState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    // Twips divided by 15, relative to the window or to the control's frame; the labels that
    // show figures are empty until the first period is shown.
    QTest::newRow("summary frame") << u"Frame1"_s << u"Статистика за период"_s << QRect(8, 0, 329, 113);
    QTest::newRow("read") << u"Label1"_s << u"Прочитано:"_s << QRect(8, 16, 81, 17);
    QTest::newRow("period read") << u"PeriodRead"_s << QString() << QRect(88, 16, 225, 17);
    // Book frames follow one another every 80 pixels: 112 for book 1 and 112 + 5 * 80 = 512 for
    // book 6. The first and the last are enough to catch a wrong step.
    QTest::newRow("book 1 frame") << u"Frame2"_s << u"Книжка 1"_s << QRect(8, 112, 329, 73);
    QTest::newRow("book 1 title") << u"Label3"_s << u"Название:"_s << QRect(8, 16, 57, 17);
    QTest::newRow("book 1 of") << u"Label4"_s << u"из"_s << QRect(104, 32, 17, 17);
    QTest::newRow("book 6 frame") << u"Frame7"_s << u"Книжка 6"_s << QRect(8, 512, 329, 73);
    // The label numbers of this frame run downwards, 25 for the title to 22 for the rating, while
    // in book 1 they run upwards from 3. They cannot be computed from the book's number and are
    // written out.
    QTest::newRow("book 6 title") << u"Label25"_s << u"Название:"_s << QRect(8, 16, 57, 17);
    QTest::newRow("book 6 name") << u"BookName(5)"_s << u"Мастер и Маргарита"_s << QRect(72, 16, 249, 17);
    QTest::newRow("book 6 read") << u"Label24"_s << u"Прочитано:"_s << QRect(8, 32, 57, 17);
    QTest::newRow("book 6 pages read") << u"PagesRead(5)"_s << QString() << QRect(72, 32, 33, 17);
    QTest::newRow("book 6 of") << u"Label23"_s << u"из"_s << QRect(104, 32, 17, 17);
    QTest::newRow("book 6 pages total") << u"PagesTotal(5)"_s << QString() << QRect(120, 32, 33, 17);
    // The name and the percentage carry sample text in the design, unlike the page counts and the
    // rating, which start empty.
    QTest::newRow("book 6 percent") << u"Percent(5)"_s << u"(**,*%)"_s << QRect(152, 32, 41, 17);
    QTest::newRow("book 6 rating caption") << u"Label22"_s << u"Рейтинг:"_s << QRect(8, 48, 49, 17);
    QTest::newRow("book 6 rating") << u"Rating(5)"_s << QString() << QRect(64, 48, 25, 17);
    QTest::newRow("html") << u"Command2"_s << u"HTML"_s << QRect(8, 592, 161, 17);
    QTest::newRow("close") << u"Command1"_s << u"Закрыть"_s << QRect(168, 592, 169, 17);
}

void PeriodStatsTest::designState()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    const HistoryStore store(russian, Fixtures::lateEvening);
    // Built without the main form and never shown: the store has loaded nothing and the choice is
    // a default one, so what is compared comes from the design alone.
    PeriodStats stats(store, [] { return PeriodChoice{}; });
    QCOMPARE(stats.windowTitle(), u"Статистика за период"_s);
    QCOMPARE(stats.size(), QSize(344, 615));
    QCOMPARE(stats.windowType(), Qt::Tool);

    QWidget *widget = control(&stats, name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    // The caption sits in a different property for each kind of control: text for labels and
    // buttons, title for frames. The column has one name for all three.
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), caption);
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), caption);
    else if (auto *frame = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(frame->title(), caption);
}

void PeriodStatsTest::shownWindowKeepsItsDesign()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    AnalysedHistory history;
    // Position 0 in both lists is snapshot 0 to snapshot 1, because the end list leaves out the
    // first snapshot.
    PeriodStats *stats = history.showPeriod(0, 0);
    QVERIFY(stats);
    // Opened by the main window: a window of its own beside it, its percentages green and bold.
    QCOMPARE(stats->windowTitle(), u"Статистика за период"_s);
    // The same numbers as in designState, now after the window was filled and shown, so a layout
    // or a long text that stretched it would be noticed.
    QCOMPARE(stats->size(), QSize(344, 615));
    QCOMPARE(stats->windowType(), Qt::Tool);
    // Not modal, so the main window can still be used, even to delete a snapshot of the period,
    // which htmlAfterTheHistoryShrank does. With no parent widget, Qt's parent and child deletion
    // does not cover this window.
    QVERIFY(!stats->isModal());
    QVERIFY(!stats->parentWidget());
    for (int book = 0; book < kBookCount; ++book) {
        const QLabel *percent = control<QLabel>(stats, FormDesign::arrayName(u"Percent"_s, book));
        QCOMPARE(percent->palette().color(QPalette::WindowText), QColor(0, 192, 0));
        QVERIFY(percent->font().bold());
        QCOMPARE(percent->geometry(), QRect(152, 32, 41, 17));
    }
}

void PeriodStatsTest::showsThePeriod()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    AnalysedHistory history;
    PeriodStats *stats = history.showPeriod(0, 0);
    QVERIFY(stats);
    // The sum over the books: 25 + 0 + 12 + 0 + 19 + 0 = 56.
    QCOMPARE(labelText(stats, u"PeriodRead"_s), u"56"_s);
    const QStringList read{u"25"_s, u"0"_s, u"12"_s, u"0"_s, u"19"_s, u"0"_s};
    const QStringList totals{u"261"_s, u"654"_s, u"984"_s, u"403"_s, u"523"_s, u"1"_s};
    // Pages of the period over the book's total, rounded to one decimal: 25 / 261 is 9,58 and
    // shows as 9,6; 19 / 523 is 3,63 and shows as 3,6. A zero is written without decimals.
    const QStringList percents{u"+9,6%"_s, u"+0%"_s, u"+1,2%"_s, u"+0%"_s, u"+3,6%"_s, u"+0%"_s};
    // The "*" of book 6 is shown just as the file has it; ratings are passed on as text.
    const QStringList ratings{u"9"_s, u"8"_s, u"7"_s, u"9"_s, u"8"_s, u"*"_s};
    for (int book = 0; book < kBookCount; ++book) {
        QCOMPARE(bookText(stats, u"PagesRead"_s, book), read[book]);
        QCOMPARE(bookText(stats, u"PagesTotal"_s, book), totals[book]);
        QCOMPARE(bookText(stats, u"Percent"_s, book), percents[book]);
        QCOMPARE(bookText(stats, u"Rating"_s, book), ratings[book]);
    }
    QCOMPARE(bookText(stats, u"BookName"_s, 3), u"Эффективная работа с PHP4"_s);
    QCOMPARE(history.messages.shown.size(), 0);
}

void PeriodStatsTest::showsRatingsAsTheyStand()
{
    TestFolder folder;
    QByteArray bytes = Fixtures::twoSnapshots();
    // The date at the end of the pattern ties the change to the last snapshot, whose ratings stand
    // right before it. QByteArray::replace does nothing when the pattern is not found, in which
    // case the check of the text below fails.
    bytes.replace("\r\n7\r\n9\r\n8\r\n*\r\n20.04", "\r\n7\r\n<b>9</b>\r\n8\r\n*\r\n20.04");
    QVERIFY(TestFolder::write(u"History.ini"_s, bytes));
    AnalysedHistory history;
    PeriodStats *stats = history.showPeriod(0, 0);
    QVERIFY(stats);
    const QLabel *rating = control<QLabel>(stats, u"Rating(3)"_s);
    QCOMPARE(rating->text(), u"<b>9</b>"_s);
    // Left on its default, a QLabel guesses from the text whether it is rich text, and these tags
    // would turn into a bold 9.
    QCOMPARE(rating->textFormat(), Qt::PlainText);
    // Taken for HTML, the tags would not take up room.
    QVERIFY(rating->sizeHint().width() >= rating->fontMetrics().horizontalAdvance(rating->text()));
}

void PeriodStatsTest::escapeCloses()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    AnalysedHistory history;
    // The window is deleted once it closes, so a plain pointer would dangle; QPointer turns null
    // at that moment, and this is what the retry below waits for.
    const QPointer<PeriodStats> stats = history.showPeriod(0, 0);
    QVERIFY(stats);
    QVERIFY(QTest::qWaitForWindowActive(stats));
    QTest::keyClick(stats, Qt::Key_Escape);
    QTRY_VERIFY(stats.isNull());
    // Escape has to close only the small window and leave the main one open.
    QVERIFY(history.form.isVisible());
}

void PeriodStatsTest::showsPeriodsInAnyOrder_data()
{
    // Both are positions in the lists, not snapshot numbers: start position p is snapshot p, end
    // position p is snapshot p + 1.
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<int>("endPosition");
    QTest::addColumn<QString>("periodRead");
    QTest::addColumn<QString>("firstBookRead");
    QTest::addColumn<QString>("firstBookPercent");
    // Snapshot k has read k + book of 1000 pages in each book.
    QTest::newRow("the same snapshot") << 2 << 1 << u"0"_s << u"0"_s << u"+0%"_s;
    // From snapshot 3 back to snapshot 1: 2 pages fewer in each of 6 books gives -12, and -2 of
    // 1000 is -0,2%. The plus sign is put before the number whatever its sign, hence "+-".
    QTest::newRow("start after end") << 3 << 0 << u"-12"_s << u"-2"_s << u"+-0,2%"_s;
    QTest::newRow("positions 0 and 1 compare snapshots 0 and 2") << 0 << 1 << u"12"_s << u"2"_s << u"+0,2%"_s;
}

void PeriodStatsTest::showsPeriodsInAnyOrder()
{
    QFETCH(int, startPosition);
    QFETCH(int, endPosition);
    QFETCH(QString, periodRead);
    QFETCH(QString, firstBookRead);
    QFETCH(QString, firstBookPercent);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(5)));
    AnalysedHistory history;
    PeriodStats *stats = history.showPeriod(startPosition, endPosition);
    QVERIFY(stats);
    QCOMPARE(labelText(stats, u"PeriodRead"_s), periodRead);
    QCOMPARE(bookText(stats, u"PagesRead"_s, 0), firstBookRead);
    QCOMPARE(bookText(stats, u"Percent"_s, 0), firstBookPercent);
    // A rating of two digits has to come through whole.
    QCOMPARE(bookText(stats, u"Rating"_s, 4), u"10"_s);
}

void PeriodStatsTest::showingAgainRefillsTheOneWindow()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(5)));
    AnalysedHistory history;
    PeriodStats *first = history.showPeriod(0, 0);
    PeriodStats *second = history.showPeriod(0, 3);
    QCOMPARE(second, first);
    // Snapshot 0 to snapshot 4: 4 pages in each of 6 books. The first call chose snapshots 0 and 1
    // and would have left 6 here.
    QCOMPARE(labelText(second, u"PeriodRead"_s), u"24"_s);
    int windows = 0;
    // Equal pointers do not rule out a further window made on the way, so the top-level ones are
    // counted by object name, hidden ones included.
    for (QWidget *window : QApplication::topLevelWidgets())
        windows += window->objectName() == u"PeriodStats" ? 1 : 0;
    QCOMPARE(windows, 1);
}

void PeriodStatsTest::closedWindowStartsFromItsDesign()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(3)));
    AnalysedHistory history;
    const QPointer<PeriodStats> first = history.showPeriod(0, 1);
    click(first, u"Command1"_s);
    // The second period may be asked for only after the first window is really gone; otherwise
    // this could pass by refilling the old window, the case of the test above.
    QTRY_VERIFY(first.isNull());
    PeriodStats *second = history.showPeriod(1, 1);
    QVERIFY(second);
    // Snapshot 1 to snapshot 2: 1 page in each of 6 books.
    QCOMPARE(labelText(second, u"PeriodRead"_s), u"6"_s);
    QCOMPARE(bookText(second, u"BookName"_s, 0), u"JavaScript 1.5 - Учебный курс"_s);
}

void PeriodStatsTest::refusesFiguresItCannotShow()
{
    TestFolder folder;
    QByteArray bytes = Fixtures::twoSnapshots();
    // The pattern is the last page total, 1, followed by the first three ratings. With a total of
    // 0 the book's percentage would be a division by zero.
    bytes.replace("\r\n1\r\n9\r\n8\r\n7\r\n", "\r\n0\r\n9\r\n8\r\n7\r\n"); // book 6 of 0 pages at the end
    QVERIFY(TestFolder::write(u"History.ini"_s, bytes));
    AnalysedHistory history;
    // showPeriod gives null when no window was shown. The message counts books from 1, so index 5
    // is named as 6.
    QVERIFY(!history.showPeriod(0, 0));
    QCOMPARE(history.messages.texts(), QStringList{u"Статистику за период показать нельзя: в книжке 6 всего 0 страниц."_s});
}

void PeriodStatsTest::htmlWritesOpensAndCloses()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    // An earlier page of 20000 bytes: if the new one were written over it without cutting the
    // file, the rest would follow </HTML> and the checks of the ending and of the line count would
    // fail.
    QVERIFY(TestFolder::write(u"books.html"_s, QByteArray(20000, 'x')));
    AnalysedHistory history;
    const QPointer<PeriodStats> stats = history.showPeriod(0, 0);
    OpenedPages opened;
    // Has to be set before the click, which opens the page at once.
    stats->setPageOpener(opened.opener());
    click(stats, u"Command2"_s);

    QCOMPARE(history.messages.shown.size(), 0);
    // Opened exactly once, by the bare name relative to the current folder.
    QCOMPARE(opened.files, QStringList{u"books.html"_s});
    QTRY_VERIFY(stats.isNull());
    const QByteArray page = TestFolder::read(u"books.html"_s);
    QCOMPARE(Fixtures::lineCount(page), 93);
    QVERIFY(page.endsWith("</HTML>\r\n"));
    // The page has 13 lines before the books and 11 for each book, so 13 + 2 lies in book 1. The
    // text is compared as bytes, which checks the page's encoding along with its words.
    QCOMPARE(Fixtures::lineAt(page, 13 + 2),
             QByteArray("<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>JavaScript 1.5 - \xd3\xf7\xe5\xe1\xed\xfb\xe9 "
                        "\xea\xf3\xf0\xf1</FONT></CENTER></TD></TR>"));
    // Two books of 11 lines are skipped, so this is book 3, whose 12 pages of 984 give 1,2%.
    QCOMPARE(Fixtures::lineAt(page, 13 + 11 * 2 + 4),
             QByteArray("<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT ID='perc1' SIZE='2'>1,2% <FONT COLOR='GREEN' ><B>"
                        "+1,2%</B></FONT></FONT></CENTER></TD></TR>"));
    // After the 6 * 11 = 66 lines of the books: the dates of the two snapshots compared, in the
    // order start, end.
    QCOMPARE(Fixtures::lineAt(page, 13 + 66 + 7 + 3),
             QByteArray("<p><CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>Stats period:<B>19.04.2003 0:03:56</B> to "
                        "<B>20.04.2003 21:15:02</B></FONT></CENTER>"));
}

void PeriodStatsTest::htmlAfterAnInvalidRating()
{
    TestFolder folder;
    QByteArray bytes = Fixtures::twoSnapshots();
    bytes.replace("\r\n9\r\n8\r\n7\r\n9\r\n", "\r\n9\r\n8\r\n7\r\n09\r\n"); // book 4 rated "09" at the end
    QVERIFY(TestFolder::write(u"History.ini"_s, bytes));
    AnalysedHistory history;
    const QPointer<PeriodStats> stats = history.showPeriod(0, 0);
    // The window shows a rating it cannot use without complaint; only making the page checks it.
    QCOMPARE(bookText(stats, u"Rating"_s, 3), u"09"_s);
    OpenedPages opened;
    stats->setPageOpener(opened.opener());
    click(stats, u"Command2"_s);

    QCOMPARE(history.messages.texts(), QStringList{u"Неправильное значение рейтинга"_s});
    QCOMPARE(history.messages.shown[0].title, u"Brevikon"_s);
    QCOMPARE(history.messages.shown[0].icon, QMessageBox::Warning);
    // The page is not written, yet the opener is still called with its name and the window still
    // closes, so a bad rating does not break off the rest of the click.
    QVERIFY(!QFile::exists(u"books.html"_s));
    QCOMPARE(opened.files, QStringList{u"books.html"_s});
    QTRY_VERIFY(stats.isNull());
}

void PeriodStatsTest::htmlAfterTheHistoryShrank()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(3)));
    QVERIFY(TestFolder::write(u"books.html"_s, "earlier page"));
    AnalysedHistory history;
    // Snapshot 1 to snapshot 2, the last of three. After the deletion two are left, numbered 0 and
    // 1, and the end of the period points past them.
    PeriodStats *stats = history.showPeriod(1, 1);
    OpenedPages opened;
    stats->setPageOpener(opened.opener());
    // Deleting snapshot 1 under the open window leaves its period's end (snapshot 2) behind.
    choose(control<QComboBox>(&history.form, u"DateList"_s), 0);
    click(&history.form, u"PeriodStatsDelete"_s);
    click(stats, u"Command2"_s);

    QCOMPARE(history.messages.texts(),
             QStringList{u"Страницу нельзя составить: выбранного периода больше нет в истории. Выберите период заново."_s});
    // The refusal comes before the file is touched, so the page of an earlier run survives.
    QCOMPARE(TestFolder::read(u"books.html"_s), QByteArray("earlier page"));
}

void PeriodStatsTest::reportsAViewerThatDoesNotStart_data()
{
    QTest::addColumn<bool>("launcherInstalled");
    QTest::addColumn<bool>("pageWritable");
    QTest::addColumn<QString>("message");

    // Two different pieces of advice: with no launcher the package is to be installed, with a
    // launcher that fails a browser is missing.
    const QString missing = u"нет программы xdg-open, которой рабочий стол открывает страницы. Установите пакет "
                            u"xdg-utils или откройте страницу в веб-браузере сами."_s;
    const QString failed = u"программа xdg-open не запустилась. Установите веб-браузер или откройте страницу сами."_s;
    // %1: the folder of the page.
    QTest::newRow("no xdg-open") << false << true
                                 << u"Страница books.html записана в папку %1, но открыть её не удалось: "_s + missing;
    QTest::newRow("xdg-open that does not start")
        << true << true << u"Страница books.html записана в папку %1, но открыть её не удалось: "_s + failed;
    // This text has no %1, since nothing was written to any folder; the arg() in the test leaves
    // it unchanged.
    QTest::newRow("no xdg-open, the page not written")
        << false << false << u"Не удалось открыть books.html: "_s + missing;
}

// The page is written, and the message says where, why it did not open and what to install;
// xdg-open is looked for on the PATH, which the test gives a folder of its own.
void PeriodStatsTest::reportsAViewerThatDoesNotStart()
{
    QFETCH(bool, launcherInstalled);
    QFETCH(bool, pageWritable);
    QFETCH(QString, message);

    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    QVERIFY(QDir().mkdir(u"programs"_s));
    if (launcherInstalled) {
        // The script is not run, since the test's own opener answers false in its place. It only
        // has to be found on the PATH as an executable file, which decides between the two reasons
        // in the message.
        QVERIFY(TestFolder::write(u"programs/xdg-open"_s, "#!/bin/sh\nexit 1\n"));
        QVERIFY(QFile::setPermissions(u"programs/xdg-open"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // A folder of that name cannot be opened as a file for writing, which makes the write fail
    // whatever the user's permissions are.
    if (!pageWritable)
        QVERIFY(QDir().mkdir(u"books.html"_s));
    // The PATH belongs to the whole process. It is restored right after the click, ahead of the
    // checks, because a failed QCOMPARE returns from the function and would leave the changed PATH
    // to later tests.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(QDir::current().absoluteFilePath(u"programs"_s)));
    AnalysedHistory history;
    PeriodStats *stats = history.showPeriod(0, 0);
    OpenedPages opened;
    opened.starts = false;
    stats->setPageOpener(opened.opener());
    click(stats, u"Command2"_s);
    qputenv("PATH", path);

    const QStringList texts = history.messages.texts();
    // A page that could not be written brings a message of its own first; the one about opening
    // comes last, so last() fits both cases.
    QCOMPARE(texts.size(), pageWritable ? 1 : 2);
    QCOMPARE(texts.last(), message.arg(QDir::toNativeSeparators(folder.path())));
    if (pageWritable)
        QCOMPARE(Fixtures::lineCount(TestFolder::read(u"books.html"_s)), 93);
}

void PeriodStatsTest::opensThePageInAFolderOfAnyName_data()
{
    // The folders made inside the test's own, one in the other.
    QTest::addColumn<QList<QByteArray>>("folders");
    // How the message shows them after the test's folder.
    QTest::addColumn<QString>("shown");
    // Why the page did not open, and what to do, as the message says.
    QTest::addColumn<QString>("reason");
    // Whether a viewer can open the page by its address.
    QTest::addColumn<bool>("found");

    const QString noLauncher = u"нет программы xdg-open, которой рабочий стол открывает страницы. Установите пакет "
                               u"xdg-utils или откройте страницу в веб-браузере сами."_s;
    // Bytes that are no valid UTF-8 have no faithful form as text, so the message shows each of
    // the six as \xHH and explains the notation.
    QTest::newRow("not UTF-8") << QList<QByteArray>{"\xc7\xe0\xef\xe8\xf1\xe8"}  // "Записи" in Windows-1251
                               << u"/\\xC7\\xE0\\xEF\\xE8\\xF1\\xE8 (в имени папки есть байты не в UTF-8, они "
                                  u"показаны как \\xHH)"_s
                               << noLauncher << true;
    // Left unescaped in an address, # would start the fragment, ? the query, and %41 would be read
    // as the letter A, so each of them would lead to another file.
    QTest::newRow("signs of a URL") << QList<QByteArray>{"a #b%41?c"} << u"/a #b%41?c"_s << noLauncher << true;
    const QList<QByteArray> deep = deeperThanAPath();
    // The reason contains the system's own wording for ENAMETOOLONG, which depends on the locale,
    // so the expected text is built from strerror() too.
    QTest::newRow("longer than a path")
        << deep << shownAfter(deep)
        << u"путь к ней длиннее, чем позволяет система (%1). Скопируйте страницу в папку с путём покороче и откройте "
           u"её там."_s.arg(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))
        << false;
}

// "HTML" in a folder whose name is no text, or has signs that mean something in a URL, or is
// deeper than a path: the viewer is given an address that leads to the page, or, where none
// could, the message says so; either way it names the folder. No xdg-open is on the PATH, so
// that the page opens for nobody and the message shows.
void PeriodStatsTest::opensThePageInAFolderOfAnyName()
{
    QFETCH(QList<QByteArray>, folders);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QFETCH(bool, found);

    TestFolder here;
    // Left empty, so that the search for xdg-open finds nothing. It is made while the test's own
    // folder is still the current one; the History.ini written after NestedFolders lands in the
    // innermost folder.
    QVERIFY(QDir().mkdir(u"programs"_s));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(here.path() + u"/programs"_s));
    const NestedFolders nested(folders);
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    AnalysedHistory history;
    // No opener is set here, unlike in the tests above, so the window's own way of opening the
    // page runs.
    click(history.showPeriod(0, 0), u"Command2"_s);
    qputenv("PATH", path);

    // The canonical path has symbolic links resolved, which matters where the folder for temporary
    // files is itself reached through a link.
    QCOMPARE(history.messages.texts(),
             QStringList{u"Страница books.html записана в папку %1, но открыть её не удалось: %2"_s.arg(
                 QDir(here.path()).canonicalPath() + shown, reason)});
    const Result<QUrl> address = pageAddress(u"books.html"_s);
    QCOMPARE(bool(address), found);
    if (!found)
        return;
    // What a viewer reads at the address: the page.
    QCOMPARE(address->scheme(), u"file"_s);
    QFile page;
    // With scheme and authority removed the path is left, and undoing the percent signs gives its
    // raw bytes. They go to open() directly, as a detour through QString could not carry a name
    // that is not UTF-8.
    const QByteArray named = QByteArray::fromPercentEncoding(address->toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    const int descriptor = ::open(named.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY2(descriptor >= 0, std::strerror(errno));
    // AutoCloseHandle gives the descriptor to the QFile, which closes it; a second close here
    // would be wrong.
    QVERIFY(page.open(descriptor, QIODevice::ReadOnly, QFile::AutoCloseHandle));
    QCOMPARE(page.readAll(), TestFolder::read(u"books.html"_s));
    QCOMPARE(Fixtures::lineCount(TestFolder::read(u"books.html"_s)), 93);
}

void PeriodStatsTest::showsThePaceOfTheChoice()
{
    TestFolder folder;
    // Each book has its number from 0 added to the first argument as pages read of 1000, and the
    // snapshots are 10 days apart, so the pace can be worked out by hand.
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::snapshot(0, "01.03.2003") + Fixtures::snapshot(10, "11.03.2003")
                                                    + Fixtures::snapshot(40, "21.03.2003")));
    AnalysedHistory history;
    PeriodStats *stats = history.showPeriod(0, 0);
    QVERIFY(stats);
    auto *rate = control<QLabel>(stats, u"PaceRate"_s);
    auto *remaining = control<QLabel>(stats, u"PaceRemaining"_s);
    // Frame1 is the summary, so the frame of book index 2 is Frame4.
    const auto frameTip = [stats](int book) { return control(stats, u"Frame"_s + QString::number(book + 2))->toolTip(); };
    // Snapshot 0 to snapshot 1: 10 pages in each of 6 books, 60 in 10 days.
    QCOMPARE(rate->text(), u"За 10 дней — 6 стр. в день"_s);
    // Read so far: 6 * 10 + (0 + 1 + 2 + 3 + 4 + 5) = 75 of 6000, which leaves 5925. At 6 a day
    // that is 987,5, rounded up to 988 days. They are counted from the end of the period,
    // 11.03.2003, and not from the latest snapshot.
    QCOMPARE(remaining->text(), u"До конца книжек 5925 стр.: при этом темпе около 988 дней, до 23.11.2005"_s);
    // Its two rows hold it whole.
    QVERIFY(remaining->fontMetrics()
                .boundingRect(QRect(0, 0, remaining->width(), 1000), Qt::TextWordWrap, remaining->text())
                .height()
            <= remaining->height());
    // A book goes by its own pace: 12 of 1000 read leaves 988 pages at 1 a day, by chance the same
    // day as for all books together.
    QCOMPARE(frameTip(2), u"Книжка 3: при этом темпе дочитана около 23.11.2005"_s);

    // Under PeriodRead, in its font, clear of every design control of the frame.
    const QLabel *periodRead = control<QLabel>(stats, u"PeriodRead"_s);
    for (QLabel *label : {rate, remaining}) {
        QCOMPARE(label->parentWidget()->objectName(), u"Frame1"_s);
        QCOMPARE(label->font(), periodRead->font());
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->geometry().top() > periodRead->geometry().bottom());
        QVERIFY(label->geometry().bottom() < label->parentWidget()->height());
        // A text placed over a design control would hide it. The two pace labels are left out
        // because they are not part of the design.
        for (const QWidget *design : label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (design != rate && design != remaining)
                QVERIFY2(!design->geometry().intersects(label->geometry()), qPrintable(design->objectName()));
        }
    }

    // The same window is refilled, so the label pointers taken above still hold.
    QCOMPARE(history.showPeriod(1, 1), stats);
    QCOMPARE(rate->text(), u"За 10 дней — 18 стр. в день"_s);
    // 6000 - (240 + 15) = 5745 pages at 18 a day is 319,2, rounded up to 320 days from 21.03.2003.
    QCOMPARE(remaining->text(), u"До конца книжек 5745 стр.: при этом темпе около 320 дней, до 04.02.2004"_s);
    QCOMPARE(frameTip(2), u"Книжка 3: при этом темпе дочитана около 04.02.2004"_s);
    // Book 6 has 955 pages left at 3 a day, 319 days, while book 3 has 958 and needs 320, hence
    // one day between them.
    QCOMPARE(frameTip(5), u"Книжка 6: при этом темпе дочитана около 03.02.2004"_s);

    // From snapshot 1 to snapshot 1.
    history.showPeriod(1, 0);
    QCOMPARE(rate->text(), u"Темп не показан: у периода нет длины."_s);
    // With no days to divide by there is no pace, and the texts of the period before, tips
    // included, have to be cleared and not left standing. The pages read still show, and no
    // message appears.
    QCOMPARE(remaining->text(), QString());
    QCOMPARE(frameTip(2), QString());
    QCOMPARE(labelText(stats, u"PeriodRead"_s), u"0"_s);
    QCOMPARE(history.messages.shown.size(), 0);
}

QTEST_MAIN(PeriodStatsTest)
#include "tst_period_stats.moc"
