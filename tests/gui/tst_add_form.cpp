// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/codepage.h"
#include "history_fixtures.h"
#include "reliability.h"
#include "test_folder.h"
#include "ui/history_form.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

namespace {

// Drives the entry window, where a new snapshot is typed, through clicks, keys and pasted text,
// then compares the bytes of History.ini, the messages shown and the windows left open. A test
// first makes a TestFolder and, unless it is about a first run, writes a history there; only then
// does it build an OpenEntry, since that analyses the file and opens the entry window at once. The
// clock is the tests' own, so the date of a stored snapshot is known beforehand. Expected files
// are lists of 19 lines a snapshot: six pages read, six totals, six ratings and the date.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// The clock of these tests: each reading is one second later than the one before.
class SteppingClock
{
public:
    // The increment comes after the use, so the first reading is the start itself, 23:15:40, and
    // the second 23:15:41. A reading too many before the snapshot is dated would therefore show in
    // the stored date.
    QDateTime operator()() { return m_next.addSecs(m_readings++); }
    // Open to the tests, which compare it with the number of readings a step may take.
    int m_readings = 0;

private:
    // The start stays fixed; only the count of readings moves the time on.
    QDateTime m_next = Fixtures::lateEvening();
};

// Finds a box by its kind and its book, counted from 0, while the captions on the window count
// from 1: book 3 is the one in the frame "Книжка 4".
QLineEdit *box(const QWidget *entry, const QString &kind, int book)
{
    return control<QLineEdit>(entry, FormDesign::arrayName(kind, book));
}

// Replaces the box's text by typing, Cyrillic and other letters included. No key types a line
// break into a text box, but pasting brings one in.
void retype(QLineEdit *edit, const QString &text)
{
    // The old text goes first, so an empty text leaves the box empty, which the tests of an empty
    // rating and of empty pages rely on.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar character : text) {
        if (character == u'\n' || character == u'\r') {
            // Replaces whatever the clipboard held; the paste on the next line takes it from
            // there.
            QGuiApplication::clipboard()->setText(QString(character));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            // A line edit inserts the text that the key event carries, so the key code can stay
            // unknown and the letter needs no place on a keyboard layout.
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
}

// The snapshot of the design values, dated 21.12.2026 23:15:40.
const QByteArray designSnapshot =
    Fixtures::lines({"73", "0", "0", "65", "21", "0", "261", "654", "984", "403", "523", "1", "9", "8", "*", "9", "8",
                     "*", "21.12.2026 23:15:40"});

// A main window over the history in the current folder, analysed, with its entry window open.
struct OpenEntry
{
    // Members are built in the order they are declared, so the clock has to stand before the
    // history that refers to it, and the entry window, opened from that history, comes last.
    SteppingClock clock;
    // Passed by reference: a copy would do the counting itself and leave m_readings of the clock
    // above at 0.
    Fixtures::AnalysedHistory history{std::ref(clock)};
    MessageAnswerer &messages = history.messages;
    HistoryForm &form = history.form;
    // Not an owner. The window is destroyed some time after it closes, so a test that closes it
    // asks openWindow() or a QPointer afterwards instead of using this pointer.
    QWidget *entry = history.openEntry();
};

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot ending in
// _data only fills the table for the test of the same name, which then runs once a row, with a
// folder and a window of its own each time.
class AddFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void designState();
    void firstRunStoresTheDesignValues();
    void prefillsFromTheNewestSnapshot();
    void openingAgainBringsItForward();
    void enterInATextBoxAdds();
    void boxesAreNamedForScreenReaders_data();
    void boxesAreNamedForScreenReaders();
    void escapeAtAFirstRunKeepsTheWindow();
    void cancelAndCloseBoxChangeNothing_data();
    void cancelAndCloseBoxChangeNothing();
    void storesPagesAsTyped();
    void storesTypedNotations_data();
    void storesTypedNotations();
    void refusesWhatTheFileCannotHold_data();
    void refusesWhatTheFileCannotHold();
    void failedWriteKeepsTheWindowOpen();
    void setsAsideAnUnreadableHistory_data();
    void setsAsideAnUnreadableHistory();
    void refusesTheSnapshotAfterTheLargestHistory();
    void repeatedEnterStoresOnce();
    void longRatingComesBackWhole();
    void ratingHoldingALineFeedIsAddedUnchanged_data();
    void ratingHoldingALineFeedIsAddedUnchanged();
};

void AddFormTest::initTestCase()
{
    // Qt Test calls this slot once before the first test, so the setting holds for the whole run.
    failTheTestOnAFailedStep();
}

void AddFormTest::cleanup()
{
    // Runs after each test and each row, when the test's own OpenEntry has already been destroyed.
    // The comparison is retried because windows may need a few turns of the event loop to go away.
    QTRY_COMPARE(leftOverWindows(), QString());
}

// Compares the window with its design in pixels. The numbers overlap on purpose of the layout:
// frames are 81 high but 80 apart, so neighbours share a line, and the last one, at 400, ends at
// 481, above the buttons at 488.
void AddFormTest::designState()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    QWidget *entry = open.entry;
    QVERIFY(entry);
    QCOMPARE(entry->windowTitle(), u"Brevikon"_s);
    QCOMPARE(entry->size(), QSize(345, 519));
    QVERIFY(!(entry->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Being the default button is what lets Enter in a text box add the entry;
    // enterInATextBoxAdds() tests the effect.
    QVERIFY(control<QPushButton>(entry, u"AddEntry"_s)->isDefault());
    QCOMPARE(control<QPushButton>(entry, u"AddEntry"_s)->geometry(), QRect(16, 488, 161, 25));
    QCOMPARE(control<QPushButton>(entry, u"Cancel"_s)->geometry(), QRect(176, 488, 153, 25));
    QVERIFY(control<QPushButton>(entry, u"Cancel"_s)->isEnabled());
    for (int book = 0; book < kBookCount; ++book) {
        auto *frame = control<QGroupBox>(entry, u"Frame"_s + QString::number(book + 1));
        QCOMPARE(frame->title(), u"Книжка "_s + QString::number(book + 1));
        QCOMPARE(frame->geometry(), QRect(8, 80 * book, 329, 81));
        QCOMPARE(box(entry, u"PagesRead"_s, book)->geometry(), QRect(64, 32, 41, 19));
        QCOMPARE(box(entry, u"PagesTotal"_s, book)->geometry(), QRect(128, 32, 41, 19));
        QCOMPARE(box(entry, u"Rating"_s, book)->geometry(), QRect(64, 56, 25, 19));
        // The totals can be read but not typed over; only pages read and ratings are open to the
        // user.
        QVERIFY(!box(entry, u"PagesTotal"_s, book)->isEnabled());
        QVERIFY(box(entry, u"PagesRead"_s, book)->isEnabled());
    }
    QCOMPARE(control<QLabel>(entry, u"BookName(0)"_s)->text(), u"JavaScript 1.5 - Учебный курс"_s);
    QCOMPARE(control<QLabel>(entry, u"BookName(5)"_s)->text(), u"Мастер и Маргарита"_s);
}

// With no file, the analysis shows one message and opens the entry window with the design values,
// and the user cannot cancel. Adding them untouched must give a history of exactly one snapshot.
void AddFormTest::firstRunStoresTheDesignValues()
{
    // Declared before the OpenEntry, and so destroyed after it: the folder is still there while
    // the windows go.
    TestFolder folder;
    OpenEntry open;
    QCOMPARE(open.messages.texts(), QStringList{u"Файл истории отсутствует. Введите начальные значения."_s});
    QVERIFY(open.entry);
    QVERIFY(!control(open.entry, u"Cancel"_s)->isEnabled());

    click(open.entry, u"AddEntry"_s);
    QCOMPARE(TestFolder::read(u"History.ini"_s), designSnapshot);
    QCOMPARE(control<QLabel>(&open.form, u"TotalRec"_s)->text(), u"1"_s);
    QVERIFY(!open.form.NoData());
    // The window closes through the event loop, hence the retry; the file and the count above are
    // compared at once, as they must be ready when the click returns.
    QTRY_VERIFY(!openWindow(u"AddForm"_s));
    // The moment of the click was read once, before the books' values.
    QCOMPARE(open.clock.m_readings, 1);
}

// The boxes take their text from the last snapshot of the file. A rating is text, not a number, so
// the "*" of the last book comes back as it stands.
void AddFormTest::prefillsFromTheNewestSnapshot()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    const QStringList read{u"98"_s, u"0"_s, u"12"_s, u"65"_s, u"40"_s, u"0"_s};
    const QStringList ratings{u"9"_s, u"8"_s, u"7"_s, u"9"_s, u"8"_s, u"*"_s};
    for (int book = 0; book < kBookCount; ++book) {
        QCOMPARE(box(open.entry, u"PagesRead"_s, book)->text(), read[book]);
        QCOMPARE(box(open.entry, u"Rating"_s, book)->text(), ratings[book]);
    }
    QCOMPARE(box(open.entry, u"PagesTotal"_s, 2)->text(), u"984"_s);
}

// The typed 120 is not stored when the button is pressed again. Finding both the same window and
// the same text proves that the window was neither built anew nor filled again from the file.
void AddFormTest::openingAgainBringsItForward()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    retype(box(open.entry, u"PagesRead"_s, 0), u"120"_s);
    click(&open.form, u"AddFormShow"_s);
    QCOMPARE(openWindow(u"AddForm"_s), open.entry);
    QCOMPARE(box(open.entry, u"PagesRead"_s, 0)->text(), u"120"_s);
}

void AddFormTest::enterInATextBoxAdds()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    QLineEdit *rating = box(open.entry, u"Rating"_s, 3);
    retype(rating, u"10"_s);
    QTest::keyClick(rating, Qt::Key_Return);
    const QByteArray written = TestFolder::read(u"History.ini"_s);
    // Three snapshots of 19 lines.
    QCOMPARE(Fixtures::lineCount(written), 57);
    // Lines count from 0: the two old snapshots take 0 to 37, and in the new one ratings start at
    // 12, so book 3 has its rating at 38 + 12 + 3 = 53.
    QCOMPARE(Fixtures::lineAt(written, 38 + 15), QByteArray("10"));
    QCOMPARE(control<QLabel>(&open.form, u"TotalRec"_s)->text(), u"3"_s);
}

void AddFormTest::boxesAreNamedForScreenReaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("caption"); // empty: no label names it
    QTest::newRow("pages read 1") << u"PagesRead(0)"_s << u"Книжка 1: Страницы"_s << u"Страницы:"_s;
    QTest::newRow("pages read 6") << u"PagesRead(5)"_s << u"Книжка 6: Страницы"_s << u"Страницы:"_s;
    // No label stands for the total, so the spoken name is the only thing that tells a listener
    // what this box is.
    QTest::newRow("total pages 3") << u"PagesTotal(2)"_s << u"Книжка 3: Страниц всего"_s << QString();
    QTest::newRow("rating 2") << u"Rating(1)"_s << u"Книжка 2: Рейтинг"_s << u"Рейтинг:"_s;
    QTest::newRow("rating 6") << u"Rating(5)"_s << u"Книжка 6: Рейтинг"_s << u"Рейтинг:"_s;
}

void AddFormTest::boxesAreNamedForScreenReaders()
{
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    QFETCH(QString, caption);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    QLineEdit *field = control<QLineEdit>(open.entry, name);
    QCOMPARE(accessibleName(field), spoken);
    const QLabel *label = captionOf(field);
    // A missing label counts as an empty caption, which makes one comparison serve the rows with a
    // label and the row without.
    QCOMPARE(label ? label->text() : QString(), caption);
    // The label is the one in the field's own frame.
    if (label)
        QCOMPARE(label->parentWidget(), field->parentWidget());
}

void AddFormTest::escapeAtAFirstRunKeepsTheWindow()
{
    TestFolder folder;
    OpenEntry open;
    // The key is sent only once the window is active, so that it meets the window in the state a
    // user would have it in.
    QVERIFY(QTest::qWaitForWindowActive(open.entry));
    QTest::keyClick(box(open.entry, u"PagesRead"_s, 0), Qt::Key_Escape);
    QCOMPARE(openWindow(u"AddForm"_s), open.entry);
    // Refusing Esc must not store anything either: the file still does not exist.
    QVERIFY(!QFileInfo::exists(u"History.ini"_s));
}

void AddFormTest::cancelAndCloseBoxChangeNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Отмена") << u"Отмена"_s;
    QTest::newRow("close box") << u"close box"_s;
    QTest::newRow("Esc") << u"Esc"_s;
}

// Types a change and leaves by each of the three ways. The file must stay byte for byte the same,
// and the next entry window must start from the file again, not from the abandoned text.
void AddFormTest::cancelAndCloseBoxChangeNothing()
{
    QFETCH(QString, way);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    retype(box(open.entry, u"PagesRead"_s, 1), u"7"_s);
    // A QPointer turns null when its widget is destroyed, so it can be asked about the window
    // after the closing, when a plain pointer would dangle.
    const QPointer<QWidget> closing = open.entry;
    if (way == u"close box") {
        open.entry->close();
    } else if (way == u"Esc") {
        QVERIFY(QTest::qWaitForWindowActive(open.entry));
        QTest::keyClick(box(open.entry, u"PagesRead"_s, 1), Qt::Key_Escape);
    } else {
        click(open.entry, u"Cancel"_s);
    }
    // Waits for the destruction itself, not just for the window to be hidden; without this the
    // reopening below could meet the old window.
    QTRY_VERIFY(closing.isNull());
    QCOMPARE(TestFolder::read(u"History.ini"_s), Fixtures::twoSnapshots());

    click(&open.form, u"AddFormShow"_s);
    QWidget *again = openWindow(u"AddForm"_s);
    QVERIFY(again);
    // The 0 is the stored value of book 1; a 7 here would mean that the cancelled text had
    // survived.
    QCOMPARE(box(again, u"PagesRead"_s, 1)->text(), u"0"_s);
    QVERIFY(control(again, u"Cancel"_s)->isEnabled());
}

// Changes five boxes in one entry, to show that each value lands on its own line and that the
// untouched ones, such as the 40 of book 4, are carried over from the last snapshot.
void AddFormTest::storesPagesAsTyped()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    retype(box(open.entry, u"PagesRead"_s, 0), u"300"_s); // more than the book's 261 pages
    retype(box(open.entry, u"PagesRead"_s, 1), u" 42 "_s);
    retype(box(open.entry, u"PagesRead"_s, 2), u"13,5"_s);
    retype(box(open.entry, u"PagesRead"_s, 3), u"-5"_s);
    // An empty rating is allowed and becomes an empty line, while empty pages are refused, as
    // refusesWhatTheFileCannotHold() shows.
    retype(box(open.entry, u"Rating"_s, 4), QString());
    click(open.entry, u"AddEntry"_s);
    QCOMPARE(open.messages.shown.size(), 0);
    // The new snapshot is appended: the old bytes come first, unchanged.
    QCOMPARE(TestFolder::read(u"History.ini"_s),
             Fixtures::twoSnapshots()
                 + Fixtures::lines({"300", "42", "14", "-5", "40", "0", "261", "654", "984", "403", "523", "1", "9",
                                    "8", "7", "9", "", "*", "21.12.2026 23:15:40"}));
    Reliability::count("typed-inputs-stored", 5);
}

void AddFormTest::storesTypedNotations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("blanks around") << u"PagesRead"_s << 2 << u" 42 "_s << QByteArray("42");
    // This row and the next belong together: rounding halves up would give 13 and 14, rounding
    // them down 12 and 13. Only rounding to the even neighbour gives 12 and 14.
    QTest::newRow("half down to even") << u"PagesRead"_s << 0 << u"12,5"_s << QByteArray("12");
    QTest::newRow("half up to even") << u"PagesRead"_s << 0 << u"13,5"_s << QByteArray("14");
    QTest::newRow("exponent") << u"PagesRead"_s << 1 << u"1e3"_s << QByteArray("1000");
    QTest::newRow("fraction with exponent") << u"PagesRead"_s << 1 << u"1,5e2"_s << QByteArray("150");
    QTest::newRow("grouped with a blank") << u"PagesRead"_s << 3 << u"1 000"_s << QByteArray("1000");
    // The same number as above, with the blank that Russian number formatting may put between
    // groups, as in pasted text.
    QTest::newRow("grouped with a no-break space") << u"PagesRead"_s << 3 << u"1\u00a0000"_s << QByteArray("1000");
    QTest::newRow("plus sign") << u"PagesRead"_s << 4 << u"+7"_s << QByteArray("7");
    QTest::newRow("leading zeros") << u"PagesRead"_s << 4 << u"007"_s << QByteArray("7");
    // The lower end of the allowed range, which is that of a signed 16-bit number; one less is
    // refused in the table further down.
    QTest::newRow("smallest") << u"PagesRead"_s << 5 << u"-32768"_s << QByteArray("-32768");
    QTest::newRow("Cyrillic rating") << u"Rating"_s << 0 << u"отлично"_s << *Codepage::encode(u"отлично");
    // Blanks around a rating are kept, unlike those around a number of pages in the first row.
    QTest::newRow("rating with blanks") << u"Rating"_s << 5 << u" 9 "_s << QByteArray(" 9 ");
}

void AddFormTest::storesTypedNotations()
{
    QFETCH(QString, kind);
    QFETCH(int, book);
    QFETCH(QString, typed);
    QFETCH(QByteArray, line);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    retype(box(open.entry, kind, book), typed);
    click(open.entry, u"AddEntry"_s);

    QCOMPARE(open.messages.shown.size(), 0);
    QByteArrayList newest{"98", "0", "12", "65", "40", "0", "261", "654", "984", "403", "523", "1",
                          "9", "8", "7", "9", "8", "*", "21.12.2026 23:15:40"};
    newest[(kind == u"Rating" ? 2 * kBookCount : 0) + book] = line;
    QCOMPARE(TestFolder::read(u"History.ini"_s), Fixtures::twoSnapshots() + Fixtures::lines(newest));
    QTRY_VERIFY(!openWindow(u"AddForm"_s));
    Reliability::count("typed-inputs-stored");
}

void AddFormTest::refusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty pages") << u"PagesRead"_s << 1 << QString()
                                 << u"Книжка 2: «» — не число (страниц прочитано). Введите целое число от -32768 до 32767."_s;
    QTest::newRow("letters") << u"PagesRead"_s << 2 << u"сто"_s
                             << u"Книжка 3: «сто» — не число (страниц прочитано). Введите целое число от -32768 до 32767."_s;
    // The decimal sign of the Russian locale is the comma, so the point makes this no number at
    // all instead of 12 and a half.
    QTest::newRow("point under Russian settings")
        << u"PagesRead"_s << 0 << u"12.5"_s
        << u"Книжка 1: «12.5» — не число (страниц прочитано). Введите целое число от -32768 до 32767."_s;
    QTest::newRow("too many pages") << u"PagesRead"_s << 5 << u"40000"_s
                                    << u"Книжка 6: число страниц прочитано «40000» выходит за пределы от -32768 до 32767."_s;
    QTest::newRow("too few pages") << u"PagesRead"_s << 1 << u"-32769"_s
                                   << u"Книжка 2: число страниц прочитано «-32769» выходит за пределы от -32768 до 32767."_s;
    QTest::newRow("exponent out of range") << u"PagesRead"_s << 4 << u"1e5"_s
                                           << u"Книжка 5: число страниц прочитано «1e5» выходит за пределы от -32768 до 32767."_s;
    // Greater than the largest double, about 1.8e308, yet still written as a number: the user must
    // be told that it is out of range, not that it is no number.
    QTest::newRow("exponent beyond a double")
        << u"PagesRead"_s << 4 << u"1e400"_s
        << u"Книжка 5: число страниц прочитано «1e400» выходит за пределы от -32768 до 32767."_s;
    // A blank may only part groups of three digits, so "1 000" passes above and "10 00" does not.
    QTest::newRow("grouped wrongly") << u"PagesRead"_s << 3 << u"10 00"_s
                                     << u"Книжка 4: «10 00» — не число (страниц прочитано). Введите целое число от -32768 до 32767."_s;
    // Unicode counts these characters as digits, but the pages accept only the ordinary ones.
    QTest::newRow("full-width digits")
        << u"PagesRead"_s << 0 << u"４２"_s
        << u"Книжка 1: «４２» — не число (страниц прочитано). Введите целое число от -32768 до 32767."_s;
    QTest::newRow("line break in pages")
        << u"PagesRead"_s << 2 << u"4\n2"_s
        << u"Книжка 3: «4\n2» — не число (страниц прочитано). Введите целое число от -32768 до 32767."_s;
    // A lone CR is enough to refuse a rating, since a line of the file ends at its CR and the rest
    // would be read as the next line.
    QTest::newRow("line end in a rating")
        << u"Rating"_s << 1 << u"8\r9"_s
        << u"Книжка 2: рейтинг «8\r9» нельзя записать в файл истории — он должен умещаться в одну строку и состоять "
           u"из знаков кодировки Windows-1251."_s;
    QTest::newRow("rating beyond Windows-1251")
        << u"Rating"_s << 3 << u"★"_s
        << u"Книжка 4: рейтинг «★» нельзя записать в файл истории — он должен умещаться в одну строку и состоять "
           u"из знаков кодировки Windows-1251."_s;
}

// A refusal shows exactly one warning, leaves the file as it was and keeps the window open with
// the typed text in it, so that the user can correct the text.
void AddFormTest::refusesWhatTheFileCannotHold()
{
    QFETCH(QString, kind);
    QFETCH(int, book);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    retype(box(open.entry, kind, book), typed);
    click(open.entry, u"AddEntry"_s);

    QCOMPARE(open.messages.texts(), QStringList{message});
    QCOMPARE(open.messages.shown[0].title, u"Brevikon"_s);
    QCOMPARE(open.messages.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(TestFolder::read(u"History.ini"_s), Fixtures::twoSnapshots());
    QCOMPARE(openWindow(u"AddForm"_s), open.entry);
    QCOMPARE(box(open.entry, kind, book)->text(), typed);
    Reliability::count("typed-inputs-refused");
}

void AddFormTest::failedWriteKeepsTheWindowOpen()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    retype(box(open.entry, u"PagesRead"_s, 0), u"99"_s);
    // Something stands where the new file must go.
    QVERIFY(QFile::remove(u"History.ini"_s));
    // The history is swapped for a folder only after the window has opened, so the analysis has
    // read a good file. A folder in the way stops the write even for root, whom file permissions
    // would not hold back.
    QVERIFY(QDir::current().mkdir(u"History.ini"_s));
    click(open.entry, u"AddEntry"_s);

    QCOMPARE(open.messages.shown.size(), 1);
    // Only the start is compared, because the reason after the colon depends on the system.
    QVERIFY2(open.messages.shown[0].text.startsWith(u"Не удалось записать файл истории History.ini: "_s),
             qPrintable(open.messages.shown[0].text));
    QVERIFY(QFileInfo(u"History.ini"_s).isDir());
    QCOMPARE(openWindow(u"AddForm"_s), open.entry);
    QCOMPARE(box(open.entry, u"PagesRead"_s, 0)->text(), u"99"_s);
}

void AddFormTest::setsAsideAnUnreadableHistory_data()
{
    QTest::addColumn<QByteArray>("unreadable");
    const QByteArray two = Fixtures::twoSnapshots();
    QByteArray lfOnly = two;
    lfOnly.replace("\r\n", "\n");
    // The date is the last line of a snapshot, so here 18 of the 19 lines of the second one are
    // there.
    QTest::newRow("cut off inside the second snapshot, before its date") << two.left(two.lastIndexOf("20.04.2003"));
    QTest::newRow("blank line after the last snapshot") << two + "\r\n";
    QTest::newRow("LF-only line ends") << lfOnly;
    QTest::newRow("a pages line of 10,000 characters") << QByteArray(10000, '7') + "\r\n" + two;
    QTest::newRow("binary noise") << Fixtures::noise(4096, 1251);
    // One snapshot more than the largest history that can be read, which
    // refusesTheSnapshotAfterTheLargestHistory() uses.
    QTest::newRow("32768 snapshots") << Fixtures::history(32768);
    for (int line = 1; line < 38; ++line) {
        if (line != 19)
            QTest::addRow("ends after line %d", line) << Fixtures::firstLines(two, line);
    }
}

// A damaged history is treated like a missing one, except that its bytes must survive: the
// analysis leaves the file alone, and the first write keeps it under another name before a new
// history starts.
void AddFormTest::setsAsideAnUnreadableHistory()
{
    QFETCH(QByteArray, unreadable);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, unreadable));
    OpenEntry open;
    // True although the file exists: nothing in it could be used.
    QVERIFY(open.form.NoData());
    // The analysis only read the file.
    QCOMPARE(TestFolder::read(u"History.ini"_s), unreadable);
    click(open.entry, u"AddEntry"_s);

    // The name carries the clock's date and time to the minute, so 21.12.2026 23:15:40 gives
    // 20261221-2315.
    const QString asideName = u"History.ini.unreadable-20261221-2315"_s;
    QCOMPARE(open.messages.shown.size(), 2);
    const QString analysis = open.messages.shown[0].text;
    // The start and the end are compared apart, since the reason between them differs with the
    // damage.
    QVERIFY2(analysis.startsWith(u"Файл истории History.ini есть, но прочитать его нельзя: "_s), qPrintable(analysis));
    QVERIFY2(analysis.endsWith(u" Файл оставлен как есть; перед первой записью он будет целиком сохранён под "
                               u"другим именем. Введите начальные значения."_s),
             qPrintable(analysis));
    QCOMPARE(open.messages.shown[1].text,
             u"Прежний файл истории History.ini не удалось прочитать. Он сохранён под именем %1."_s.arg(asideName));
    // The whole old file, compared byte for byte, while History.ini below holds the new snapshot
    // alone.
    QCOMPARE(TestFolder::read(asideName), unreadable);
    QCOMPARE(TestFolder::read(u"History.ini"_s), designSnapshot);
    QCOMPARE(control<QLabel>(&open.form, u"TotalRec"_s)->text(), u"1"_s);
    Reliability::count("damaged-files-set-aside");
}

void AddFormTest::refusesTheSnapshotAfterTheLargestHistory()
{
    TestFolder folder;
    // The greatest signed 16-bit number of snapshots. The file is still read without a message;
    // only adding one more is refused, so the list of messages below has a single entry.
    const QByteArray largest = Fixtures::history(32767);
    QVERIFY(TestFolder::write(u"History.ini"_s, largest));
    OpenEntry open;
    click(open.entry, u"AddEntry"_s);
    QCOMPARE(open.messages.texts(),
             QStringList{u"В истории уже 32767 записей — больше файл истории вместить не может."_s});
    QCOMPARE(TestFolder::read(u"History.ini"_s), largest);
    QCOMPARE(openWindow(u"AddForm"_s), open.entry);
}

// Enter pressed too often must not store a second snapshot. The later presses reach the main
// window, where they must neither open another entry window nor bring up a message.
void AddFormTest::repeatedEnterStoresOnce()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    OpenEntry open;
    open.entry->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(open.entry));
    // Three presses of Enter, each in the window that has the focus: once the entry window has
    // closed, the main window has it, as the window manager gives it back.
    for (int press = 0; press < 3; ++press) {
        // Asked anew for each press, because the first one closes the entry window and the focus
        // moves on.
        QWidget *window = QApplication::activeWindow();
        if (!window || !window->isVisible()) {
            open.form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&open.form));
            window = &open.form;
        }
        // The key goes to the widget with the focus, as a real one would, or to the window itself
        // if no widget has it.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Return);
    }
    const QByteArray written = TestFolder::read(u"History.ini"_s);
    QCOMPARE(Fixtures::lineCount(written), 57); // three snapshots
    QCOMPARE(labelText(&open.form, u"TotalRec"_s), u"3"_s);
    QCOMPARE(openWindow(u"AddForm"_s), nullptr);
    QCOMPARE(open.messages.texts(), QStringList());
}

void AddFormTest::longRatingComesBackWhole()
{
    TestFolder folder;
    // Longer than the 32767 characters at which a QLineEdit cuts its text unless told otherwise,
    // so a box left at that limit would lose the end of the rating.
    const QByteArray rating(40000, 'x');
    QByteArrayList lines = Fixtures::twoSnapshots().split('\n');
    lines[31] = rating + '\r'; // book 0's rating in the second snapshot
    QVERIFY(TestFolder::write(u"History.ini"_s, lines.join('\n')));
    OpenEntry open;
    QCOMPARE(box(open.entry, u"Rating"_s, 0)->text().size(), rating.size());
    click(open.entry, u"AddEntry"_s);
    QCOMPARE(Fixtures::lineAt(TestFolder::read(u"History.ini"_s), 50), rating); // in the third snapshot
}

void AddFormTest::ratingHoldingALineFeedIsAddedUnchanged_data()
{
    QTest::addColumn<QByteArray>("rating");
    QTest::newRow("inside") << QByteArray("8\n9");
    QTest::newRow("first") << QByteArray("\n9");
    QTest::newRow("last") << QByteArray("9\n");
    QTest::newRow("alone") << QByteArray("\n");
    QTest::newRow("two") << QByteArray("\n\n");
}

void AddFormTest::ratingHoldingALineFeedIsAddedUnchanged()
{
    QFETCH(QByteArray, rating);
    TestFolder folder;
    // A line ends at its CR: the LF before it is the rating's own.
    QByteArrayList lines = Fixtures::twoSnapshots().split('\n');
    lines[31] = rating + '\r'; // book 0's rating in the second snapshot
    const QByteArray file = lines.join('\n');
    QVERIFY(TestFolder::write(u"History.ini"_s, file));
    OpenEntry open;
    // The box must hold the line feed itself, not a blank in its place, or the added snapshot
    // would store another rating.
    QCOMPARE(box(open.entry, u"Rating"_s, 0)->text(), QString::fromLatin1(rating));
    click(open.entry, u"AddEntry"_s);

    QCOMPARE(open.messages.texts(), QStringList());
    QCOMPARE(openWindow(u"AddForm"_s), nullptr);
    const QByteArray written = TestFolder::read(u"History.ini"_s);
    // first() may not be asked for more bytes than there are. With the shorter length, a file that
    // shrank fails the comparison instead of breaking that rule.
    QCOMPARE(written.first(std::min(written.size(), file.size())), file);
    // The line feeds within the ratings are not counted as line ends, so even the row with two of
    // them gives 3 * 19.
    QCOMPARE(Fixtures::lineCount(written), 57); // three snapshots
    QCOMPARE(Fixtures::lineAt(written, 50), rating);
    QCOMPARE(labelText(&open.form, u"TotalRec"_s), u"3"_s);
}

QTEST_MAIN(AddFormTest)
#include "tst_add_form.moc"
