// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_file.h"
#include "history_fixtures.h"
#include "test_folder.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace WindowDriver;
using Fixtures::AnalysedHistory;

namespace {

// What the user finds after a key: the records counted, the snapshots in the file, whether the
// chosen period still stands, the windows open and whether a page was written.
struct Outcome
{
    QString records;
    // Counted from History.ini itself, while records is the text on the form, so a change that
    // reached only one of the two shows up as a mismatch.
    int snapshots = 0;
    bool periodStands = false;
    // The lists are compared in order, so an expected row has to name its windows in the order
    // outcomeOf asks for them: HistoryForm, AddForm, PeriodStats.
    QStringList windows;
    bool pageWritten = false;

    bool operator==(const Outcome &) const = default;
};

QString toString(const Outcome &outcome)
{
    // The last arg() takes three strings at once and fills %3 to %5 in one pass, so a percent sign
    // inside one of them is not taken for a marker.
    return u"records %1, %2 in the file, period %3, windows [%4], %5"_s.arg(outcome.records)
        .arg(outcome.snapshots)
        .arg(outcome.periodStands ? u"chosen"_s : u"withdrawn"_s, outcome.windows.join(u", "),
             outcome.pageWritten ? u"page written"_s : u"no page"_s);
}

Outcome outcomeOf(const HistoryForm &form)
{
    Outcome outcome;
    outcome.records = labelText(&form, u"TotalRec"_s);
    // Whole division: 76 lines give 4 snapshots, and one cut short is not counted, as 75 lines
    // give 3.
    outcome.snapshots = Fixtures::lineCount(TestFolder::read(u"History.ini"_s)) / 19; // 19 lines a snapshot
    // Read from whether the button can be pressed, not from the lists, so a row with false means
    // that the button is disabled after the key.
    outcome.periodStands = control(&form, u"PeriodStatsShow"_s)->isEnabled();
    for (const QString &name : {u"HistoryForm"_s, u"AddForm"_s, u"PeriodStats"_s}) {
        if (openWindow(name))
            outcome.windows << name;
    }
    outcome.pageWritten = QFile::exists(u"books.html"_s);
    return outcome;
}

// The control as it looks on the screen.
QImage pixelsOf(QWidget *control)
{
    // An image, unlike a pixmap, can be compared with == by its pixels.
    return control->grab().toImage();
}

// Gives the control the focus, as Tab does, in its window made the active one.
bool focus(QWidget *control)
{
    QWidget *window = control->window();
    window->activateWindow();
    // Activation is granted by the window system some time after the request. Until then
    // setFocus() would only note the control as the window's next focus, and focusWidget() would
    // not return it.
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        return false;
    // The reason matters: with a Tab reason Qt marks the window as driven from the keyboard, and
    // some styles draw the focus frame only then. A disabled control does not take the focus, so
    // the check below returns false for it.
    control->setFocus(Qt::TabFocusReason);
    return QApplication::focusWidget() == control;
}

} // namespace

// The tests with a _data slot run once a row, and each row makes its own folder, history file and
// windows, so no row depends on another. Controls are found by object name, focused through
// focus() and judged by what changed: an Outcome after a key, or the pixels after a move of the
// focus.
class KeyboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void enterPressesTheFocusedControl_data();
    void enterPressesTheFocusedControl();
    void focusShowsOnEveryButton_data();
    void focusShowsOnEveryButton();
    void focusShowsAtStart();
};

void KeyboardTest::initTestCase()
{
    failTheTestOnAFailedStep();
}

void KeyboardTest::cleanup()
{
    // Runs after each row too. Closed windows may be deleted only when the event loop runs again,
    // hence the retry; hidden windows count as well, so one left over fails the row that made it
    // and not a later one.
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), qPrintable(leftOverWindows()));
}

void KeyboardTest::enterPressesTheFocusedControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<Outcome>("expected");

    // Before the key: four snapshots analysed, a period and a snapshot to delete chosen, and the
    // window of the row open.
    const QStringList main{u"HistoryForm"_s};
    // Closing a window without acting keeps the chosen period; analysing again keeps the 4 records
    // but withdraws it.
    const Outcome unchanged{u"4"_s, 4, true, main, false};
    const Outcome analysed{u"4"_s, 4, false, main, false};
    QTest::newRow("Проанализировать") << u"HistoryForm"_s << u"AnalyzeStart"_s << int(Qt::Key_Return) << analysed;
    QTest::newRow("Добавить запись")
        << u"HistoryForm"_s << u"AddFormShow"_s << int(Qt::Key_Return)
        << Outcome{u"4"_s, 4, true, {u"HistoryForm"_s, u"AddForm"_s}, false};
    QTest::newRow("Показать") << u"HistoryForm"_s << u"PeriodStatsShow"_s << int(Qt::Key_Return)
                              << Outcome{u"4"_s, 4, true, {u"HistoryForm"_s, u"PeriodStats"_s}, false};
    QTest::newRow("Показать, Enter of the keypad")
        << u"HistoryForm"_s << u"PeriodStatsShow"_s << int(Qt::Key_Enter)
        << Outcome{u"4"_s, 4, true, {u"HistoryForm"_s, u"PeriodStats"_s}, false};
    QTest::newRow("Удалить") << u"HistoryForm"_s << u"PeriodStatsDelete"_s << int(Qt::Key_Return)
                             << Outcome{u"3"_s, 3, false, main, false};
    // The form is closed but still exists as a member of AnalysedHistory, so its labels and button
    // can be read although no window is open.
    QTest::newRow("Выход") << u"HistoryForm"_s << u"Command3"_s << int(Qt::Key_Return)
                           << Outcome{u"4"_s, 4, true, {}, false};
    // One entry adds 19 lines: 76 + 19 = 95, and 95 / 19 = 5. The period is withdrawn, as it is
    // after a deletion.
    QTest::newRow("Добавить") << u"AddForm"_s << u"AddEntry"_s << int(Qt::Key_Return)
                              << Outcome{u"5"_s, 5, false, main, false};
    QTest::newRow("Отмена") << u"AddForm"_s << u"Cancel"_s << int(Qt::Key_Return) << unchanged;
    QTest::newRow("Отмена, Enter of the keypad") << u"AddForm"_s << u"Cancel"_s << int(Qt::Key_Enter) << unchanged;
    QTest::newRow("HTML") << u"PeriodStats"_s << u"Command2"_s << int(Qt::Key_Return)
                          << Outcome{u"4"_s, 4, true, main, true};
    QTest::newRow("Закрыть") << u"PeriodStats"_s << u"Command1"_s << int(Qt::Key_Return) << unchanged;
    // From a control that is not a button, Enter presses the window's default button.
    QTest::newRow("period start list") << u"HistoryForm"_s << u"PeriodList1"_s << int(Qt::Key_Return) << analysed;
    QTest::newRow("deletion list") << u"HistoryForm"_s << u"DateList"_s << int(Qt::Key_Return) << analysed;
    QTest::newRow("pages read box") << u"AddForm"_s << u"PagesRead(0)"_s << int(Qt::Key_Return)
                                    << Outcome{u"5"_s, 5, false, main, false};
}

void KeyboardTest::enterPressesTheFocusedControl()
{
    QFETCH(QString, window);
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(Outcome, expected);
    TestFolder folder;
    // The file has to be there before AnalysedHistory is made, since the rows expect its 4 records
    // to be counted already.
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(4)));
    AnalysedHistory open;
    // The end list starts one snapshot later than the start list, so positions 0 and 2 choose
    // snapshots 0 and 3. Position 0 of the deletion list is snapshot 1.
    choose(control<QComboBox>(&open.form, u"PeriodList1"_s), 0);
    choose(control<QComboBox>(&open.form, u"PeriodList2"_s), 2);
    choose(control<QComboBox>(&open.form, u"DateList"_s), 0);
    QWidget *target = &open.form;
    int pagesOpened = 0;
    if (window == u"AddForm"_s) {
        target = open.openEntry();
    } else if (window == u"PeriodStats"_s) {
        PeriodStats *stats = open.showPeriod(0, 2);
        // Replaces the real opener, so that no browser starts; the comma expression counts the
        // call and then reports success.
        stats->setPageOpener([&pagesOpened](const QString &) { return ++pagesOpened, true; });
        target = stats;
    }
    QVERIFY(target);
    // Qualified because the variable being declared already hides the function of the same name in
    // its own initialiser.
    QWidget *control = WindowDriver::control(target, focused);
    QVERIFY(focus(control));

    // The keypad's Enter arrives from a real keyboard with this modifier, so the click carries it
    // too.
    QTest::keyClick(control, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    // Waits until the window that got the key is open or gone as the row expects, and only then is
    // the outcome read; a window that closes may need a turn of the event loop.
    QTRY_COMPARE(openWindow(window) != nullptr, expected.windows.contains(window));
    const Outcome found = outcomeOf(open.form);
    QVERIFY2(found == expected, qPrintable(u"found "_s + toString(found) + u"; expected "_s + toString(expected)));
    QCOMPARE(pagesOpened, expected.pageWritten ? 1 : 0);
    QCOMPARE(open.messages.texts(), QStringList());
    open.form.close();
}

void KeyboardTest::focusShowsOnEveryButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    // Another control, so that the focus really leaves the button while the window stays active.
    QTest::addColumn<QString>("other");  // a control of the same window to give the focus to
    QTest::newRow("Проанализировать, the default") << u"HistoryForm"_s << u"AnalyzeStart"_s << u"Command3"_s;
    QTest::newRow("Выход") << u"HistoryForm"_s << u"Command3"_s << u"AnalyzeStart"_s;
    QTest::newRow("Показать") << u"HistoryForm"_s << u"PeriodStatsShow"_s << u"AnalyzeStart"_s;
    QTest::newRow("Добавить, the default") << u"AddForm"_s << u"AddEntry"_s << u"Cancel"_s;
    QTest::newRow("Отмена") << u"AddForm"_s << u"Cancel"_s << u"AddEntry"_s;
    QTest::newRow("HTML") << u"PeriodStats"_s << u"Command2"_s << u"Command1"_s;
}

void KeyboardTest::focusShowsOnEveryButton()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QString, other);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(4)));
    AnalysedHistory open;
    // For the main window a period is shown and closed again first: that leaves the period chosen
    // and PeriodStatsShow enabled, without which it could not take the focus.
    QWidget *target = &open.form;
    if (window == u"AddForm"_s)
        target = open.openEntry();
    else if (window == u"PeriodStats"_s)
        target = open.showPeriod(0, 2);
    else
        open.showPeriod(0, 2)->close();
    QVERIFY(target);
    QWidget *focusable = control(target, button);

    QVERIFY(focus(focusable));
    const QImage focused = pixelsOf(focusable);
    QVERIFY(focus(control(target, other)));
    const QImage unfocused = pixelsOf(focusable);
    QVERIFY(focused != unfocused);
    // Back to the first state: the picture has to return exactly, which ties the difference to the
    // focus and not to some lasting change from the first visit.
    QVERIFY(focus(focusable));
    QCOMPARE(pixelsOf(focusable), focused);
    open.form.close();
}

void KeyboardTest::focusShowsAtStart()
{
    TestFolder folder;
    HistoryForm form(QLocale(QLocale::Russian, QLocale::Russia), Fixtures::lateEvening);
    form.show();
    // focusWidget() is null while no window of the program is active, so the check below needs
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *analyze = control(&form, u"AnalyzeStart"_s);
    QCOMPARE(QApplication::focusWidget(), analyze);
    const QImage atStart = pixelsOf(analyze);
    QVERIFY(focus(control(&form, u"Command3"_s)));
    // Nobody pressed Tab before the first picture, so this shows that the focus is drawn from the
    // start and not only after keyboard navigation.
    QVERIFY(pixelsOf(analyze) != atStart);
}

// Q_OBJECT is used in a .cpp file, so the code moc makes for the class has to be included below;
// without it the program does not link.
QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
