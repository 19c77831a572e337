// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/codepage.h"
#include "history/history_store.h"
#include "history_fixtures.h"
#include "reliability.h"
#include "report/history_summary.h"
#include "test_folder.h"

#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using HistoryFile::LoadFailure;

namespace {

// The locale decides how dates are written and how unusual page numbers are read, such as "12,5"
// with its decimal comma.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// A store with a complete pending entry: books read 1 to 6 of 100 pages, rated "*".
HistoryStore storeWithPending()
{
    // The fixed clock also supplies the date and time in the names of set-aside and saved files,
    // which later tests expect as 20261221-2315.
    HistoryStore store(russian, Fixtures::lateEvening);
    // The moment goes in as a QDateTime and comes out in the file as text in the store's locale,
    // here "21.04.2003 8:00:05".
    bool filled = store.AddDataToArray(u"histtime"_s, 0, QDateTime(QDate(2003, 4, 21), QTime(8, 0, 5))).ok();
    // Once one value is refused, the && chain skips the remaining calls and the flag stays false.
    for (qint16 book = 0; book < kBookCount; ++book) {
        filled = filled && store.AddDataToArray(u"PagesRead"_s, book, book + 1).ok()
                 && store.AddDataToArray(u"PagesTotal"_s, book, 100).ok()
                 && store.AddDataToArray(u"Rating"_s, book, u"*"_s).ok();
    }
    // QVERIFY returns without a value when it fails, which a function returning a store cannot do.
    // qFail records the failure and lets the function go on to its return.
    if (!filled)
        QTest::qFail("the pending entry was refused", __FILE__, __LINE__);
    return store;
}

// One snapshot in file order: six lines of pages read, six of page totals, six ratings and the
// date, 19 lines in all. The values mirror storeWithPending, so the two have to be changed
// together.
const QByteArray pendingBytes = Fixtures::lines({"1", "2", "3", "4", "5", "6", "100", "100", "100", "100", "100",
                                                 "100", "*", "*", "*", "*", "*", "*", "21.04.2003 8:00:05"});

// Hidden entries are included so that a leftover lock or temporary file shows up in the
// comparison. Sorting by name gives the lists a fixed order.
QStringList folderEntries()
{
    return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class HistoryFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsTheTwoSnapshotHistory();
    void loads_data();
    void loads();
    void refusesToLoad_data();
    void refusesToLoad();
    void refusesMoreThanTheLargestHistory();
    void readsPagesAndRatingsAsWritten_data();
    void readsPagesAndRatingsAsWritten();
    void reloadHoldsOnlyTheNewHistory();
    void writesFirstSnapshotWhenThereIsNoFile();
    void analysisAfterAWriteFindsWhatTheFileHolds_data();
    void analysisAfterAWriteFindsWhatTheFileHolds();
    void writeKeepsLoadedSnapshotsByteForByte();
    void writeAppendsAfterHundredSnapshots();
    void deletionKeepsTheOthersInOrder();
    void setsAsideAnUnusableFile();
    void setAsideNamesRunOut();
    void refusesToGrowPastTheLargestHistory();
    void failedWriteKeepsTheOldFile();
    void writeWithoutTheLockIsNotMade();
    void historyThatIsAFolderIsNotReplaced();
    void newDateLineReadsBackUnchanged_data();
    void newDateLineReadsBackUnchanged();
};

void HistoryFileTest::loadsTheTwoSnapshotHistory()
{
    TestFolder folder;
    const QByteArray bytes = Fixtures::twoSnapshots();
    // Pins the fixture itself: two snapshots of 19 lines. Other tests search these bytes for
    // particular lines and count on their positions, so a changed fixture fails here first.
    QCOMPARE(bytes.size(), 176);
    QCOMPARE(Fixtures::lineCount(bytes), 38);
    QVERIFY(TestFolder::write(kHistoryFileName, bytes));

    HistoryStore store(russian);
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), 2);
    // Indexes start at 0, so the last one is the quantity less one, and -1 when the history is
    // empty.
    QCOMPARE(store.last_index(), 1);
    const HistorySummary summary = summarize(store);
    QCOMPARE(summary.records, u"2"_s);
    QCOMPARE(summary.period, u"С 19.04.2003 0:03:56 по 20.04.2003 21:15:02"_s);
    QCOMPARE(summary.pagesRead, u"56"_s);
    QCOMPARE(summary.remaining, u"2770"_s);
}

void HistoryFileTest::loads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("lastDate");
    // True for files that are not in the program's own form but still load. It feeds the
    // reliability count and does not mean that a failure is expected.
    QTest::addColumn<bool>("damaged");

    const QByteArray two = Fixtures::twoSnapshots();
    QByteArray crOnly = Fixtures::twoSnapshots();
    crOnly.replace("\r\n", "\r");
    QByteArray noFinalLineEnd = Fixtures::twoSnapshots();
    // Takes off the two bytes of the last CR LF; the date text itself stays whole.
    noFinalLineEnd.chop(2);
    QByteArray oddDate = Fixtures::twoSnapshots();
    // The date is replaced by words in Windows-1251, the encoding of the file. A load keeps the
    // date line as text and does not demand a readable date.
    oddDate.replace("20.04.2003 21:15:02", *Codepage::encode(u"вчера, около девяти"));

    // A file of no bytes is a valid history of no snapshots, unlike a missing file, which is a
    // failure of its own.
    QTest::newRow("empty file") << QByteArray() << 0 << QString() << false;
    QTest::newRow("CR-only line ends") << crOnly << 2 << u"20.04.2003 21:15:02"_s << true;
    QTest::newRow("no line end after the last line") << noFinalLineEnd << 2 << u"20.04.2003 21:15:02"_s << true;
    QTest::newRow("any date text") << oddDate << 2 << u"вчера, около девяти"_s << false;
    QTest::newRow("a hundred snapshots") << Fixtures::history(100) << 100 << u"d99"_s << false;
    // A file cut off where a snapshot ends holds whole snapshots; one cut inside its last date
    // line still does, for the date is any text.
    const QByteArray firstSnapshot = Fixtures::firstLines(two, 19);
    QTest::newRow("ends after line 19") << firstSnapshot << 1 << u"19.04.2003 0:03:56"_s << true;
    QTest::newRow("ends inside line 19, after its text") << firstSnapshot.chopped(2) << 1 << u"19.04.2003 0:03:56"_s
                                                          << true;
    // Six bytes go: the CR LF and the last four characters, so "21:15:02" is left as "21:1".
    QTest::newRow("ends inside line 38") << two.chopped(6) << 2 << u"20.04.2003 21:1"_s << true;
    QByteArray longRating = two;
    // A rating has no fixed length. A pages line of the same size is refused in
    // refusesToLoad_data.
    longRating.replace("\r\n7\r\n", "\r\n" + QByteArray(10000, '7') + "\r\n");
    QTest::newRow("a rating of 10,000 characters") << longRating << 2 << u"20.04.2003 21:15:02"_s << true;
}

void HistoryFileTest::loads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, quantity);
    QFETCH(QString, lastDate);
    QFETCH(bool, damaged);
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, bytes));
    // The entry is filled in before the load, so the write further down also proves that loading
    // does not clear it.
    HistoryStore store = storeWithPending();
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), quantity);
    QCOMPARE(store.last_index(), quantity - 1);
    // An empty history has no last snapshot to ask for, since last_index() is then -1.
    if (quantity > 0)
        QCOMPARE(store.GetDataFromArray(u"histtime", store.last_index(), 0).value(), lastDate);
    if (damaged)
        Reliability::count("damaged-files-loaded");

    // A new snapshot goes after the loaded ones, which a file not in the program's own form
    // does not make look changed; the file then holds them all in that form.
    const Result<Written, WriteFailure> written = store.WriteToFile();
    QVERIFY2(written.ok(), qPrintable(written.text()));
    QVERIFY(!written->historyChanged);
    const QByteArray file = TestFolder::read(kHistoryFileName);
    QVERIFY(file.endsWith(pendingBytes));
    // Every snapshot is written with all its lines: an empty history gives 19 afterwards, two
    // snapshots give 57 and a hundred give 1919.
    QCOMPARE(Fixtures::lineCount(file), (quantity + 1) * 19);
    // A second store reads the file afresh. Running the same checks on both shows that the memory
    // of the writing store and the file agree.
    HistoryStore reread(russian);
    QVERIFY(reread.ReadFromFile().ok());
    for (HistoryStore *history : {&store, &reread}) {
        QCOMPARE(history->quantity(), quantity + 1);
        QCOMPARE(history->GetDataFromArray(u"histtime", qint16(quantity), 0).value(), u"21.04.2003 8:00:05"_s);
        if (quantity > 0)
            QCOMPARE(history->GetDataFromArray(u"histtime", qint16(quantity - 1), 0).value(), lastDate);
    }
}

void HistoryFileTest::refusesToLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<LoadFailure>("failure");
    QTest::addColumn<int>("line");

    const QByteArray two = Fixtures::twoSnapshots();
    // The first "98" opens the second snapshot, so everything to its left is the 19 lines of the
    // first.
    const QByteArray firstSnapshot = two.left(two.indexOf("98\r\n"));
    QByteArray notANumber = two;
    notANumber.replace("\r\n984\r\n", "\r\nмного\r\n");
    QByteArray tooLarge = two;
    // Pages are held in 16 signed bits, whose largest value is 32767. 40000 has to be refused, as
    // it would wrap to a negative number.
    tooLarge.replace("\r\n984\r\n", "\r\n40000\r\n");
    QByteArray lfOnly = two;
    lfOnly.replace("\r\n", "\n");

    QTest::newRow("blank line after the last snapshot") << two + "\r\n" << LoadFailure::BlankLineAtEnd << 39;
    QTest::newRow("blank line between the snapshots")
        << firstSnapshot + "\r\n" + two.mid(firstSnapshot.size()) << LoadFailure::BadPages << 20;
    QTest::newRow("ends after 10 lines of the second snapshot")
        << firstSnapshot + Fixtures::lines({"98", "0", "12", "65", "40", "0", "261", "654", "984", "403"})
        << LoadFailure::Truncated << 30;
    QTest::newRow("ends after the ratings") << two.left(two.lastIndexOf("20.04.2003")) << LoadFailure::Truncated << 38;
    QTest::newRow("pages not a number") << notANumber << LoadFailure::BadPages << 9;
    QTest::newRow("pages beyond 16 bits") << tooLarge << LoadFailure::BadPages << 9;
    // The first "line" is the whole file.
    QTest::newRow("LF-only line ends") << lfOnly << LoadFailure::BareLineFeeds << 1;
    QTest::newRow("a line of 10,000 characters") << QByteArray(10000, '7') + "\r\n" << LoadFailure::BadPages << 1;
    QTest::newRow("binary noise") << Fixtures::noise(4096, 1251) << LoadFailure::BadPages << 1;
    // Cut off at every line but the one that ends the first snapshot: after the line, and inside it.
    for (int line = 1; line < 38; ++line) {
        if (line == 19)
            continue;
        const QByteArray upToLine = Fixtures::firstLines(two, line);
        // lineAt counts from 0, hence the minus one. The cut inside a line removes the CR LF and
        // half of the text, rounded down: "984" loses one character and leaves "98", while a
        // one-character line loses only its line end.
        const qsizetype textSize = Fixtures::lineAt(two, line - 1).size();
        QTest::addRow("ends after line %d", line) << upToLine << LoadFailure::Truncated << line + 1;
        // Half a line is still a line: the one after it is missing.
        QTest::addRow("ends inside line %d", line) << upToLine.chopped(2 + textSize / 2) << LoadFailure::Truncated
                                                   << line + 1;
    }
}

void HistoryFileTest::refusesToLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(LoadFailure, failure);
    QFETCH(int, line);
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, bytes));
    HistoryStore store(russian);
    // The result tests false on failure. kind() then tells the reasons apart for code, and text()
    // holds the message for the user.
    const HistoryFile::LoadResult loaded = store.ReadFromFile();
    QVERIFY(!loaded);
    QCOMPARE(loaded.kind(), failure);
    // The user is told the line where the file goes wrong.
    QVERIFY2(loaded.text().startsWith(u"Файл истории History.ini есть, но прочитать его нельзя: "_s)
                 && loaded.text().contains(u" %1 "_s.arg(line)),
             qPrintable(loaded.text()));
    Reliability::count("damaged-files-refused");
}

void HistoryFileTest::refusesMoreThanTheLargestHistory()
{
    TestFolder folder;
    HistoryStore store(russian);
    // A history that does not exist has its own kind and a short message without a line number.
    const HistoryFile::LoadResult missing = store.ReadFromFile();
    QVERIFY(!missing);
    QCOMPARE(missing.kind(), LoadFailure::Missing);
    QCOMPARE(missing.text(), u"Файл истории отсутствует."_s);

    // 32767 is the largest qint16, the type used for snapshot indexes and quantities. This many
    // snapshots must still load.
    const QByteArray largest = Fixtures::history(32767);
    QVERIFY(TestFolder::write(kHistoryFileName, largest));
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), 32767);

    QVERIFY(TestFolder::write(kHistoryFileName, largest + Fixtures::snapshot(1, "one too many")));
    const HistoryFile::LoadResult tooMany = store.ReadFromFile();
    QVERIFY(!tooMany);
    QCOMPARE(tooMany.kind(), LoadFailure::TooManySnapshots);
    QCOMPARE(tooMany.text(), u"Файл истории History.ini есть, но прочитать его нельзя: строкой 622574 начинается "
                             u"запись 32768, а файл истории вмещает не больше 32767 записей."_s);
    Reliability::count("damaged-files-refused");
}

void HistoryFileTest::readsPagesAndRatingsAsWritten_data()
{
    QTest::addColumn<QByteArray>("pages");
    QTest::addColumn<QString>("shownPages");
    QTest::addColumn<QByteArray>("rating");

    // The form the program writes is read as it stands, all others regionally; every rating is
    // kept as it stands.
    QTest::newRow("plain") << QByteArray("73") << u"73"_s << QByteArray("0");
    QTest::newRow("negative") << QByteArray("-5") << u"-5"_s << QByteArray("1");
    // This row and the next are the two ends of the signed 16-bit range, and both are accepted.
    QTest::newRow("smallest") << QByteArray("-32768") << u"-32768"_s << QByteArray("5");
    QTest::newRow("largest") << QByteArray("32767") << u"32767"_s << QByteArray("9");
    QTest::newRow("five digits, a rating of eight bytes") << QByteArray("10000") << u"10000"_s
                                                          << QByteArray("12345678");
    // A negative zero loses its sign once it is read as a number, so it is shown and written back
    // as "0".
    QTest::newRow("minus zero") << QByteArray("-0") << u"0"_s << QByteArray("10");
    QTest::newRow("leading zeros") << QByteArray("00073") << u"73"_s << QByteArray("*");
    QTest::newRow("six digits") << QByteArray("000073") << u"73"_s << QByteArray("");
    // A line ends at a carriage return, so a line feed alone is part of the rating and must not
    // shift the lines after it.
    QTest::newRow("a line feed inside a rating") << QByteArray("73") << u"73"_s << QByteArray("a\nb");
    QTest::newRow("a line feed ending a rating") << QByteArray("0") << u"0"_s << QByteArray("9\n");
    QTest::newRow("plus sign") << QByteArray("+5") << u"5"_s << QByteArray(" 9");
    QTest::newRow("leading blank") << QByteArray(" 73") << u"73"_s << QByteArray("09");
    QTest::newRow("rewritten, a line feed opening a rating") << QByteArray(" 73") << u"73"_s << QByteArray("\n9");
    QTest::newRow("trailing blank") << QByteArray("73 ") << u"73"_s << QByteArray("10 ");
    // Halves are rounded to the even neighbour: 12,5 gives 12, and 13,5 in the next row gives 14.
    QTest::newRow("regional fraction down") << QByteArray("12,5") << u"12"_s << QByteArray("**");
    QTest::newRow("regional fraction up") << QByteArray("13,5") << u"14"_s << QByteArray("11");
    QTest::newRow("exponent") << QByteArray("1e2") << u"100"_s << QByteArray("\xee\xf2\xeb\xe8\xf7\xed\xee");
}

void HistoryFileTest::readsPagesAndRatingsAsWritten()
{
    QFETCH(QByteArray, pages);
    QFETCH(QString, shownPages);
    QFETCH(QByteArray, rating);
    TestFolder folder;
    // The form stands first and last among the pages lines of the first snapshot, the rating
    // among its ratings; the second snapshot shows that the lines after them were read in step.
    QByteArray bytes = Fixtures::twoSnapshots();
    // The first line of the fixture is two characters long, and the pages form under test takes
    // its place.
    bytes.replace(0, 2, pages);
    // The searched run covers the end of the page totals and the start of the ratings: the total
    // of book 5, then the ratings of books 0, 1 and 2. The first and last of the four are
    // exchanged, and the line ends around them keep the match from starting inside a longer
    // number.
    bytes.replace("\r\n1\r\n9\r\n8\r\n*\r\n", "\r\n" + pages + "\r\n9\r\n8\r\n" + rating + "\r\n");
    QVERIFY(TestFolder::write(kHistoryFileName, bytes));

    HistoryStore store(russian);
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), 2);
    QCOMPARE(store.GetDataFromArray(u"PagesRead", 0, 0).value(), shownPages);
    QCOMPARE(store.GetDataFromArray(u"PagesTotal", 0, 5).value(), shownPages);
    QCOMPARE(store.GetDataFromArray(u"Rating", 0, 2).value(), Codepage::decode(rating));
    // The neighbour of the changed rating is checked because a rating split into two lines would
    // push every later value one line down.
    QCOMPARE(store.GetDataFromArray(u"Rating", 0, 3).value(), u"9"_s);
    QCOMPARE(store.GetDataFromArray(u"PagesRead", 1, 0).value(), u"98"_s);
    QCOMPARE(store.GetDataFromArray(u"histtime", 0, 0).value(), u"19.04.2003 0:03:56"_s);
    QCOMPARE(store.GetDataFromArray(u"histtime", 1, 0).value(), u"20.04.2003 21:15:02"_s);
    // A rewrite gives the rating back byte for byte, and the pages in the program's own form.
    QVERIFY(store.WriteWithout(1).ok());
    // Leaving out snapshot 1 makes the store write snapshot 0 again from memory, which shows what
    // it kept of the unusual forms.
    const QByteArray rewritten = TestFolder::read(kHistoryFileName);
    // The ratings on both sides are part of the search, so the text must stand in its old place
    // and not merely somewhere in the file.
    QVERIFY(rewritten.contains("\r\n8\r\n" + rating + "\r\n9\r\n"));
    // Pages are stored as numbers, so "00073" or " 73" comes back as "73" and "12,5" as "12".
    QVERIFY(rewritten.startsWith(shownPages.toLatin1() + "\r\n"));
    QCOMPARE(store.GetDataFromArray(u"histtime", 0, 0).value(), u"19.04.2003 0:03:56"_s);
}

void HistoryFileTest::reloadHoldsOnlyTheNewHistory()
{
    TestFolder folder;
    HistoryStore store(russian);
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::history(100)));
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), 100);

    // A shorter history loaded in place of a longer one, and a longer in place of a shorter.
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::twoSnapshots()));
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), 2);
    QCOMPARE(summarize(store).period, u"С 19.04.2003 0:03:56 по 20.04.2003 21:15:02"_s);
    // Asks for a value in the middle of a snapshot, where data left from the hundred snapshots
    // loaded before would show.
    QCOMPARE(store.GetDataFromArray(u"Rating", 1, 2).value(), u"7"_s);

    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::history(5)));
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), 5);
    QCOMPARE(summarize(store).period, u"С d0 по d4"_s);
    // Snapshot 1 held 98 here in the history just replaced; 1 proves that the new values took its
    // place.
    QCOMPARE(store.GetDataFromArray(u"PagesRead", 1, 0).value(), u"1"_s);
}

void HistoryFileTest::writesFirstSnapshotWhenThereIsNoFile()
{
    TestFolder folder;
    HistoryStore store = storeWithPending();
    // No load comes first. Without a history on disk the store writes the pending entry as the
    // first snapshot.
    const Result<Written, WriteFailure> result = store.WriteToFile();
    QVERIFY2(result.ok(), qPrintable(result.text()));
    QCOMPARE(TestFolder::read(kHistoryFileName), pendingBytes);
    // Nothing but the history remains: no lock, temporary or backup file is left by a successful
    // write.
    QCOMPARE(folderEntries(), QStringList{kHistoryFileName});
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), 1);
}

void HistoryFileTest::writeKeepsLoadedSnapshotsByteForByte()
{
    TestFolder folder;
    // Texts that the program would never write itself must survive a rewrite unchanged.
    QByteArray loaded = Fixtures::twoSnapshots();
    // A leading blank is accepted in a pages line but is not kept, unlike the odd texts in the
    // ratings and the date below.
    loaded.replace("\r\n65\r\n", "\r\n 65\r\n");
    loaded.replace("\r\n7\r\n", "\r\n\xee\xf2\xeb\xe8\xf7\xed\xee\r\n"); // "отлично" in Windows-1251
    loaded.replace("\r\n8\r\n", "\r\n\r\n");                                 // an empty rating
    // A date in the US form inside a Russian history. The store keeps it as text and does not
    // convert it.
    loaded.replace("19.04.2003 0:03:56", "4/19/03 12:03:56 AM");
    QVERIFY(TestFolder::write(kHistoryFileName, loaded));

    HistoryStore store = storeWithPending();
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.GetDataFromArray(u"Rating", 1, 2).value(), u"отлично"_s);
    QVERIFY(store.WriteToFile().ok());

    QByteArray expected = loaded;
    expected.replace("\r\n 65\r\n", "\r\n65\r\n"); // pages are written back as plain integers
    // The whole file is compared, so the order of the snapshots and each line end are checked
    // along with the values.
    QCOMPARE(TestFolder::read(kHistoryFileName), expected + pendingBytes);
}

void HistoryFileTest::writeAppendsAfterHundredSnapshots()
{
    TestFolder folder;
    const QByteArray hundred = Fixtures::history(100);
    QVERIFY(TestFolder::write(kHistoryFileName, hundred));
    HistoryStore store = storeWithPending();
    QVERIFY(store.ReadFromFile().ok());
    QVERIFY(store.WriteToFile().ok());
    const QByteArray written = TestFolder::read(kHistoryFileName);
    QCOMPARE(Fixtures::lineCount(written), 19 * 101);
    QCOMPARE(written, hundred + pendingBytes);
    // The same store reads back its own output, and the snapshot it appended now counts as a
    // loaded one.
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.quantity(), 101);
}

void HistoryFileTest::deletionKeepsTheOthersInOrder()
{
    TestFolder folder;
    const QByteArray five = Fixtures::history(5);
    QVERIFY(TestFolder::write(kHistoryFileName, five));
    HistoryStore store = storeWithPending();
    QVERIFY(store.ReadFromFile().ok());
    // The argument is an index into the loaded history, counted from 0, so d1 goes. The pending
    // entry is not written by a deletion.
    QVERIFY(store.WriteWithout(1).ok());
    QCOMPARE(TestFolder::read(kHistoryFileName),
             Fixtures::snapshot(0, "d0") + Fixtures::snapshot(2, "d2") + Fixtures::snapshot(3, "d3")
                 + Fixtures::snapshot(4, "d4"));

    // The store holds what the file now holds; a history file removed since is written again
    // from it.
    QFile::remove(kHistoryFileName);
    // Indexes close up after a deletion. The store now holds d0, d2, d3 and d4, so index 3 means
    // d4.
    QVERIFY(store.WriteWithout(3).ok());
    QCOMPARE(TestFolder::read(kHistoryFileName),
             Fixtures::snapshot(0, "d0") + Fixtures::snapshot(2, "d2") + Fixtures::snapshot(3, "d3"));
}

void HistoryFileTest::analysisAfterAWriteFindsWhatTheFileHolds_data()
{
    QTest::addColumn<int>("removed"); // the snapshot the write leaves out; -1: it adds the pending one
    // With the file gone, the loaded snapshots exist only in the store, and the write has to bring
    // them back.
    QTest::addColumn<bool>("fileGone"); // History.ini removed between the load and the write
    QTest::newRow("added") << -1 << false;
    QTest::newRow("intermediate removed") << 2 << false;
    QTest::newRow("last removed") << 4 << false;
    QTest::newRow("added to a file gone") << -1 << true;
}

void HistoryFileTest::analysisAfterAWriteFindsWhatTheFileHolds()
{
    QFETCH(int, removed);
    QFETCH(bool, fileGone);
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::history(5)));
    HistoryStore store = storeWithPending();
    QVERIFY(store.ReadFromFile().ok());
    if (fileGone)
        QVERIFY(QFile::remove(kHistoryFileName));
    // A negative number cannot be an index, so it serves as the sign for adding the pending entry.
    QVERIFY(removed < 0 ? store.WriteToFile().ok() : store.WriteWithout(qint16(removed)).ok());

    // The store holds what it wrote, as the file now holds it.
    HistoryStore reader(russian);
    // A separate store knows only what is on disk, which makes it the measure for the store that
    // did the writing.
    QVERIFY(reader.ReadFromFile().ok());
    QCOMPARE(store.quantity(), reader.quantity());
    for (qint16 x = 0; x < reader.quantity(); ++x) {
        for (const QString &key : {u"histtime"_s, u"PagesRead"_s, u"PagesTotal"_s, u"Rating"_s}) {
            for (qint16 book = 0; book < kBookCount; ++book)
                QCOMPARE(store.GetDataFromArray(key, x, book).value(), reader.GetDataFromArray(key, x, book).value());
        }
    }
    // What the store knows is the file as it now stands: the next write builds on it unwarned.
    const QByteArray written = TestFolder::read(kHistoryFileName);
    const Result<Written, WriteFailure> next = store.WriteToFile();
    // The && keeps the result from being dereferenced when the write failed.
    QVERIFY(next.ok() && !next->historyChanged);
    // The pending entry stays in the store after a write and is added again by the next one. In
    // the rows that already added it, the file therefore ends with it twice.
    QCOMPARE(TestFolder::read(kHistoryFileName), written + pendingBytes);
}

void HistoryFileTest::setsAsideAnUnusableFile()
{
    TestFolder folder;
    const QByteArray unusable = "not a history\r\n";
    QVERIFY(TestFolder::write(kHistoryFileName, unusable));
    HistoryStore store = storeWithPending();
    // The load has to fail here, otherwise the write would replace the file in the usual way and
    // set nothing aside.
    QVERIFY(!store.ReadFromFile());
    store.forget();

    const Result<Written, WriteFailure> first = store.WriteToFile();
    QVERIFY2(first.ok(), qPrintable(first.text()));
    // The name is built from the store's clock, 21 December 2026 at 23:15. It goes down to the
    // minute only, so a second file in that minute needs the suffix -2.
    const QString firstAside = u"History.ini.unreadable-20261221-2315"_s;
    const QString secondAside = u"History.ini.unreadable-20261221-2315-2"_s;
    QCOMPARE(TestFolder::read(firstAside), unusable);
    QCOMPARE(TestFolder::read(kHistoryFileName), pendingBytes);

    // The written file is usable, so it is replaced as usual; a second unusable one gets a free name.
    QVERIFY(TestFolder::write(kHistoryFileName, unusable + "2"));
    // There is no load between the two writes: the store examines the file on disk when it writes,
    // and so notices that it has become unusable.
    const Result<Written, WriteFailure> second = store.WriteToFile();
    QVERIFY2(second.ok(), qPrintable(second.text()));
    QCOMPARE(TestFolder::read(secondAside), unusable + "2");
    // The earlier set-aside file must not be overwritten by the later one.
    QCOMPARE(TestFolder::read(firstAside), unusable);

    // An empty file holds no history to keep.
    QVERIFY(TestFolder::write(kHistoryFileName, {}));
    const Result<Written, WriteFailure> third = store.WriteToFile();
    QVERIFY2(third.ok(), qPrintable(third.text()));
    // Two names after three writes: the empty file was replaced without being set aside.
    QCOMPARE(QDir::current().entryList({u"History.ini.unreadable-*"_s}), (QStringList{firstAside, secondAside}));
}

// A folder that already holds a hundred set-aside files of the same minute gets no other: the write
// is not made, and says why, rather than looking for a free name without end.
void HistoryFileTest::setAsideNamesRunOut()
{
    TestFolder folder;
    const QByteArray unusable = "not a history\r\n";
    QVERIFY(TestFolder::write(kHistoryFileName, unusable));
    const QString dated = u"History.ini.unreadable-20261221-2315"_s;
    QVERIFY(TestFolder::write(dated, "kept"));
    // The plain name and the suffixes 2 to 100 make a hundred taken names, which is the whole
    // range the write tries.
    for (int number = 2; number <= 100; ++number)
        QVERIFY(TestFolder::write(dated + u'-' + QString::number(number), "kept"));
    HistoryStore store = storeWithPending();
    QVERIFY(!store.ReadFromFile());
    store.forget();

    const Result<Written, WriteFailure> written = store.WriteToFile();
    QVERIFY(!written);
    QCOMPARE(written.text(), u"Не удалось записать файл истории History.ini: не удалось сохранить его под другим "
                             u"именем: имена History.ini.unreadable-20261221-2315 и "
                             u"History.ini.unreadable-20261221-2315-2 … History.ini.unreadable-20261221-2315-100 уже "
                             u"заняты. Прежний файл истории остался без изменений."_s);
    QCOMPARE(TestFolder::read(kHistoryFileName), unusable);
    // The hundred kept files and the history itself. The refused write added nothing, not even a
    // lock.
    QCOMPARE(folderEntries().size(), 101);
}

void HistoryFileTest::refusesToGrowPastTheLargestHistory()
{
    TestFolder folder;
    const QByteArray largest = Fixtures::history(32767);
    QVERIFY(TestFolder::write(kHistoryFileName, largest));
    HistoryStore store = storeWithPending();
    QVERIFY(store.ReadFromFile().ok());
    // The history is full, and one more snapshot would need a quantity of 32768, which a qint16
    // cannot hold. The write is refused and the file stays as it is.
    const Result<Written, WriteFailure> result = store.WriteToFile();
    QVERIFY(!result.ok());
    QVERIFY(result.text().contains(u"32767"));
    QCOMPARE(TestFolder::read(kHistoryFileName), largest);
}

void HistoryFileTest::failedWriteKeepsTheOldFile()
{
    TestFolder folder;
    // The new file repeats these 1900 lines and so has to pass the size limit set below; with too
    // few snapshots the write would succeed and the test would prove nothing.
    const QByteArray hundred = Fixtures::history(100);
    QVERIFY(TestFolder::write(kHistoryFileName, hundred));

    // The write runs in a process of its own that may write no file larger than 4 KiB.
    QProcess writer;
    writer.setProgram(QStringLiteral(HISTORY_WRITER));
    writer.setArguments({u"add"_s});
    writer.setWorkingDirectory(folder.path());
    // The modifier runs in the child process before the writer program starts, so the limit binds
    // the writer and not the test.
    writer.setChildProcessModifier([] {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Passing the size limit raises SIGXFSZ, which ends a process by default. With the signal
        // ignored the write call returns an error, and the program gets to handle it. An ignored
        // signal stays ignored when the new program is started.
        std::signal(SIGXFSZ, SIG_IGN);
    });
    writer.start();
    QVERIFY(writer.waitForFinished());
    const QByteArray output = writer.readAllStandardOutput();
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 1);
    // The prefix alone has 8 characters; asking for more than 10 makes sure that a reason follows
    // it.
    QVERIFY2(output.startsWith("failed: ") && output.size() > 10, output.constData());
    QCOMPARE(TestFolder::read(kHistoryFileName), hundred);
    // The partly written new file has been removed too.
    QCOMPARE(folderEntries(), QStringList{kHistoryFileName});
}

// A lock that cannot be made for a reason that would not stop the write itself (here no file can
// be opened any more) stops it: nothing in the folder is touched, not even what a killed write
// left, and the message gives the system's reason.
void HistoryFileTest::writeWithoutTheLockIsNotMade()
{
    TestFolder folder;
    const QByteArray hundred = Fixtures::history(100);
    const QByteArray previous = Fixtures::history(99);
    QVERIFY(TestFolder::write(kHistoryFileName, hundred));
    // An older history under this name stands for the leftover of an interrupted write. Its
    // content differs from the current file, so a mix-up of the two would show.
    QVERIFY(TestFolder::write(kHistoryFileName + u".bak.new"_s, previous));
    HistoryStore store = storeWithPending();
    QVERIFY(store.ReadFromFile().ok());

    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup returns the lowest free descriptor number, and closing it at once leaves that number
    // free.
    const int lowestFree = ::dup(0);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    // The limit is one more than the highest number that may be opened. If 5 is the lowest free
    // number, a limit of 5 refuses every new file while those already open go on working. The hard
    // limit is kept, so the old soft limit can be restored.
    const rlimit lowered{rlim_t(lowestFree), limit.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const Result<Written, WriteFailure> written = store.WriteToFile();
    ::setrlimit(RLIMIT_NOFILE, &limit);

    // The old limit is back before the first check: a failed check leaves the function at once,
    // and the comparisons below have to open files.
    QVERIFY(!written);
    // The reason is taken from strerror because its wording depends on the system and its
    // language.
    QCOMPARE(written.text(), u"Не удалось записать файл истории History.ini: не удалось создать файл блокировки "
                             u"History.ini.lock: %1. Прежний файл истории остался без изменений."_s.arg(
                                 QString::fromLocal8Bit(std::strerror(EMFILE))));
    // The absence of History.ini.lock shows that the failed lock left no file behind.
    QCOMPARE(folderEntries(), (QStringList{kHistoryFileName, kHistoryFileName + u".bak.new"_s}));
    QCOMPARE(TestFolder::read(kHistoryFileName), hundred);
    QCOMPARE(TestFolder::read(kHistoryFileName + u".bak.new"_s), previous);
}

void HistoryFileTest::historyThatIsAFolderIsNotReplaced()
{
    TestFolder folder;
    QVERIFY(QDir::current().mkdir(kHistoryFileName));
    HistoryStore store = storeWithPending();
    const HistoryFile::LoadResult loaded = store.ReadFromFile();
    QVERIFY(!loaded);
    QCOMPARE(loaded.kind(), LoadFailure::NotAFile);
    QCOMPARE(loaded.text(), u"На месте файла истории History.ini находится не файл, а папка."_s);
    // The folder cannot be replaced, so the write counts as failed, yet the new entry is not lost:
    // it goes to a file under another name, which the message gives.
    const Result<Written, WriteFailure> result = store.WriteToFile();
    QVERIFY(!result.ok());
    QCOMPARE(result.text(), u"Не удалось записать файл истории History.ini: на его месте не файл, а папка. История с "
                            u"новой записью сохранена под именем History.ini.saved-20261221-2315."_s);
    QVERIFY(QFileInfo(kHistoryFileName).isDir());
    QCOMPARE(folderEntries(), (QStringList{kHistoryFileName, u"History.ini.saved-20261221-2315"_s}));
    // Nothing could be loaded, so the saved file holds the pending entry alone.
    QCOMPARE(TestFolder::read(u"History.ini.saved-20261221-2315"_s),
             Fixtures::lines({"1", "2", "3", "4", "5", "6", "100", "100", "100", "100", "100", "100", "*", "*", "*", "*",
                              "*", "*", "21.04.2003 8:00:05"}));
}

void HistoryFileTest::newDateLineReadsBackUnchanged_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("line");
    // The rows cover the three kinds of output: the ISO form for ar_EG, a regional date followed
    // by a 24-hour time for fa_IR and ru_RU, and regional forms with AM for hi_IN and en_US.
    QTest::newRow("ar_EG") << QLocale(u"ar_EG"_s) << QByteArray("2026-12-22 5:12:23");
    QTest::newRow("fa_IR") << QLocale(u"fa_IR"_s) << QByteArray("2026/12/22 5:12:23");
    QTest::newRow("hi_IN") << QLocale(u"hi_IN"_s) << QByteArray("22/12/26 5:12:23 AM");
    QTest::newRow("ru_RU") << QLocale(u"ru_RU"_s) << QByteArray("22.12.2026 5:12:23");
    QTest::newRow("en_US") << QLocale(u"en_US"_s) << QByteArray("12/22/26 5:12:23 AM");
}

void HistoryFileTest::newDateLineReadsBackUnchanged()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, line);
    TestFolder folder;
    HistoryStore store(locale, Fixtures::lateEvening);
    // Only the date is filled in; pages and ratings keep their initial values, and the write still
    // succeeds.
    QVERIFY(store.AddDataToArray(u"histtime"_s, 0, QDateTime(QDate(2026, 12, 22), QTime(5, 12, 23))).ok());
    QVERIFY(store.WriteToFile().ok());
    const QByteArray written = TestFolder::read(kHistoryFileName);
    // lineAt counts from 0, so 18 is the nineteenth line, the date that closes the first snapshot.
    QCOMPARE(Fixtures::lineAt(written, 18), line);

    HistoryStore reader(locale, Fixtures::lateEvening);
    QVERIFY(reader.ReadFromFile().ok());
    // These lines contain only ASCII characters, so Latin-1 gives the same text as the file's own
    // encoding.
    QCOMPARE(reader.dateText(0), QString::fromLatin1(line));
    // Written back with the next snapshot, the line stays as it was.
    QVERIFY(reader.AddDataToArray(u"histtime"_s, 0, QDateTime(QDate(2026, 12, 22), QTime(0, 0))).ok());
    QVERIFY(reader.WriteToFile().ok());
    // The new snapshot follows the old one, so only the first part of the file, as long as the
    // earlier version, is compared.
    QCOMPARE(TestFolder::read(kHistoryFileName).left(written.size()), written);
}

// No application object is created. The one child process in these tests is awaited with a
// blocking call, which needs no event loop.
QTEST_APPLESS_MAIN(HistoryFileTest)
#include "tst_history_file.moc"
