// SPDX-License-Identifier: GPL-3.0-or-later
#include "books/book_shelf.h"
#include "books/book_timeline.h"
#include "history/codepage.h"
#include "history/date_text.h"
#include "history/save_file.h"
#include "history_fixtures.h"
#include "root_powers.h"
#include "report/history_csv.h"
#include "test_folder.h"
#include "ui/history_chart.h"
#include "ui/period_stats.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace WindowDriver;
using Fixtures::AnalysedHistory;

namespace {

const QString kNewTitle = u"Пикник «на обочине» & <Ω>"_s;

QString bookText(const QWidget *window, const QString &kind, int book)
{
    return labelText(window, FormDesign::arrayName(kind, book));
}

// Puts History.ini and Books.ini in the current folder, each unless null.
bool writeFiles(const QByteArray &history, const QByteArray &booksIni)
{
    return (history.isNull() || TestFolder::write(kHistoryFileName, history))
           && (booksIni.isNull() || TestFolder::write(BookShelf::kFileName, booksIni));
}

QDateTime may15()
{
    return QDateTime(QDate(2024, 5, 15), QTime(12, 0, 0));
}

QString boxText(const QWidget *entry, const QString &kind, int book)
{
    return control<QLineEdit>(entry, FormDesign::arrayName(kind, book))->text();
}

// Book `slot`'s title, pages read, total and rating as the entry window shows them.
QStringList shownBook(const QWidget *entry, int slot)
{
    return {labelText(entry, FormDesign::arrayName(u"BookName"_s, slot)), boxText(entry, u"PagesRead"_s, slot),
            boxText(entry, u"PagesTotal"_s, slot), boxText(entry, u"Rating"_s, slot)};
}

// Opens the context menu of book `slot`'s frame in the entry window and chooses «Начать новую
// книжку…»; the dialog it opens.
QWidget *openNewBookDialog(QWidget *entry, int slot)
{
    QWidget *frame = control(entry, u"Frame"_s + QString::number(slot + 1));
    const QPoint at(frame->width() - 10, frame->height() - 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, frame->mapToGlobal(at));
    QApplication::sendEvent(frame, &event);
    auto *menu = entry->findChild<QMenu *>(u"BookMenu"_s);
    if (!menu)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    if (actions.size() != 1 || actions.front()->text() != u"Начать новую книжку…"_s)
        return nullptr;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions.front()).center());
    return openWindow(u"NewBookDialog"_s);
}

// Types `text` key by key, Cyrillic letters too, which QTest::keyClicks() takes for ASCII.
void type(QWidget *box, const QString &text)
{
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

void fillNewBook(QWidget *dialog, const QString &title, const QString &total)
{
    type(control<QLineEdit>(dialog, u"NewTitle"_s), title);
    type(control<QLineEdit>(dialog, u"NewTotal"_s), total);
    click(dialog, u"StartBook"_s);
}

// The history of a change of book analysed on 15.05.2024, its entry window open and the dialog of
// a new book 5 asked for from the frame's context menu.
struct NewBookAsked
{
    TestFolder folder;
    bool written = TestFolder::write(kHistoryFileName, Fixtures::changeOfBook())
                   && TestFolder::write(BookShelf::kFileName, Fixtures::booksWithChange());
    AnalysedHistory history{may15};
    QWidget *entry = history.openEntry();
    QWidget *dialog = entry ? openNewBookDialog(entry, 4) : nullptr;
};

// Shows the period between the positions of the two lists and presses "HTML", the page opened by
// nothing; whether the window then closed, as it does once the page is written.
bool pressHtml(AnalysedHistory &history, int startPosition, int endPosition)
{
    const QPointer<PeriodStats> stats = history.showPeriod(startPosition, endPosition);
    if (!stats)
        return false;
    stats->setPageOpener([](const QString &) { return true; });
    click(stats, u"Command2"_s);
    return QTest::qWaitFor([&stats] { return stats.isNull(); });
}

QString booksFault(const QString &why)
{
    return u"Список книжек Books.ini не прочитан: "_s + why
           + u". Пока он не исправлен, показаны книжки программы; файл оставлен как есть."_s;
}

// A write of Books.ini or books.html from the windows.
enum class BooksWrite {
    NewBook,  // «Начать новую книжку…» for book 5
    Page,     // "HTML" for the period from the first snapshot to the third
    Merge,    // the analysis, which merges a conflict copy of Books.ini
};

// A folder that takes new files but may not be read, and so cannot be synced to the disk; made
// readable again when it goes, so that the test's folder can be removed.
class WriteOnlyFolder
{
public:
    explicit WriteOnlyFolder(const QByteArray &name) : m_name(name)
    {
        QVERIFY2(::chmod(m_name.constData(), 0300) == 0, std::strerror(errno));
    }
    ~WriteOnlyFolder() { ::chmod(m_name.constData(), 0755); }
    WriteOnlyFolder(const WriteOnlyFolder &) = delete;
    WriteOnlyFolder &operator=(const WriteOnlyFolder &) = delete;

private:
    QByteArray m_name;
};

} // namespace

Q_DECLARE_METATYPE(BooksWrite)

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
    void entryWindowPrefill_data();
    void entryWindowPrefill();
    void contextMenuBeginsABook();
    void keyboardReachesTheBookMenu_data();
    void keyboardReachesTheBookMenu();
    void shiftF10OpensATextBoxMenuInTheDialog();
    void failedWriteKeepsBooksIni();
    void bookBegunInTheEveningCountsFromThen();
    void unsyncedFolderIsTold_data();
    void unsyncedFolderIsTold();
};

void BooksWindowsTest::initTestCase()
{
    // As the program does at start.
    letWritesFailPastTheFileSizeLimit();
    failTheTestOnAFailedStep();
}

void BooksWindowsTest::cleanup()
{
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
    QTest::newRow("no Books.ini") << change << QByteArray() << u"-719"_s << u"2802"_s << QStringList();
    QTest::newRow("a change of book") << change << Fixtures::booksWithChange() << u"265"_s << u"1902"_s << QStringList();
    QTest::newRow("an unreadable line: the design's books")
        << change << Fixtures::booksWithChange() + "3 с 20.05.2024 Dune; 612\r\n" << u"-719"_s << u"2802"_s
        << QStringList{booksFault(u"строка 4: нет двоеточия после номера книжки (ожидается «N: название; страниц» или "
                                  u"«N с дата: название; страниц»)"_s)};
    QTest::newRow("dated lines out of order")
        << change << Fixtures::booksWithChange() + u"3 с 01.05.2024: Dune; 612\r\n"_s.toUtf8() << u"-719"_s << u"2802"_s
        << QStringList{booksFault(u"строка 4: дата раньше, чем у той же книжки 3 в строке 3"_s)};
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

    TestFolder folder;
    QVERIFY(writeFiles(history, booksIni));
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
    QTest::newRow("without Books.ini") << false << QList<int>{1059, 1159, 230, 340};
}

void BooksWindowsTest::chartAcrossAChange()
{
    QFETCH(bool, withBooksIni);
    QFETCH(QList<int>, pages);

    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::changeOfBook()));
    if (withBooksIni)
        QVERIFY(TestFolder::write(BookShelf::kFileName, Fixtures::booksWithChange()));
    AnalysedHistory history;
    const HistoryChartModel &model = control<HistoryChart>(&history.form, u"HistoryChart"_s)->model();
    QList<int> plotted;
    for (int snapshot = 0; snapshot < model.snapshots(); ++snapshot)
        plotted << model.pagesOf(snapshot);
    QCOMPARE(plotted, pages);
    QCOMPARE(model.least(), *std::min_element(pages.begin(), pages.end()));
    QCOMPARE(model.greatest(), *std::max_element(pages.begin(), pages.end()));
}

void BooksWindowsTest::periodWindowAcrossAChange()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::changeOfBook()));
    QVERIFY(TestFolder::write(BookShelf::kFileName, Fixtures::booksWithChange()));
    AnalysedHistory history([] { return QDateTime(QDate(2024, 5, 14), QTime(12, 0, 0)); });
    const QPointer<PeriodStats> stats = history.showPeriod(0, 2);
    QVERIFY(stats);
    QCOMPARE(labelText(stats, u"PeriodRead"_s), u"265"_s);
    QCOMPARE(bookText(stats, u"BookName"_s, 2), kNewTitle);
    QCOMPARE(bookText(stats, u"PagesRead"_s, 2), u"120"_s);
    QCOMPARE(bookText(stats, u"PagesTotal"_s, 2), u"241"_s);
    QCOMPARE(bookText(stats, u"Percent"_s, 2), u"+49,8%"_s);
    QCOMPARE(bookText(stats, u"BookName"_s, 1), u"Война и Мир, книга 2"_s);
    QCOMPARE(labelText(stats, u"PaceRate"_s), u"За 6 дней — 44,2 стр. в день"_s);

    // The period before the change shows the book of its end.
    history.showPeriod(0, 0);
    QCOMPARE(labelText(stats, u"PeriodRead"_s), u"100"_s);
    QCOMPARE(bookText(stats, u"BookName"_s, 2), u"Энциклопедия Linux"_s);
    QCOMPARE(bookText(stats, u"PagesTotal"_s, 2), u"984"_s);

    // The page of the period across the change is the one its figures give.
    QVERIFY(pressHtml(history, 0, 2));
    QCOMPARE(history.messages.texts(), QStringList());
    QFile expected(QFINDTESTDATA("data/books-change.html"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(TestFolder::read(u"books.html"_s), expected.readAll());
}

void BooksWindowsTest::periodWindowCutsALongTitle()
{
    const QString title = u"Очень длинное название книжки, которое не умещается в строку окна: том второй"_s;
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::changeOfBook()));
    QVERIFY(TestFolder::write(BookShelf::kFileName, u"5: "_s.toUtf8() + title.toUtf8() + "; 523\n"));
    AnalysedHistory history;
    const QPointer<PeriodStats> stats = history.showPeriod(0, 2);
    QVERIFY(stats);
    QLabel *name = control<QLabel>(stats, FormDesign::arrayName(u"BookName"_s, 4));
    QVERIFY(name->text().endsWith(u'…'));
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
    QVERIFY(TestFolder::read(u"books.html"_s).contains(Codepage::encode(title).value()));
}

void BooksWindowsTest::entryWindowPrefill_data()
{
    QTest::addColumn<QByteArray>("history");  // none when null
    QTest::addColumn<QByteArray>("booksIni");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("shown");  // title, pages read, total, rating

    const QByteArray change = Fixtures::changeOfBook();
    const QString newTitle = kNewTitle;
    QTest::newRow("no Books.ini") << change << QByteArray() << 2
                                  << QStringList{u"Энциклопедия Linux"_s, u"120"_s, u"241"_s, u"7"_s};
    QTest::newRow("the same book as at the last snapshot") << change << Fixtures::booksWithChange() << 2
                                                           << QStringList{newTitle, u"120"_s, u"241"_s, u"7"_s};
    QTest::newRow("the same book, its total from Books.ini")
        << change << "3: Энциклопедия Linux; 984\r\n3 с 10.05.2024: Другая; 250\r\n"_ba << 2
        << QStringList{u"Другая"_s, u"120"_s, u"250"_s, u"7"_s};
    QTest::newRow("a book begun since the last snapshot")
        << change << Fixtures::booksWithChange() + "3 с 15.05.2024: Третья; 333\r\n" << 2
        << QStringList{u"Третья"_s, u"0"_s, u"333"_s, u"*"_s};
    QTest::newRow("a book of a later day not begun yet")
        << change << Fixtures::booksWithChange() + "3 с 16.05.2024: Третья; 333\r\n" << 2
        << QStringList{newTitle, u"120"_s, u"241"_s, u"7"_s};
    QTest::newRow("a slot Books.ini does not name") << change << "1: Dune; 612\r\n"_ba << 1
                                                    << QStringList{u"Война и Мир, книга 2"_s, u"0"_s, u"654"_s, u"8"_s};
    QTest::newRow("first run, a slot Books.ini names") << QByteArray() << "2: Dune; 612\r\n"_ba << 1
                                                       << QStringList{u"Dune"_s, u"0"_s, u"612"_s, u"*"_s};
    QTest::newRow("first run, a slot it does not name")
        << QByteArray() << "2: Dune; 612\r\n"_ba << 0
        << QStringList{u"JavaScript 1.5 - Учебный курс"_s, u"73"_s, u"261"_s, u"9"_s};
    QTest::newRow("first run, a slot's later book")
        << QByteArray() << "2: Dune; 612\r\n2 с 01.05.2024: Solaris; 204\r\n"_ba << 1
        << QStringList{u"Solaris"_s, u"0"_s, u"204"_s, u"*"_s};
}

void BooksWindowsTest::entryWindowPrefill()
{
    QFETCH(QByteArray, history);
    QFETCH(QByteArray, booksIni);
    QFETCH(int, slot);
    QFETCH(QStringList, shown);

    TestFolder folder;
    QVERIFY(writeFiles(history, booksIni));
    AnalysedHistory analysed(may15);
    QWidget *entry = analysed.openEntry();
    QVERIFY(entry);
    QCOMPARE(shownBook(entry, slot), shown);
    entry->close();
}

void BooksWindowsTest::contextMenuBeginsABook()
{
    NewBookAsked asked;
    QVERIFY(asked.written);
    QVERIFY(asked.dialog);
    QCOMPARE(asked.dialog->windowTitle(), u"Новая книжка"_s);
    QVERIFY(asked.dialog->isModal());

    // What cannot be a book is refused, the dialog kept.
    fillNewBook(asked.dialog, u"Солярис"_s, u"0"_s);
    QCOMPARE(asked.history.messages.texts(), QStringList{u"«0» — не число страниц. Введите целое число от 1 до 32767."_s});
    QCOMPARE(TestFolder::read(BookShelf::kFileName), Fixtures::booksWithChange());
    control<QLineEdit>(asked.dialog, u"NewTitle"_s)->clear();
    control<QLineEdit>(asked.dialog, u"NewTotal"_s)->clear();

    fillNewBook(asked.dialog, u"Солярис"_s, u"204"_s);
    QTRY_VERIFY(!openWindow(u"NewBookDialog"_s));
    QCOMPARE(TestFolder::read(BookShelf::kFileName),
             Fixtures::booksWithChange() + u"5 с 2024-05-15 12:00:00: Солярис; 204\r\n"_s.toUtf8());
    QCOMPARE(shownBook(asked.entry, 4), (QStringList{u"Солярис"_s, u"0"_s, u"204"_s, u"*"_s}));
    // The other books stay as they were.
    QCOMPARE(shownBook(asked.entry, 3), (QStringList{u"Эффективная работа с PHP4"_s, u"80"_s, u"403"_s, u"*"_s}));

    // The snapshot added holds the new book from 0, and the analysis that follows goes by it.
    click(asked.entry, u"AddEntry"_s);
    QTRY_VERIFY(!openWindow(u"AddForm"_s));
    QCOMPARE(asked.history.messages.texts().size(), 1);
    QCOMPARE(labelText(&asked.history.form, u"TotalRec"_s), u"5"_s);
    // The 19 pages read of book 5's first book count as before, now as those of a book replaced.
    QCOMPARE(labelText(&asked.history.form, u"TotalPagesRead"_s), u"265"_s);
    const PeriodStats *stats = asked.history.showPeriod(3, 3);
    QVERIFY(stats);
    QCOMPARE(bookText(stats, u"BookName"_s, 4), u"Солярис"_s);
    QCOMPARE(bookText(stats, u"PagesRead"_s, 4), u"0"_s);
    QCOMPARE(labelText(stats, u"PeriodRead"_s), u"0"_s);
    const_cast<PeriodStats *>(stats)->close();
}

void BooksWindowsTest::keyboardReachesTheBookMenu_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("pages read") << u"PagesRead"_s;
    QTest::newRow("rating") << u"Rating"_s;
}

void BooksWindowsTest::keyboardReachesTheBookMenu()
{
    QFETCH(QString, box);
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::changeOfBook()));
    QVERIFY(TestFolder::write(BookShelf::kFileName, Fixtures::booksWithChange()));
    AnalysedHistory history{may15};
    QWidget *entry = history.openEntry();
    QVERIFY(entry);

    // Shift+F10 on a book's box: the box's own editing commands, then the book's, which the
    // arrow keys and Enter choose.
    auto *focused = control<QLineEdit>(entry, FormDesign::arrayName(box, 4));
    entry->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(entry));
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = entry->findChild<QMenu *>(u"BookMenu"_s);
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction *> actions = menu->actions();
    QVERIFY(actions.size() > 2);
    QVERIFY(actions.at(actions.size() - 2)->isSeparator());
    QCOMPARE(actions.back()->text(), u"Начать новую книжку…"_s);
    QTest::keyClick(menu, Qt::Key_Up);
    QCOMPARE(menu->activeAction(), actions.back());
    QTest::keyClick(menu, Qt::Key_Return);
    QWidget *dialog = openWindow(u"NewBookDialog"_s);
    QVERIFY(dialog);

    fillNewBook(dialog, u"Солярис"_s, u"204"_s);
    QTRY_VERIFY(!openWindow(u"NewBookDialog"_s));
    QCOMPARE(shownBook(entry, 4), (QStringList{u"Солярис"_s, u"0"_s, u"204"_s, u"*"_s}));
    entry->close();
}

void BooksWindowsTest::shiftF10OpensATextBoxMenuInTheDialog()
{
    NewBookAsked asked;
    QVERIFY(asked.dialog);
    QVERIFY(QTest::qWaitForWindowActive(asked.dialog));
    auto *title = control<QLineEdit>(asked.dialog, u"NewTitle"_s);
    QCOMPARE(QApplication::focusWidget(), title);

    // The new book's dialog is a window of its own: Shift+F10 opens its box's editing menu there.
    QTest::keyClick(title, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QCOMPARE(menu->parentWidget(), title);
    QVERIFY(!menu->actions().isEmpty());
    menu->close();
    asked.dialog->close();
    asked.entry->close();
}

void BooksWindowsTest::failedWriteKeepsBooksIni()
{
    NewBookAsked asked;
    QVERIFY(asked.written);
    QVERIFY(asked.dialog);

    // A file-size limit below the new file's size makes the replace fail.
    rlimit limit;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered{rlim_t(Fixtures::booksWithChange().size() + 8), limit.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    fillNewBook(asked.dialog, u"Солярис"_s, u"204"_s);
    ::setrlimit(RLIMIT_FSIZE, &limit);

    QCOMPARE(asked.history.messages.texts().size(), 1);
    QVERIFY2(asked.history.messages.texts().front().startsWith(u"Новая книжка не записана в Books.ini: "_s),
             qPrintable(asked.history.messages.texts().front()));
    QCOMPARE(TestFolder::read(BookShelf::kFileName), Fixtures::booksWithChange());
    QCOMPARE(QDir().entryList(QDir::Files), (QStringList{BookShelf::kFileName, kHistoryFileName}));
    // The dialog stays for another try; the entry window shows the book as it was.
    QVERIFY(openWindow(u"NewBookDialog"_s));
    QCOMPARE(shownBook(asked.entry, 4), (QStringList{u"Социология"_s, u"40"_s, u"523"_s, u"10"_s}));
    asked.entry->close();
}

// Two snapshots in the day, then a new book 4 begun in the evening and a snapshot of it: the day's
// earlier snapshots hold the book they were taken with, and no figure goes below nothing.
void BooksWindowsTest::bookBegunInTheEveningCountsFromThen()
{
    TestFolder folder;
    const QList<int> totals{261, 654, 984, 403, 523, 1};
    QVERIFY(TestFolder::write(kHistoryFileName,
                              Fixtures::snapshotOf({73, 0, 0, 65, 21, 0}, totals, "03.01.2027 10:00:00")
                                  + Fixtures::snapshotOf({80, 0, 10, 85, 21, 0}, totals, "03.01.2027 15:00:00")));
    auto now = std::make_shared<QDateTime>(QDate(2027, 1, 3), QTime(18, 40, 5));
    AnalysedHistory history([now] { return *now; });
    QWidget *entry = history.openEntry();
    QVERIFY(entry);
    QWidget *dialog = openNewBookDialog(entry, 3);
    QVERIFY(dialog);
    fillNewBook(dialog, u"Пикник"_s, u"250"_s);
    QTRY_VERIFY(!openWindow(u"NewBookDialog"_s));
    QCOMPARE(TestFolder::read(BookShelf::kFileName), u"4 с 2027-01-03 18:40:05: Пикник; 250\r\n"_s.toUtf8());
    *now = now->addSecs(55);
    click(entry, u"AddEntry"_s);
    QTRY_VERIFY(!openWindow(u"AddForm"_s));
    QCOMPARE(history.messages.texts(), QStringList());

    const QRegularExpression negative(u"(^|[^0-9A-Za-z])-[0-9]"_s);
    HistoryForm &form = history.form;
    QCOMPARE(labelText(&form, u"TotalRec"_s), u"3"_s);
    // Books 1 and 3 gave 7 and 10 pages, book 4 the 20 read of the book it gave way to.
    QCOMPARE(labelText(&form, u"TotalPagesRead"_s), u"37"_s);
    QCOMPARE(labelText(&form, u"Remain"_s), u"2656"_s);

    const HistoryChartModel &model = control<HistoryChart>(&form, u"HistoryChart"_s)->model();
    QList<qint64> plotted;
    for (int snapshot = 0; snapshot < model.snapshots(); ++snapshot)
        plotted << model.pagesOf(snapshot);
    QCOMPARE(plotted, (QList<qint64>{159, 196, 196}));

    // The user goes back to the main window.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QPointer<PeriodStats> stats = history.showPeriod(0, 1);
    QVERIFY(stats);
    QCOMPARE(labelText(stats, u"PeriodRead"_s), u"37"_s);
    QCOMPARE(bookText(stats, u"BookName"_s, 3), u"Пикник"_s);
    for (int book = 0; book < kBookCount; ++book) {
        for (const QString &kind : {u"PagesRead"_s, u"Percent"_s})
            QVERIFY2(!bookText(stats, kind, book).contains(negative), qPrintable(bookText(stats, kind, book)));
    }
    history.showPeriod(0, 0);
    QCOMPARE(bookText(stats, u"BookName"_s, 3), u"Эффективная работа с PHP4"_s);
    QCOMPARE(bookText(stats, u"PagesRead"_s, 3), u"20"_s);

    QVERIFY(pressHtml(history, 0, 1));
    const QString page = Codepage::decode(TestFolder::read(u"books.html"_s));
    QVERIFY(page.contains(u"Пикник"_s));
    QVERIFY2(!page.contains(negative), qPrintable(page));

    // The export of the same folder gives each snapshot the book it was taken with.
    HistoryStore store(QLocale(QLocale::Russian, QLocale::Russia), [now] { return *now; });
    QVERIFY(store.ReadFromFile());
    Result<BookShelf> shelf = BookShelf::load(store.locale(), store.clock());
    QVERIFY(shelf);
    const BookTimeline books(std::move(*shelf), store);
    QBuffer csv;
    QVERIFY(csv.open(QIODevice::WriteOnly));
    QVERIFY(HistoryCsv::write(csv, store, DateReader(store.locale(), store.clock()), &books));
    const QStringList rows = QString::fromUtf8(csv.data()).split(u"\r\n"_s);
    QCOMPARE(rows.size(), 5);
    QVERIFY2(rows[1].contains(u",Эффективная работа с PHP4,65,403,"_s), qPrintable(rows[1]));
    QVERIFY2(rows[2].contains(u",Эффективная работа с PHP4,85,403,"_s), qPrintable(rows[2]));
    QVERIFY2(rows[3].contains(u",Пикник,0,250,"_s), qPrintable(rows[3]));
    for (const QString &row : rows) {
        for (const QString &cell : row.split(u','))
            QVERIFY2(!cell.contains(QRegularExpression(u"^-[0-9]"_s)), qPrintable(row));
    }
}

void BooksWindowsTest::unsyncedFolderIsTold_data()
{
    QTest::addColumn<BooksWrite>("write");
    QTest::addColumn<QString>("file");         // the file written, read once its folder is readable again
    QTest::addColumn<QByteArray>("written");   // what it then holds
    QTest::addColumn<QStringList>("told");     // the messages, %1 the system's reason

    const QString unsynced = u"Файл %1 записан, но система не подтвердила, что его новое место в папке сохранено на "
                             u"диске (%2): если сейчас отключится питание, файл может вернуться к прежнему виду."_s;
    const QString books = u"списка книжек Books.ini"_s;
    const QByteArray solaris = u"5 с 2024-05-14 12:00:00: Солярис; 204\r\n"_s.toUtf8();
    QFile page(QFINDTESTDATA("data/books-change.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));

    QTest::newRow("new book") << BooksWrite::NewBook << BookShelf::kFileName << Fixtures::booksWithChange() + solaris
                              << QStringList{unsynced.arg(books, u"%1"_s)};
    QTest::newRow("page") << BooksWrite::Page << u"books.html"_s << page.readAll()
                          << QStringList{unsynced.arg(u"books.html"_s, u"%1"_s)};
    // In a folder that may not be read no conflict copy can be found: Books.ini stands for a file
    // in such a folder, and the copy beside the link.
    QTest::newRow("merge of a conflict copy")
        << BooksWrite::Merge << u"closed/Books.ini"_s << Fixtures::booksWithChange() + solaris
        << QStringList{u"Копия списка книжек «Books.sync-conflict-20240514-100000-ABCDEFG.ini» (Syncthing, устройство "
                       u"ABCDEFG) объединена с Books.ini, новые строки из неё добавлены в конец: «5 с 2024-05-14 "
                       u"12:00:00: Солярис; 204». Копия удалена.\n\n"_s
                       + unsynced.arg(books, u"%1"_s)};
}

// A write of Books.ini or books.html that came off in a folder that cannot be synced: the file
// holds what was written, and the user reads that a power cut may bring the old one back, in the
// words said of History.ini.
void BooksWindowsTest::unsyncedFolderIsTold()
{
    QFETCH(BooksWrite, write);
    QFETCH(QString, file);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, told);
    if (!canBeDeniedAccess)
        QSKIP("this process passes every permission check");

    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::changeOfBook()));
    std::optional<WriteOnlyFolder> closed;
    if (write == BooksWrite::Merge) {
        QVERIFY(QDir().mkdir(u"closed"_s));
        QVERIFY(TestFolder::write(u"closed/Books.ini"_s, Fixtures::booksWithChange()));
        QCOMPARE(::symlink("closed/Books.ini", "Books.ini"), 0);
        QVERIFY(TestFolder::write(u"Books.sync-conflict-20240514-100000-ABCDEFG.ini"_s, written));
        closed.emplace("closed");
    } else {
        QVERIFY(TestFolder::write(BookShelf::kFileName, Fixtures::booksWithChange()));
    }
    AnalysedHistory history([] { return QDateTime(QDate(2024, 5, 14), QTime(12, 0, 0)); });
    if (write == BooksWrite::NewBook) {
        QWidget *entry = history.openEntry();
        QVERIFY(entry);
        QWidget *dialog = openNewBookDialog(entry, 4);
        QVERIFY(dialog);
        closed.emplace(".");
        fillNewBook(dialog, u"Солярис"_s, u"204"_s);
        QTRY_VERIFY(!openWindow(u"NewBookDialog"_s));
        QCOMPARE(shownBook(entry, 4), (QStringList{u"Солярис"_s, u"0"_s, u"204"_s, u"*"_s}));
        entry->close();
    } else if (write == BooksWrite::Page) {
        const QPointer<PeriodStats> stats = history.showPeriod(0, 2);
        QVERIFY(stats);
        stats->setPageOpener([](const QString &) { return true; });
        closed.emplace(".");
        click(stats, u"Command2"_s);
        QTRY_VERIFY(stats.isNull());
    }
    closed.reset();

    QCOMPARE(TestFolder::read(file), written);
    QCOMPARE(QDir().entryList({u"*sync-conflict*"_s}, QDir::Files), QStringList());
    const QString reason = QString::fromLocal8Bit(std::strerror(EACCES));
    for (QString &text : told)
        text = text.arg(reason);
    QCOMPARE(history.messages.texts(), told);
}

TEST_MAIN_WITHOUT_ROOT_OVERRIDES(BooksWindowsTest)
#include "tst_books_windows.moc"
