// SPDX-License-Identifier: GPL-3.0-or-later
// The union of History.ini and its conflict copies: which snapshots the merged history holds, in
// what order, and what the merge says it did with each copy.
#include "history/date_text.h"
#include "history/history_file.h"
#include "history/history_merge.h"
#include "history_fixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Fixtures::snapshot;

namespace {

// Each table row gives the bytes of a history, its copies, and the history and report expected
// from merging them. The helpers build snapshots that differ by day, so a row reads as a list of
// day numbers. The test parses the history, hands the copies over as raw bytes, and compares the
// merged bytes, the changed flag and one line of text per copy. Parsing, merging and reading dates
// all use this one Russian locale.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// A day of January 2027 at ten, as the program writes it under Russian settings.
QByteArray on(int day, const char *time = "10:00:00")
{
    // Padding to two digits gives on(3) as "03.01.2027 10:00:00", the same text the expected
    // outcomes spell out.
    return QByteArray::number(day).rightJustified(2, '0') + ".01.2027 " + time;
}

// The snapshot of day `day`: its pages read tell the days apart.
QByteArray day(int number)
{
    return snapshot(number, on(number));
}

// What the merge did with a copy, as a line of the table.
QString told(const HistoryMerge::CopyOutcome &outcome)
{
    // A copy that failed to load holds the reason in place of the two lists. Empty lists join to
    // nothing, which is why expected lines may read "brought ; kept ".
    if (!outcome.merged)
        return outcome.name + u": not loaded, "_s + outcome.merged.text();
    return outcome.name + u": brought "_s + outcome.merged->brought.join(u", ") + u"; kept "_s
           + outcome.merged->kept.join(u", ");
}

using Copies = QList<QPair<QString, QByteArray>>;

} // namespace

class HistoryMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the two slots by the _data suffix: this one fills the table, then merge() runs
    // once for each row.
    void merge_data();
    void merge();
};

void HistoryMergeTest::merge_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<Copies>("copies");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<QStringList>("outcomes");

    const QString copy = u"History.sync-conflict-20270105-120000-ABCDEFG.ini"_s;
    const QString second = u"History (conflicted copy 2027-01-05 120000).ini"_s;
    const QByteArray late = snapshot(40, "evening");
    // Same date text as day(3) but 77 pages, so only the content tells the two apart.
    const QByteArray sameTimeOther = snapshot(77, on(3));

    // Days 3 and 5 are missing from the copy, yet "kept" stays empty: the last snapshot both sides
    // share is day 1, and both come after it. In this table a history snapshot is told as kept
    // only when a shared one follows it.
    QTest::newRow("interleaved dates") << day(1) + day(3) + day(5) << Copies{{copy, day(1) + day(2) + day(4)}}
                                       << day(1) + day(2) + day(3) + day(4) + day(5)
                                       << QStringList{copy + u": brought 02.01.2027 10:00:00, 04.01.2027 10:00:00; kept "_s};
    QTest::newRow("the copy's new snapshot after the history's, as one computer's is lost to the other")
        << day(1) + day(2) << Copies{{copy, day(1) + day(2) + day(3)}} << day(1) + day(2) + day(3)
        << QStringList{copy + u": brought 03.01.2027 10:00:00; kept "_s};
    QTest::newRow("each side's new snapshot: the history's is no deletion") << day(1) + day(2) + day(4)
        << Copies{{copy, day(1) + day(2) + day(3)}} << day(1) + day(2) + day(3) + day(4)
        << QStringList{copy + u": brought 03.01.2027 10:00:00; kept "_s};
    // "evening" gives no time to sort by, so it follows day 1, its neighbour in the copy, and day
    // 2 then goes after it.
    QTest::newRow("a date that does not read stays after the snapshot before it")
        << day(1) + day(4) << Copies{{copy, day(1) + late + day(2)}} << day(1) + late + day(2) + day(4)
        << QStringList{copy + u": brought evening, 02.01.2027 10:00:00; kept "_s};
    QTest::newRow("a first date that does not read comes first") << day(2) + day(3) << Copies{{copy, late + day(2) + day(3)}}
                                                                 << late + day(2) + day(3)
                                                                 << QStringList{copy + u": brought evening; kept "_s};
    // "evening" stands between days 1 and 4, which the copy also has, so its absence there is told
    // as kept. Day 2 goes in after it, right before day 4.
    QTest::newRow("the history's date that does not read stays where it is")
        << day(1) + late + day(4) << Copies{{copy, day(1) + day(2) + day(4)}} << day(1) + late + day(2) + day(4)
        << QStringList{copy + u": brought 02.01.2027 10:00:00; kept evening"_s};
    QTest::newRow("on equal times the history's come first") << day(1) + day(3) << Copies{{copy, sameTimeOther}}
                                                             << day(1) + day(3) + sameTimeOther
                                                             << QStringList{copy + u": brought 03.01.2027 10:00:00; kept "_s};
    // The date is already in the history, but one rating line is 9 instead of 10. Snapshots are
    // matched by their whole content, so both remain, the history's first.
    QTest::newRow("a snapshot that differs in one rating is another")
        << day(1) + day(2) << Copies{{copy, day(1) + QByteArray(day(2)).replace("\r\n10\r\n", "\r\n9\r\n")}}
        << day(1) + day(2) + QByteArray(day(2)).replace("\r\n10\r\n", "\r\n9\r\n")
        << QStringList{copy + u": brought 02.01.2027 10:00:00; kept "_s};
    QTest::newRow("a copy that is the history brings nothing") << day(1) + day(2) << Copies{{copy, day(1) + day(2)}}
                                                               << day(1) + day(2)
                                                               << QStringList{copy + u": brought ; kept "_s};
    QTest::newRow("repeats: a snapshot twice in the copy is taken once")
        << day(1) << Copies{{copy, day(1) + day(2) + day(2)}} << day(1) + day(2)
        << QStringList{copy + u": brought 02.01.2027 10:00:00; kept "_s};
    // The blank lands on the first line of the copy, a page count. It reads as the same number, so
    // day 1 counts as shared and isn't brought a second time.
    QTest::newRow("repeats: a page count with a blank is the snapshot the program writes")
        << day(1) + day(2) << Copies{{copy, " " + day(1) + day(3)}} << day(1) + day(2) + day(3)
        << QStringList{copy + u": brought 03.01.2027 10:00:00; kept "_s};
    QTest::newRow("a copy with a deletion: the deleted snapshot is kept and told")
        << day(1) + day(2) + day(3) + day(4) << Copies{{copy, day(1) + day(3) + day(4)}}
        << day(1) + day(2) + day(3) + day(4) << QStringList{copy + u": brought ; kept 02.01.2027 10:00:00"_s};
    // Day 2 lies between the shared days 1 and 3, so it is kept and told, while day 4 is brought.
    QTest::newRow("a copy with a deletion and a new snapshot")
        << day(1) + day(2) + day(3) << Copies{{copy, day(1) + day(3) + day(4)}} << day(1) + day(2) + day(3) + day(4)
        << QStringList{copy + u": brought 04.01.2027 10:00:00; kept 02.01.2027 10:00:00"_s};
    QTest::newRow("a copy that does not load is left out") << day(1) + day(2)
        << Copies{{copy, Fixtures::firstLines(day(3), 10)}} << day(1) + day(2)
        << QStringList{copy + u": not loaded, файл обрывается на середине записи, строки 11 в нём нет"_s};
    // Day 2 is in both copies but is told only for the first. By the second copy's turn it is
    // already merged, leaving day 3 to bring.
    QTest::newRow("two copies at once, a snapshot in both taken once")
        << day(1) + day(4) << Copies{{copy, day(1) + day(2) + day(4)}, {second, day(1) + day(2) + day(3)}}
        << day(1) + day(2) + day(3) + day(4)
        << QStringList{copy + u": brought 02.01.2027 10:00:00; kept "_s,
                       second + u": brought 03.01.2027 10:00:00; kept "_s};
    // A copy that fails doesn't stop the merge: the one after it is still read and brings day 2.
    QTest::newRow("two copies, one that does not load")
        << day(1) << Copies{{copy, "garbage\r\n"}, {second, day(1) + day(2)}} << day(1) + day(2)
        << QStringList{copy + u": not loaded, строка 1 — не число от -32768 до 32767"_s,
                       second + u": brought 02.01.2027 10:00:00; kept "_s};
    // The history isn't sorted: day 3 stays ahead of day 1, and day 2 goes after day 1. Sorting by
    // date would give 1, 2, 3.
    QTest::newRow("the history's own order stays") << day(3) + day(1) << Copies{{copy, day(3) + day(1) + day(2)}}
                                                   << day(3) + day(1) + day(2)
                                                   << QStringList{copy + u": brought 02.01.2027 10:00:00; kept "_s};
    QTest::newRow("an empty history takes the copy's") << QByteArray() << Copies{{copy, day(1) + day(2)}}
                                                       << day(1) + day(2)
                                                       << QStringList{copy + u": brought 01.01.2027 10:00:00, "
                                                                             u"02.01.2027 10:00:00; kept "_s};
}

void HistoryMergeTest::merge()
{
    QFETCH(QByteArray, history);
    // QFETCH is a macro, and the commas in the full list type would split its arguments, hence the
    // alias.
    QFETCH(Copies, copies);
    QFETCH(QByteArray, merged);
    QFETCH(QStringList, outcomes);

    const Result<SnapshotList, HistoryFile::LoadFailure> loaded = HistoryFile::parse(history, russian);
    // A failed QVERIFY returns from the test, so *loaded is reached only when there is a value.
    QVERIFY(loaded);
    std::vector<HistoryMerge::CopyFile> files;
    for (const auto &[name, bytes] : copies)
        files.push_back({name, bytes});
    const DateReader dates(russian, Fixtures::lateEvening);

    const HistoryMerge::Merged result = HistoryMerge::merge(*loaded, files, russian, dates);

    QCOMPARE(result.history.bytes(), merged);
    // The flag is checked against the raw input, so a row's history must already be in the form
    // bytes() writes. Otherwise the rewrite alone would make the two differ.
    QCOMPARE(result.changed, merged != history);
    QStringList said;
    for (const HistoryMerge::CopyOutcome &outcome : result.copies)
        said << told(outcome);
    // Comparing whole lists also checks that there is one outcome per copy, in the order the
    // copies were given.
    QCOMPARE(said, outcomes);
}

QTEST_GUILESS_MAIN(HistoryMergeTest)
#include "tst_history_merge.moc"
