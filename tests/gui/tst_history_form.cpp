// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_fixtures.h"
#include "test_folder.h"
#include "ui/history_form.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace WindowDriver;
using Fixtures::AnalysedHistory;

namespace {

// Passed explicitly to the forms that the tests build themselves, so that the figures and texts
// compared here do not hang on the locale of the machine running the test.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// The analysis's message for an existing History.ini that it cannot use, for this reason.
QString keptUnread(const QString &why)
{
    // This wording promises that the file is saved whole under another name before the first
    // write. A file that the system refuses to open gets a different text, which says the program
    // leaves it alone; see unopenableHistoryTellsTheSystemsReason(). The two must not be merged,
    // since they tell the user different things about the file.
    return u"Файл истории History.ini есть, но прочитать его нельзя: %1. Файл оставлен как есть; перед первой "
           u"записью он будет целиком сохранён под другим именем. Введите начальные значения."_s.arg(why);
}

// The window must have a control of this name, because the result of the lookup is used without a
// check. isEnabled() is also false when a parent widget is disabled, so a true answer covers the
// control and what holds it.
bool enabled(const QWidget *window, const QString &name)
{
    return control(window, name)->isEnabled();
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot named before that suffix. The class has no fields: a test makes its own form, and its own
// TestFolder where it needs files, so the tests do not depend on one another's order. A typical
// test writes History.ini, lets the form analyse it, works the controls by their object names and
// then compares labels, lists, messages and the bytes left on disk.
class HistoryFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void designState_data();
    void designState();
    void analysesTwoSnapshots();
    void fillsLists_data();
    void fillsLists();
    void analysingTwiceKeepsOneCopy();
    void enterRunsTheAnalysis();
    void showsFallingPagesRead();
    void analysesEveryHistoryThatLoads_data();
    void analysesEveryHistoryThatLoads();
    void showsDatesAsTheyStand();
    void listsAreNamedForScreenReaders_data();
    void listsAreNamedForScreenReaders();
    void missingHistoryAsksForInitialValues_data();
    void missingHistoryAsksForInitialValues();
    void unopenableHistoryTellsTheSystemsReason();
    void historyThatCannotBeLookedAtIsNotMissing();
    void exitClosesAllWindowsWithoutWriting();
    void choosingBothEndsEnablesShow();
    void keyboardChoiceCounts();
    void listsTellTheirChosenDate_data();
    void listsTellTheirChosenDate();
    void resultIsTold();
    void emptyFigureIsNotNamedAfterItsCaption();
    void listDropsDownAFewItemsBesideItself();
    void deletesChosenSnapshot();
    void deletionRewritesVanishedHistory();
    void failedDeletionKeepsTheFile();
};

// QtTest calls this once, ahead of the first test, so what it sets up in the window driver is in
// place before a test clicks or chooses anything.
void HistoryFormTest::initTestCase()
{
    failTheTestOnAFailedStep();
}

// Runs after each test function and after each data row. The comparison is retried for a while
// because windows may go away only once the event loop has run; a window still open then would be
// found by the next test's openWindow() and mislead it.
void HistoryFormTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

// One row for each control checked. Rows with a null caption are the empty figure and the three
// lists.
void HistoryFormTest::designState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("enabledAtStart");
    // Twips divided by 15, relative to the window or to Frame1.
    QTest::newRow("frame") << u"Frame1"_s << u"Анализ файла статистики"_s << QRect(8, 0, 449, 289) << true;
    QTest::newRow("add") << u"AddFormShow"_s << u"Добавить запись"_s << QRect(8, 296, 129, 25) << false;
    // The three buttons stand in one row under the frame, which ends at y = 289. The last of them
    // ends at 328 + 129 = 457, the same right edge as the frame's 8 + 449.
    QTest::newRow("analyse") << u"AnalyzeStart"_s << u"Проанализировать"_s << QRect(144, 296, 177, 25) << true;
    QTest::newRow("exit") << u"Command3"_s << u"Выход"_s << QRect(328, 296, 129, 25) << true;
    QTest::newRow("delete") << u"PeriodStatsDelete"_s << u"Удалить"_s << QRect(384, 256, 65, 21) << false;
    QTest::newRow("show") << u"PeriodStatsShow"_s << u"Показать"_s << QRect(376, 232, 65, 21) << false;
    QTest::newRow("records") << u"Label1"_s << u"Всего записей:"_s << QRect(8, 16, 105, 17) << true;
    QTest::newRow("period") << u"Label2"_s << u"За период:"_s << QRect(8, 32, 105, 17) << true;
    QTest::newRow("pages read") << u"Label3"_s << u"Страниц прочитано:"_s << QRect(8, 48, 105, 17) << true;
    QTest::newRow("remaining") << u"Label4"_s << u"Осталось:"_s << QRect(8, 64, 105, 17) << true;
    QTest::newRow("choose") << u"Label5"_s << u"Выберите период:"_s << QRect(8, 232, 97, 17) << true;
    QTest::newRow("delete label") << u"Label6"_s << u"Удалить промежуточную запись:"_s << QRect(8, 256, 185, 17) << true;
    QTest::newRow("records figure") << u"TotalRec"_s << QString() << QRect(112, 16, 265, 17) << true;
    // The lists start disabled because there is nothing to choose before an analysis; fillsLists()
    // checks that the analysis enables them.
    QTest::newRow("start list") << u"PeriodList1"_s << QString() << QRect(112, 232, 129, 21) << false;
    QTest::newRow("end list") << u"PeriodList2"_s << QString() << QRect(256, 232, 121, 21) << false;
    QTest::newRow("delete list") << u"DateList"_s << QString() << QRect(184, 256, 193, 21) << false;
}

// Looks at a form that has been built but neither shown nor analysed, so the enabled states are
// those before any History.ini is read.
void HistoryFormTest::designState()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(bool, enabledAtStart);
    HistoryForm form(russian, Fixtures::lateEvening);
    QCOMPARE(form.windowTitle(), u"History"_s);
    QCOMPARE(form.size(), QSize(463, 325));
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Return works through this default button; enterRunsTheAnalysis() relies on it.
    QVERIFY(control<QPushButton>(&form, u"AnalyzeStart"_s)->isDefault());

    QWidget *widget = control(&form, name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->isEnabled(), enabledAtStart);
    // Labels, buttons and the frame keep their caption in different properties, hence the casts. A
    // combo box matches none of them, so for the lists only geometry and state are compared. For
    // TotalRec the null caption equals the label's empty text.
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), caption);
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), caption);
    else if (auto *frame = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(frame->title(), caption);
}

void HistoryFormTest::analysesTwoSnapshots()
{
    TestFolder folder;
    // The file has to be there before the next line, since the fixture's form has already analysed
    // it when the constructor returns.
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    const MessageAnswerer &messages = history.messages;

    QCOMPARE(messages.shown.size(), 0);
    QCOMPARE(labelText(&form, u"TotalRec"_s), u"2"_s);
    QCOMPARE(labelText(&form, u"Period"_s), u"С 19.04.2003 0:03:56 по 20.04.2003 21:15:02"_s);
    // The 56 pages are made up of 25 in book 1 (73 to 98), 19 in book 5 (21 to 40) and the 12 that
    // stands two lines below the 98. showsFallingPagesRead() takes these parts away one by one.
    QCOMPARE(labelText(&form, u"TotalPagesRead"_s), u"56"_s);
    QCOMPARE(labelText(&form, u"Remain"_s), u"2770"_s);
    for (const QString &name : {u"PeriodList1"_s, u"PeriodList2"_s, u"DateList"_s, u"AddFormShow"_s})
        QVERIFY2(enabled(&form, name), qPrintable(name));
    // An analysis enables the lists but chooses nothing, and these two buttons wait for a choice.
    QVERIFY(!enabled(&form, u"PeriodStatsShow"_s));
    QVERIFY(!enabled(&form, u"PeriodStatsDelete"_s));
    QCOMPARE(form.quantity(), 2);
    QVERIFY(!form.NoData());
}

// With n snapshots, a period can start at any but the last and end at any but the first, and any
// but the first and last can be deleted. Five snapshots thus give 4 starts, 4 ends and 3 deletable
// dates; two give 1, 1 and 0; one gives three empty lists.
void HistoryFormTest::fillsLists_data()
{
    QTest::addColumn<int>("snapshots");
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<QStringList>("deletable");
    QTest::newRow("one") << 1 << QStringList() << QStringList() << QStringList();
    QTest::newRow("two") << 2 << QStringList{u"d0"_s} << QStringList{u"d1"_s} << QStringList();
    QTest::newRow("five") << 5 << QStringList{u"d0"_s, u"d1"_s, u"d2"_s, u"d3"_s}
                          << QStringList{u"d1"_s, u"d2"_s, u"d3"_s, u"d4"_s}
                          << QStringList{u"d1"_s, u"d2"_s, u"d3"_s};
}

void HistoryFormTest::fillsLists()
{
    QFETCH(int, snapshots);
    QFETCH(QStringList, starts);
    QFETCH(QStringList, ends);
    QFETCH(QStringList, deletable);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(snapshots)));
    HistoryForm form(russian, Fixtures::lateEvening);
    const auto *start = control<QComboBox>(&form, u"PeriodList1"_s);
    const auto *end = control<QComboBox>(&form, u"PeriodList2"_s);
    const auto *dates = control<QComboBox>(&form, u"DateList"_s);
    // Qt's checks of a model's rows, indexes and resets, through every analysis.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    // The testers are attached while the lists are still empty, so that they watch both the first
    // filling and the refilling.
    for (const QComboBox *list : {start, end, dates}) {
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    // The second analysis starts from filled lists. If it added to them instead of replacing their
    // contents, the five-snapshot row would find 8 starts where 4 are expected.
    form.analyze();
    form.analyze();
    QCOMPARE(items(start), starts);
    QCOMPARE(items(end), ends);
    QCOMPARE(items(dates), deletable);
    for (const QComboBox *list : {start, end, dates}) {
        // No item may be preselected: a date shown without having been chosen would look like a
        // choice while the buttons stay disabled.
        QCOMPARE(list->currentIndex(), -1);
        // Holds for the single snapshot too, where the lists are enabled although they have no
        // items.
        QVERIFY(list->isEnabled());
        QVERIFY(!list->isEditable());
        // No item past either end or beside the one column.
        for (const QModelIndex &outside : {list->model()->index(list->count(), 0), list->model()->index(-1, 0),
                                           list->model()->index(0, 1)})
            QVERIFY(!outside.isValid());
    }
    QCOMPARE(labelText(&form, u"TotalRec"_s), QString::number(snapshots));
    // Snapshots are dated from d0, so n of them end at d(n-1). A single one gives a period from d0
    // to d0.
    QCOMPARE(labelText(&form, u"Period"_s), u"С d0 по d"_s + QString::number(snapshots - 1));
}

void HistoryFormTest::analysingTwiceKeepsOneCopy()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(5)));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    // Choices are made in all three lists first, so that the second analysis has something to
    // withdraw and both buttons have to go from enabled to disabled.
    choose(control<QComboBox>(&form, u"PeriodList1"_s), 1);
    choose(control<QComboBox>(&form, u"PeriodList2"_s), 2);
    choose(control<QComboBox>(&form, u"DateList"_s), 0);
    QVERIFY(enabled(&form, u"PeriodStatsShow"_s));
    QVERIFY(enabled(&form, u"PeriodStatsDelete"_s));

    click(&form, u"AnalyzeStart"_s);
    QCOMPARE(control<QComboBox>(&form, u"PeriodList1"_s)->count(), 4);
    QCOMPARE(control<QComboBox>(&form, u"DateList"_s)->count(), 3);
    // The list has no current item, yet per2_index() below still gives 2. The visible choice and
    // the stored position are separate, and an analysis resets just the first.
    QCOMPARE(control<QComboBox>(&form, u"PeriodList2"_s)->currentIndex(), -1);
    QVERIFY(!enabled(&form, u"PeriodStatsShow"_s));
    QVERIFY(!enabled(&form, u"PeriodStatsDelete"_s));
    // The analysis withdraws the choices but keeps the chosen positions.
    QCOMPARE(form.per1_index(), 1);
    QCOMPARE(form.per2_index(), 2);
}

void HistoryFormTest::enterRunsTheAnalysis()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    HistoryForm form(russian, Fixtures::lateEvening);
    form.show();
    // Key events sent before the window is active could miss the button that is to react, so the
    // test waits first.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_Return);
    QCOMPARE(labelText(&form, u"TotalRec"_s), u"2"_s);
    // Esc does not close the main window.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

// Pages read is a signed difference between snapshots. When a book's page goes down, it has to
// lower the sum and may make it negative, rather than being cut off at zero.
void HistoryFormTest::showsFallingPagesRead()
{
    TestFolder folder;
    QByteArray bytes = Fixtures::twoSnapshots();
    // Book 1 now gives 61 - 73 = -12 instead of 25, and the 12 beside it becomes 0. With 19 from
    // book 5 the total is -12 + 0 + 19 = 7.
    bytes.replace("\r\n98\r\n0\r\n12\r\n", "\r\n61\r\n0\r\n0\r\n"); // 73 -> 61 pages in book 1
    QVERIFY(TestFolder::write(u"History.ini"_s, bytes));
    HistoryForm form(russian, Fixtures::lateEvening);
    form.analyze();
    QCOMPARE(labelText(&form, u"TotalPagesRead"_s), u"7"_s);

    // The change is made in the bytes altered above, so both falls add up: book 5 now gives 0,
    // leaving -12 + 0 + 0 = -12.
    bytes.replace("\r\n40\r\n0\r\n261", "\r\n21\r\n0\r\n261"); // book 5: 40 -> 21
    QVERIFY(TestFolder::write(u"History.ini"_s, bytes));
    form.analyze();
    QCOMPARE(labelText(&form, u"TotalPagesRead"_s), u"-12"_s);
    // What is left grows by what was taken away: 2770 + 37 for book 1 (98 to 61) + 12 + 19 for
    // book 5 = 2838.
    QCOMPARE(labelText(&form, u"Remain"_s), u"2838"_s);
}

void HistoryFormTest::analysesEveryHistoryThatLoads_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QByteArray>("books");
    QTest::addColumn<QString>("pagesRead");
    QTest::addColumn<QString>("remaining");
    // 6 × 32767 = 196602, which does not fit in 16 bits although each book's figure does. The sum
    // needs a wider type than the numbers in the file.
    QTest::newRow("six books of 32767 pages") << Fixtures::sixBiggestBooks() << QByteArray() << u"196602"_s
                                              << u"0"_s;
    // 98301 is 3 × 32767, so this total also passes the 16-bit range. This row comes with a
    // Books.ini as well.
    QTest::newRow("replaced books beyond 32767 pages")
        << Fixtures::biggestBooksReplaced() << Fixtures::biggestBooksOfSlot1() << u"98301"_s << u"500"_s;
}

// Every figure of a history that loads is shown in full, and the next write builds on the file.
void HistoryFormTest::analysesEveryHistoryThatLoads()
{
    QFETCH(QByteArray, history);
    QFETCH(QByteArray, books);
    QFETCH(QString, pagesRead);
    QFETCH(QString, remaining);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, history));
    // A null array means that the row has no Books.ini. An empty but non-null one would write an
    // empty file, which is a different case.
    if (!books.isNull())
        QVERIFY(TestFolder::write(u"Books.ini"_s, books));
    AnalysedHistory analysed;
    HistoryForm &form = analysed.form;
    QCOMPARE(analysed.messages.texts(), QStringList());
    QCOMPARE(labelText(&form, u"TotalPagesRead"_s), pagesRead);
    QCOMPARE(labelText(&form, u"Remain"_s), remaining);
    QVERIFY(!form.NoData());

    // Adds an entry with the values the window offers, to see that the first write after such an
    // analysis extends the file.
    click(analysed.openEntry(), u"AddEntry"_s);
    QCOMPARE(analysed.messages.texts(), QStringList());
    const QByteArray written = TestFolder::read(u"History.ini"_s);
    // The old bytes must come first and unchanged. One snapshot takes 19 lines, so exactly that
    // many are added.
    QVERIFY(written.startsWith(history));
    QCOMPARE(Fixtures::lineCount(written), Fixtures::lineCount(history) + 19);
    // A file set aside under this name would mean that the write had taken the history for an
    // unusable one.
    QCOMPARE(QDir().entryList({u"History.ini.unreadable*"_s}), QStringList());
}

void HistoryFormTest::showsDatesAsTheyStand()
{
    TestFolder folder;
    QByteArray bytes = Fixtures::twoSnapshots();
    // The date is an ordinary line of text in the history: the form repeats it as it stands and
    // does not insist on a valid date. Markup in it tests that neither the label nor the list
    // interprets it.
    bytes.replace("19.04.2003 0:03:56", "<b>bold</b> date");
    QVERIFY(TestFolder::write(u"History.ini"_s, bytes));
    HistoryForm form(russian, Fixtures::lateEvening);
    form.analyze();
    const QLabel *period = control<QLabel>(&form, u"Period"_s);
    QCOMPARE(period->text(), u"С <b>bold</b> date по 20.04.2003 21:15:02"_s);
    QCOMPARE(period->textFormat(), Qt::PlainText);
    // Taken for HTML, the tags would not take up room.
    QVERIFY(period->sizeHint().width() >= period->fontMetrics().horizontalAdvance(period->text()));
    QCOMPARE(items(control<QComboBox>(&form, u"PeriodList1"_s)), QStringList{u"<b>bold</b> date"_s});
}

void HistoryFormTest::listsAreNamedForScreenReaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("caption"); // empty: no label names it
    QTest::newRow("start") << u"PeriodList1"_s << u"Выберите период: начало"_s << u"Выберите период:"_s;
    // captionOf() is to find no label for the end list, while listsTellTheirChosenDate() wants the
    // same caption among that list's accessible Label relations. The two checks follow different
    // links, and both must hold.
    QTest::newRow("end") << u"PeriodList2"_s << u"Выберите период: конец"_s << QString();
    QTest::newRow("delete") << u"DateList"_s << u"Удалить промежуточную запись"_s
                            << u"Удалить промежуточную запись:"_s;
}

void HistoryFormTest::listsAreNamedForScreenReaders()
{
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    QFETCH(QString, caption);
    HistoryForm form(russian, Fixtures::lateEvening);
    QComboBox *list = control<QComboBox>(&form, name);
    QCOMPARE(accessibleName(list), spoken);
    const QLabel *label = captionOf(list);
    QCOMPARE(label ? label->text() : QString(), caption);
}

// A null records text means that the TotalRec label stays empty. The empty file differs: it was
// read and holds 0 snapshots. Line numbers in the messages count from 1.
void HistoryFormTest::missingHistoryAsksForInitialValues_data()
{
    QTest::addColumn<QByteArray>("history"); // empty: no file
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("message");
    const QByteArray two = Fixtures::twoSnapshots();
    QByteArray lfOnly = two;
    lfOnly.replace("\r\n", "\n");
    QTest::newRow("no file") << QByteArray() << false << QString()
                             << u"Файл истории отсутствует. Введите начальные значения."_s;
    // Nothing to keep: the first write replaces it.
    QTest::newRow("empty file") << QByteArray() << true << u"0"_s
                                << u"Файл истории History.ini пуст. Введите начальные значения."_s;
    QTest::newRow("unreadable file") << QByteArray("garbage\r\n") << true << QString()
                                     << keptUnread(u"строка 1 — не число от -32768 до 32767"_s);
    QTest::newRow("cut off") << Fixtures::firstLines(two, 30) << true << QString()
                             << keptUnread(u"файл обрывается на середине записи, строки 31 в нём нет"_s);
    // Two snapshots fill 2 × 19 = 38 lines, which makes the added blank line number 39.
    QTest::newRow("blank line at the end") << two + "\r\n" << true << QString()
                                           << keptUnread(u"строка 39 — пустая строка в конце файла"_s);
    QTest::newRow("LF-only line ends")
        << lfOnly << true << QString()
        << keptUnread(u"строка 1 кончается одним LF, а строки файла истории должны кончаться CR LF"_s);
    QTest::newRow("32768 snapshots")
        << Fixtures::history(32768) << true << QString()
        << keptUnread(u"строкой 622574 начинается запись 32768, а файл истории вмещает не больше 32767 записей"_s);
}

void HistoryFormTest::missingHistoryAsksForInitialValues()
{
    QFETCH(QByteArray, history);
    QFETCH(bool, exists);
    QFETCH(QString, records);
    QFETCH(QString, message);
    TestFolder folder;
    if (exists)
        QVERIFY(TestFolder::write(u"History.ini"_s, history));
    AnalysedHistory windows;
    HistoryForm &form = windows.form;
    const MessageAnswerer &messages = windows.messages;

    // Exactly one message per analysis: the reason and the request for initial values come in the
    // same box.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, message);
    QCOMPARE(messages.shown[0].title, u"Brevikon"_s);
    QCOMPARE(messages.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(labelText(&form, u"TotalRec"_s), records);
    QCOMPARE(form.quantity(), 0);
    QVERIFY(form.NoData());
    // The button to add an entry stays disabled because the analysis itself has already opened the
    // entry window, which is fetched below.
    QVERIFY(!enabled(&form, u"AddFormShow"_s));
    QVERIFY(!enabled(&form, u"PeriodList1"_s));
    QCOMPARE(control<QComboBox>(&form, u"PeriodList1"_s)->count(), 0);

    QWidget *entry = openWindow(u"AddForm"_s);
    QVERIFY(entry);
    // Entering initial values cannot be cancelled from this window. The fields checked next are
    // already filled in, so the user starts from values and not from blanks.
    QVERIFY(!enabled(entry, u"Cancel"_s));
    QCOMPARE(control<QLineEdit>(entry, u"PagesRead(0)"_s)->text(), u"73"_s);
    QCOMPARE(control<QLineEdit>(entry, u"PagesTotal(5)"_s)->text(), u"1"_s);
    QCOMPARE(control<QLineEdit>(entry, u"Rating(2)"_s)->text(), u"*"_s);
    // The main window stays usable beside it, and nothing was written.
    QVERIFY(!entry->isModal());
    // In the row without a file, reading gives an empty array, which equals the null array of that
    // row. The same line therefore covers both cases.
    QCOMPARE(TestFolder::read(u"History.ini"_s), history);
}

// A name that leads round in a circle is not a missing file: the analysis gives the system's
// reason, and nothing is written over it.
void HistoryFormTest::historyThatCannotBeLookedAtIsNotMissing()
{
    TestFolder folder;
    // The link points to itself, so the system gives up with ELOOP. QFileInfo::exists() is false
    // for such a link, which means that an existence check alone would report the history as
    // missing.
    QVERIFY(QFile::link(u"History.ini"_s, u"History.ini"_s));
    AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(),
             QStringList{u"Файл истории History.ini есть, но прочитать его нельзя: %1. Brevikon его не трогает: запись "
                         u"станет возможна, когда файл снова будет читаться. Введите начальные значения."_s.arg(
                             QString::fromLocal8Bit(std::strerror(ELOOP)))});
    QVERIFY(windows.form.NoData());
    // The link still leads to itself, so the analysis has neither replaced nor removed it.
    QCOMPARE(QFileInfo(u"History.ini"_s).symLinkTarget(), QDir::current().filePath(u"History.ini"_s));
}

void HistoryFormTest::unopenableHistoryTellsTheSystemsReason()
{
    // Root passes over the permission bits, so the open below would succeed and the test would
    // have nothing to check.
    if (::geteuid() == 0)
        QSKIP("root may open a file of mode 000");
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    QVERIFY(QFile::setPermissions(u"History.ini"_s, {}));
    // Opening the file here first yields the system's own reason, in the wording and language of
    // this machine, for comparison with the message.
    QFile unreadable(u"History.ini"_s);
    QVERIFY(!unreadable.open(QIODevice::ReadOnly));
    HistoryForm form(russian, Fixtures::lateEvening);
    // Has to exist before analyze() is called, so that the message is recorded when it comes up.
    MessageAnswerer messages;
    form.analyze();
    // Nothing is set aside or written over a file that cannot be read.
    QCOMPARE(messages.texts(),
             QStringList{u"Файл истории History.ini есть, но прочитать его нельзя: %1. Brevikon его не трогает: запись "
                         u"станет возможна, когда файл снова будет читаться. Введите начальные значения."_s.arg(
                             unreadable.errorString())});
    QVERIFY(form.NoData());
}

void HistoryFormTest::exitClosesAllWindowsWithoutWriting()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    QWidget *entry = history.openEntry();
    QVERIFY(entry);
    // Typed but not added: the exit has to drop this input and not write it as a snapshot.
    QTest::keyClicks(control<QLineEdit>(entry, u"PagesRead(0)"_s), u"5"_s);

    click(&form, u"Command3"_s);
    QVERIFY(!form.isVisible());
    QVERIFY(!openWindow(u"AddForm"_s));
    QCOMPARE(TestFolder::read(u"History.ini"_s), Fixtures::twoSnapshots());
    // No other file may be left behind either, such as a copy or a partly written one.
    QCOMPARE(QDir::current().entryList(QDir::Files), QStringList{u"History.ini"_s});
}

void HistoryFormTest::choosingBothEndsEnablesShow()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(5)));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    auto *start = control<QComboBox>(&form, u"PeriodList1"_s);
    auto *end = control<QComboBox>(&form, u"PeriodList2"_s);

    // Two choices in the same list still make one end of the period. Show stays disabled until the
    // other list has a choice too.
    choose(start, 2);
    choose(start, 3);
    QVERIFY(!enabled(&form, u"PeriodStatsShow"_s));
    choose(end, 0);
    QVERIFY(enabled(&form, u"PeriodStatsShow"_s));
    // The indexes are positions in their own lists. Start 3 is d3, but end 0 is d1 because the end
    // list begins one snapshot later.
    QCOMPARE(form.per1_index(), 3);
    QCOMPARE(form.per2_index(), 0);
    // A start after the end is a choice like any other.
    choose(start, 1);
    // Start 1 and end 0 both stand for d1 now, so a period with equal ends is accepted as well.
    QVERIFY(enabled(&form, u"PeriodStatsShow"_s));
    QVERIFY(!enabled(&form, u"PeriodStatsDelete"_s));
}

void HistoryFormTest::listDropsDownAFewItemsBesideItself()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(100)));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *start = control<QComboBox>(&form, u"PeriodList1"_s);
    start->showPopup();
    QAbstractItemView *view = start->view();
    // The popup gets its final geometry when it is on screen, so it is measured after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));

    // Right under the list (or over it, near the screen's bottom), as wide as the list, a few
    // items high, from the first item on.
    const QRect popup = view->window()->geometry();
    const QRect list(start->mapToGlobal(QPoint(0, 0)), start->size());
    QCOMPARE(popup.width(), list.width());
    QCOMPARE(popup.left(), list.left());
    // QRect::bottom() is top + height - 1, so a popup that touches the list differs by 1 pixel and
    // not by 0. The second half is the same test for a popup above the list.
    QVERIFY(qAbs(popup.top() - list.bottom()) <= 1 || qAbs(popup.bottom() - list.top()) <= 1);
    const int rowHeight = view->visualRect(view->model()->index(0, 0)).height();
    QVERIFY(rowHeight > 0);
    // The one extra row allows for the popup's frame. Without a limit on its height, 100 items
    // could cover the screen.
    QVERIFY(popup.height() <= (start->maxVisibleItems() + 1) * rowHeight);
    QCOMPARE(view->indexAt(QPoint(1, 1)).data().toString(), u"d0"_s);
    start->hidePopup();
}

void HistoryFormTest::keyboardChoiceCounts()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(5)));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *dates = control<QComboBox>(&form, u"DateList"_s);
    dates->setFocus();
    // With no current item, Down chooses item 0. A choice made from the keyboard has to enable
    // Delete just as one made with the mouse does.
    QTest::keyClick(dates, Qt::Key_Down);
    QCOMPARE(dates->currentIndex(), 0);
    QVERIFY(enabled(&form, u"PeriodStatsDelete"_s));
}

void HistoryFormTest::listsTellTheirChosenDate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("dates"); // chosen by ↓, ↓, ↑
    // Fixtures::history() dates its snapshots "d0" to "d4".
    const QStringList dates{u"d0"_s, u"d1"_s, u"d2"_s, u"d3"_s};
    // The start list begins at d0 and the other two at d1, so the same keys give d0, d1, d0 here
    // and d1, d2, d1 in the rows below.
    QTest::newRow("start") << u"PeriodList1"_s << u"Выберите период:"_s << QStringList{dates[0], dates[1], dates[0]};
    QTest::newRow("end") << u"PeriodList2"_s << u"Выберите период:"_s << QStringList{dates[1], dates[2], dates[1]};
    QTest::newRow("delete") << u"DateList"_s << u"Удалить промежуточную запись:"_s
                            << QStringList{dates[1], dates[2], dates[1]};
}

void HistoryFormTest::listsTellTheirChosenDate()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QStringList, dates);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(5)));
    AnalysedHistory history;
    // The list can take the focus, and the accessible item its focused state, only while the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(&history.form));
    auto *list = control<QComboBox>(&history.form, name);
    list->setFocus();
    QAccessibleInterface *told = QAccessible::queryAccessibleInterface(list);

    // Labelled by the caption before it, which a screen reader says for it.
    QStringList labels;
    for (const auto &[label, relation] : told->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name));
    QVERIFY2(labels.contains(caption), qPrintable(labels.join(u", ")));
    // Each choice is the list's value and text, which a screen reader says with the list, and
    // gives the focus to the item chosen, which it says as the choice is made: another item for
    // another date.
    QHash<QString, QAccessible::Id> itemOf;
    const QList<Qt::Key> keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up};
    for (qsizetype step = 0; step < keys.size(); ++step) {
        QTest::keyClick(list, keys[step]);
        QCOMPARE(told->text(QAccessible::Value), dates[step]);
        QAccessibleTextInterface *text = told->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), dates[step]);
        QAccessibleInterface *item = told->focusChild();
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), dates[step]);
        QVERIFY(item->state().focused);
        QCOMPARE(item->parent(), told);
        // The third step returns to the first date and overwrites its entry, so the hash ends up
        // with two dates.
        itemOf.insert(dates[step], QAccessible::uniqueId(item));
    }
    // Two dates must have two different ids. If one id served for both, a screen reader could take
    // the second choice for the item it has already spoken.
    QCOMPARE(QSet<QAccessible::Id>(itemOf.cbegin(), itemOf.cend()).size(), 2);
}

void HistoryFormTest::resultIsTold()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(5)));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const auto told = [&form]() -> QString {
        QWidget *announcement = control(&form, u"Announcement"_s);
        QAccessibleInterface *notification = QAccessible::queryAccessibleInterface(announcement);
        // Text counts as told only if the widget has the notification role and is visible;
        // otherwise the comparisons below get an empty string and fail.
        if (notification->role() != QAccessible::Notification || !announcement->isVisible())
            return {};
        return notification->text(QAccessible::Name);
    };
    // Without taking the focus from where it is.
    QCOMPARE(told(), u"Всего записей: 5"_s);
    QCOMPARE(QApplication::focusWidget(), control(&form, u"AnalyzeStart"_s));
    choose(control<QComboBox>(&form, u"DateList"_s), 0);
    click(&form, u"PeriodStatsDelete"_s);
    // Deleting a snapshot renews the announcement, so the new count is told without a message box.
    QCOMPARE(told(), u"Всего записей: 4"_s);
    QCOMPARE(history.messages.texts(), QStringList());
}

void HistoryFormTest::emptyFigureIsNotNamedAfterItsCaption()
{
    // No analysis is run, so all four figures are still empty. Each has to be spoken as a word of
    // its own; a caption read twice would not tell the user that there is no value.
    HistoryForm form(russian, Fixtures::lateEvening);
    for (const QString &figure : {u"TotalRec"_s, u"Period"_s, u"TotalPagesRead"_s, u"Remain"_s}) {
        QAccessibleInterface *told = QAccessible::queryAccessibleInterface(control(&form, figure));
        QCOMPARE(told->text(QAccessible::Name), u"пусто"_s);
    }
}

void HistoryFormTest::deletesChosenSnapshot()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(5)));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    const MessageAnswerer &messages = history.messages;
    choose(control<QComboBox>(&form, u"PeriodList1"_s), 2);
    choose(control<QComboBox>(&form, u"PeriodList2"_s), 3);
    // Position 0 of this list is snapshot 1, since the first snapshot cannot be deleted. That is
    // why d1 is the one missing from the file below.
    choose(control<QComboBox>(&form, u"DateList"_s), 0);
    click(&form, u"PeriodStatsDelete"_s);

    QCOMPARE(messages.shown.size(), 0);
    QCOMPARE(TestFolder::read(u"History.ini"_s), Fixtures::snapshot(0, "d0") + Fixtures::snapshot(2, "d2")
                                                      + Fixtures::snapshot(3, "d3") + Fixtures::snapshot(4, "d4"));
    QCOMPARE(labelText(&form, u"TotalRec"_s), u"4"_s);
    QCOMPARE(items(control<QComboBox>(&form, u"DateList"_s)), (QStringList{u"d2"_s, u"d3"_s}));
    QVERIFY(!enabled(&form, u"PeriodStatsShow"_s));
    QVERIFY(!enabled(&form, u"PeriodStatsDelete"_s));
    QCOMPARE(form.per1_index(), 2);
    // The positions survive the deletion, although the end list now has three items, 0 to 2. A
    // kept position may therefore lie past the end of its list, and a new choice must be made
    // before Show is enabled again.
    QCOMPARE(form.per2_index(), 3);
}

void HistoryFormTest::deletionRewritesVanishedHistory()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(4)));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    // Position 1 is d2, so d0, d1 and d3 are to remain.
    choose(control<QComboBox>(&form, u"DateList"_s), 1);
    QVERIFY(QFile::remove(u"History.ini"_s));
    click(&form, u"PeriodStatsDelete"_s);
    // The file was gone at the time of the click, so its contents can come only from the history
    // held in memory since the analysis.
    QCOMPARE(TestFolder::read(u"History.ini"_s),
             Fixtures::snapshot(0, "d0") + Fixtures::snapshot(1, "d1") + Fixtures::snapshot(3, "d3"));
    QCOMPARE(labelText(&form, u"TotalRec"_s), u"3"_s);
}

void HistoryFormTest::failedDeletionKeepsTheFile()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(4)));
    AnalysedHistory history;
    HistoryForm &form = history.form;
    const MessageAnswerer &messages = history.messages;
    choose(control<QComboBox>(&form, u"DateList"_s), 1);
    // A file in the way of the new one: History.ini is now a folder holding the user's data.
    QVERIFY(QFile::rename(u"History.ini"_s, u"kept.ini"_s));
    // The rename has to come first, because a folder cannot be made while a file of the same name
    // exists.
    QVERIFY(QDir::current().mkdir(u"History.ini"_s));
    click(&form, u"PeriodStatsDelete"_s);

    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.startsWith(u"Не удалось записать файл истории History.ini"_s),
             qPrintable(messages.shown[0].text));
    QCOMPARE(messages.shown[0].icon, QMessageBox::Warning);
    QVERIFY(QFileInfo(u"History.ini"_s).isDir());
    // The figure still says 4: a deletion that could not be written must not show as done.
    QCOMPARE(labelText(&form, u"TotalRec"_s), u"4"_s);
}

// Supplies main() with an application object, which widgets need before they can be built. The moc
// file included after it is required because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(HistoryFormTest)
#include "tst_history_form.moc"
