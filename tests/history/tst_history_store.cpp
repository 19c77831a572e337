// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_store.h"
#include "history_fixtures.h"
#include "test_folder.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Checks the history store through real files: values looked up by key and index, values added to
// the pending entry, and the failures both can give. Each test creates a TestFolder first, because
// the store and the helpers use a file name relative to the current folder. Lookups run on a store
// loaded from a fixture of two snapshots. Additions start from a store that has read nothing, are
// written out and are compared as raw lines of the file, so encoding and line layout are tested
// too.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// A store loaded with the two-snapshot history in the current folder; nothing when that failed.
std::optional<HistoryStore> loadedStore()
{
    std::optional<HistoryStore> store(std::in_place, russian);
    // The fixture has to be on disk before ReadFromFile runs. After a failure of either, the
    // caller's QVERIFY(store) ends the test before the empty optional is used.
    if (!TestFolder::write(kHistoryFileName, Fixtures::twoSnapshots())
        || !store->ReadFromFile())
        return std::nullopt;
    return store;
}

// The line of the pending entry's snapshot that a write of an empty store gives.
QByteArray pendingLine(HistoryStore &store, int line)
{
    // failedAddKeepsPending calls this twice on one store. With the file of the first write gone,
    // the second write also starts from no file, and lines count from the start of the pending
    // snapshot: 0 to 5 pages read, 6 to 11 totals, 12 to 17 ratings, 18 the date.
    QFile::remove(kHistoryFileName);
    const Result<Written, WriteFailure> result = store.WriteToFile();
    // The failure text takes the place of the line, so the caller's QCOMPARE fails and prints the
    // reason.
    if (!result)
        return "write failed: " + result.text().toUtf8();
    return Fixtures::lineAt(TestFolder::read(kHistoryFileName), line);
}

} // namespace

// Qt Test runs a slot once per row of the slot named the same plus _data. QFETCH finds a column by
// its name, so a column changed in one must change in the other.
class HistoryStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getByKey_data();
    void getByKey();
    void getWithBadIndex_data();
    void getWithBadIndex();
    void addToPending_data();
    void addToPending();
    void failedAddKeepsPending_data();
    void failedAddKeepsPending();
    void negativePagesComeBackAsText();
};

void HistoryStoreTest::getByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("value");
    // The date belongs to the snapshot, not to a book, so 99 is accepted although there are six
    // books.
    QTest::newRow("date ignores the book index") << u"histtime"_s << 0 << 99 << u"19.04.2003 0:03:56"_s;
    QTest::newRow("newest date") << u"histtime"_s << 1 << 0 << u"20.04.2003 21:15:02"_s;
    QTest::newRow("pages read") << u"PagesRead"_s << 1 << 2 << u"12"_s;
    QTest::newRow("pages read zero") << u"PagesRead"_s << 0 << 1 << u"0"_s;
    QTest::newRow("total pages") << u"PagesTotal"_s << 0 << 1 << u"654"_s;
    QTest::newRow("rating") << u"Rating"_s << 1 << 2 << u"7"_s;
    QTest::newRow("no rating yet") << u"Rating"_s << 0 << 2 << u"*"_s;
    // Keys match whole and by case. A near miss is no failure: it succeeds with an empty text.
    QTest::newRow("other case") << u"pagesread"_s << 0 << 0 << QString();
    QTest::newRow("start of a key") << u"Pages"_s << 0 << 0 << QString();
    QTest::newRow("unknown key checks no index") << u"Title"_s << 500 << -3 << QString();
}

void HistoryStoreTest::getByKey()
{
    QFETCH(QString, key);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, value);
    TestFolder folder;
    const std::optional<HistoryStore> store = loadedStore();
    QVERIFY(store);
    QCOMPARE(store->GetDataFromArray(key, qint16(x), qint16(y)).value(), value);
}

void HistoryStoreTest::getWithBadIndex_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The fixture holds snapshots 0 and 1, so 2 is the first index past the end.
    QTest::newRow("snapshot past the last") << u"PagesRead"_s << 2 << 0;
    QTest::newRow("negative snapshot") << u"PagesTotal"_s << -1 << 0;
    QTest::newRow("book 6") << u"Rating"_s << 0 << 6;
    QTest::newRow("negative book") << u"PagesRead"_s << 0 << -1;
    // The date ignores the book index but still checks the snapshot index.
    QTest::newRow("date past the last") << u"histtime"_s << 2 << 0;
}

void HistoryStoreTest::getWithBadIndex()
{
    QFETCH(QString, key);
    QFETCH(int, x);
    QFETCH(int, y);
    TestFolder folder;
    const std::optional<HistoryStore> store = loadedStore();
    QVERIFY(store);
    const Result<QString, StoreFailure> value = store->GetDataFromArray(key, qint16(x), qint16(y));
    QVERIFY(!value);
    QCOMPARE(value.kind(), StoreFailure::Index);
}

void HistoryStoreTest::addToPending_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("y");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("blanks around pages") << u"PagesRead"_s << 2 << QVariant(u" 42 "_s) << 2 << QByteArray("42");
    // The comma is the Russian decimal separator, and a tie goes to the even neighbour: 12,5 gives
    // 12 and 13,5 gives 14.
    QTest::newRow("half down to even") << u"PagesRead"_s << 2 << QVariant(u"12,5"_s) << 2 << QByteArray("12");
    QTest::newRow("half up to even") << u"PagesRead"_s << 2 << QVariant(u"13,5"_s) << 2 << QByteArray("14");
    QTest::newRow("a number, rounded") << u"PagesTotal"_s << 5 << QVariant(12.5) << 11 << QByteArray("12");
    QTest::newRow("negative pages") << u"PagesRead"_s << 0 << QVariant(u"-5"_s) << 0 << QByteArray("-5");
    QTest::newRow("rating as typed") << u"Rating"_s << 1 << QVariant(u" 9 "_s) << 13 << QByteArray(" 9 ");
    QTest::newRow("empty rating") << u"Rating"_s << 1 << QVariant(QString()) << 13 << QByteArray();
    // A line ends with CR LF, so a LF alone stays inside the rating and lineAt does not stop at
    // it.
    QTest::newRow("rating holding a LF") << u"Rating"_s << 1 << QVariant(u"8\n9"_s) << 13 << QByteArray("8\n9");
    // Windows-1251 takes one byte for each letter; UTF-8 would give four bytes here.
    QTest::newRow("Cyrillic rating in Windows-1251") << u"Rating"_s << 0 << QVariant(u"Да"_s) << 12
                                                     << QByteArray("\xc4\xe0");
    QTest::newRow("date ignores the book index")
        << u"histtime"_s << 7 << QVariant(QDateTime(QDate(2003, 4, 19), QTime(0, 3, 56))) << 18
        << QByteArray("19.04.2003 0:03:56");
    // At midnight the time is left out altogether, not written as 0:00:00.
    QTest::newRow("date at midnight") << u"histtime"_s << 0 << QVariant(QDateTime(QDate(2003, 4, 19), QTime(0, 0)))
                                      << 18 << QByteArray("19.04.2003");
}

void HistoryStoreTest::addToPending()
{
    QFETCH(QString, key);
    QFETCH(int, y);
    QFETCH(QVariant, value);
    QFETCH(int, line);
    QFETCH(QByteArray, written);
    TestFolder folder;
    HistoryStore store(russian);
    QVERIFY(store.AddDataToArray(key, qint16(y), value).ok());
    QCOMPARE(pendingLine(store, line), written);
}

void HistoryStoreTest::failedAddKeepsPending_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("y");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind"); // -1: no error, the call does nothing
    // The kinds become int so that one column can hold them and -1.
    const int conversion = int(StoreFailure::Conversion);
    const int range = int(StoreFailure::Range);
    const int index = int(StoreFailure::Index);
    QTest::newRow("empty pages") << u"PagesRead"_s << 2 << QVariant(QString()) << conversion;
    QTest::newRow("letters") << u"PagesRead"_s << 2 << QVariant(u"сорок"_s) << conversion;
    QTest::newRow("point under Russian settings") << u"PagesRead"_s << 2 << QVariant(u"1.5"_s) << conversion;
    // 40000 is a valid number but above 32767, so the failure is Range and not Conversion.
    QTest::newRow("too many pages") << u"PagesRead"_s << 2 << QVariant(u"40000"_s) << range;
    QTest::newRow("too few pages") << u"PagesRead"_s << 2 << QVariant(u"-32769"_s) << range;
    QTest::newRow("a date for pages") << u"PagesRead"_s << 2 << QVariant(QDateTime::currentDateTime()) << conversion;
    QTest::newRow("book 6") << u"PagesRead"_s << 6 << QVariant(u"5"_s) << index;
    // Written as it is, this rating would end its line early and shift the lines after it.
    QTest::newRow("rating with a line break") << u"Rating"_s << 2 << QVariant(u"9\r\n8"_s) << conversion;
    QTest::newRow("rating with a CR") << u"Rating"_s << 2 << QVariant(u"9\r8"_s) << conversion;
    QTest::newRow("rating beyond Windows-1251") << u"Rating"_s << 2 << QVariant(u"★"_s) << conversion;
    QTest::newRow("key in other case") << u"pagesread"_s << 2 << QVariant(u"5"_s) << -1;
    QTest::newRow("start of a key") << u"Rat"_s << 2 << QVariant(u"5"_s) << -1;
}

void HistoryStoreTest::failedAddKeepsPending()
{
    QFETCH(QString, key);
    QFETCH(int, y);
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    TestFolder folder;
    HistoryStore store(russian);
    QVERIFY(store.AddDataToArray(u"PagesRead"_s, 2, u"11"_s).ok());
    QVERIFY(store.AddDataToArray(u"Rating"_s, 2, u"5"_s).ok());
    const Result<void, StoreFailure> added = store.AddDataToArray(key, qint16(y), value);
    QCOMPARE(added ? -1 : int(added.kind()), kind);
    QCOMPARE(pendingLine(store, 2), QByteArray("11"));
    QCOMPARE(pendingLine(store, 14), QByteArray("5"));
}

void HistoryStoreTest::negativePagesComeBackAsText()
{
    TestFolder folder;
    QByteArray bytes = Fixtures::twoSnapshots();
    // The line ends around 65 limit the match to whole lines, so the total 654 stays. Book 3 has
    // 65 pages read in both snapshots, hence the two lookups below.
    bytes.replace("\r\n65\r\n", "\r\n-5\r\n");
    QVERIFY(TestFolder::write(kHistoryFileName, bytes));
    HistoryStore store(russian);
    QVERIFY(store.ReadFromFile().ok());
    QCOMPARE(store.GetDataFromArray(u"PagesRead", 0, 3).value(), u"-5"_s);
    QCOMPARE(store.GetDataFromArray(u"PagesRead", 1, 3).value(), u"-5"_s);
}

QTEST_APPLESS_MAIN(HistoryStoreTest)
#include "tst_history_store.moc"
