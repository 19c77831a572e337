// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_fixtures.h"
#include "report/period_pace.h"
#include "test_folder.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The same finish for every book but the last.
QStringList tips(const QString &fiveBooks, const QString &lastBook)
{
    QStringList texts;
    // Books are numbered from 1 in the texts. The first arg fills %1 with the number, the second
    // fills %2 with the finish.
    for (int book = 1; book <= 5; ++book)
        texts << u"Книжка %1: %2"_s.arg(book).arg(fiveBooks);
    return texts << u"Книжка 6: "_s + lastBook;
}

} // namespace

// Loads a history of two snapshots, asks periodPace for the pace between two positions and
// compares its texts: the rate, what remains and a tip for each book. When no pace can be given,
// the rate holds the reason and the other texts are empty. daysText is tested apart, on numbers
// alone.
class PeriodPaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsThePace_data();
    void showsThePace();
    void namesTheDays_data();
    void namesTheDays();
};

void PeriodPaceTest::showsThePace_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("history");
    // Start and end are positions in the history, counted from 0.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("remaining");
    // An empty list stands for six empty tips, as showsThePace expands it.
    QTest::addColumn<QStringList>("bookTips");
    // Fixtures::snapshot(k) has read k + book of 1000 pages in each book.
    const QByteArray ordinary = Fixtures::snapshot(100, "01.03.2003 12:00:00") + Fixtures::snapshot(200, "23.03.2003 12:00:00");
    // Each book gains 100 pages in 22 days. Book 5 has 796 left, 175.12 days, rounded up to 176;
    // book 6 has 795 left, 174.9 days, so 175 and a finish one day earlier.
    const QString untilMid = u"при этом темпе дочитана около 15.09.2003"_s;
    // All books together gain 600 pages, 27.27 a day. Of 6000 pages 1215 are read, and the 4785
    // left take 175.45 days, rounded up to 176.
    QTest::newRow("22 days") << u"ru_RU"_s << ordinary << 0 << 1 << u"За 22 дня — 27,3 стр. в день"_s
                             << u"До конца книжек 4785 стр.: при этом темпе около 176 дней, до 15.09.2003"_s
                             << tips(untilMid, u"при этом темпе дочитана около 14.09.2003"_s);
    // The same figures as above: only the decimal sign and the form of the dates follow the
    // locale.
    QTest::newRow("US settings")
        << u"en_US"_s << Fixtures::snapshot(100, "3/1/03 12:00:00 PM") + Fixtures::snapshot(200, "3/23/03 12:00:00 PM") << 0
        << 1 << u"За 22 дня — 27.3 стр. в день"_s << u"До конца книжек 4785 стр.: при этом темпе около 176 дней, до 9/15/03"_s
        << tips(u"при этом темпе дочитана около 9/15/03"_s, u"при этом темпе дочитана около 9/14/03"_s);
    // The dates are read in the Russian form, yet the finish is shown in the US one. 5955 pages at
    // 30 a day are 198.5 days, so 199.
    QTest::newRow("one day, Russian history under US settings")
        << u"en_US"_s << Fixtures::snapshot(0, "19.04.2003 0:03:56") + Fixtures::snapshot(5, "20.04.2003 0:03:56") << 0 << 1
        << u"За 1 день — 30 стр. в день"_s << u"До конца книжек 5955 стр.: при этом темпе около 199 дней, до 11/5/03"_s
        << tips(u"при этом темпе дочитана около 11/5/03"_s, u"при этом темпе дочитана около 11/4/03"_s);
    // Book 6 has 250 of 200 pages read and counts as 0 left, not as -50, so 180 + 150 + 160 + 130
    // gives 620. Books 2 and 4 gained nothing and have no finish, yet their pages still count in
    // that sum.
    QTest::newRow("books finished or standing")
        << u"ru_RU"_s
        << Fixtures::snapshotOf({100, 20, 30, 40, 50, 60}, {200, 200, 200, 200, 200, 200}, "01.03.2003")
               + Fixtures::snapshotOf({200, 20, 50, 40, 70, 250}, {200, 200, 200, 200, 200, 200}, "11.03.2003")
        << 0 << 1 << u"За 10 дней — 33 стр. в день"_s << u"До конца книжек 620 стр.: при этом темпе около 19 дней, до 30.03.2003"_s
        << QStringList{u"Книжка 1: уже дочитана"_s, u"Книжка 2: при этом темпе не дочитать"_s,
                       u"Книжка 3: при этом темпе дочитана около 25.05.2003"_s, u"Книжка 4: при этом темпе не дочитать"_s,
                       u"Книжка 5: при этом темпе дочитана около 15.05.2003"_s, u"Книжка 6: уже дочитана"_s};
    // The end is 36 hours after the start but one calendar day later, so the 54 pages are divided
    // by 1, not by 1.5.
    QTest::newRow("everything read")
        << u"ru_RU"_s << Fixtures::snapshotOf({0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9}, "01.03.2003")
               + Fixtures::snapshotOf({9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9}, "02.03.2003 12:00:00")
        << 0 << 1 << u"За 1 день — 54 стр. в день"_s << u"До конца книжек 0 стр.: всё дочитано"_s
        << tips(u"уже дочитана"_s, u"уже дочитана"_s);
    // The user's guide's history: 22 calendar days, though 23:31 is later in the day than 0:03.
    QTest::newRow("days as the calendar counts them")
        << u"ru_RU"_s
        << Fixtures::snapshotOf({73, 0, 0, 65, 21, 0}, {261, 654, 984, 403, 523, 1}, "19.04.2003 0:03:56")
               + Fixtures::snapshotOf({190, 122, 64, 160, 83, 1}, {261, 654, 984, 403, 523, 1}, "11.05.2003 23:31:09")
        << 0 << 1 << u"За 22 дня — 21 стр. в день"_s
        << u"До конца книжек 2206 стр.: при этом темпе около 106 дней, до 25.08.2003"_s
        << QStringList{u"Книжка 1: при этом темпе дочитана около 25.05.2003"_s,
                       u"Книжка 2: при этом темпе дочитана около 15.08.2003"_s,
                       u"Книжка 3: при этом темпе дочитана около 23.03.2004"_s,
                       u"Книжка 4: при этом темпе дочитана около 07.07.2003"_s,
                       u"Книжка 5: при этом темпе дочитана около 15.10.2003"_s, u"Книжка 6: уже дочитана"_s};
    // 11 pages in 15 days, a pace of 0.7333… pages a day that no double holds: the 11 pages left
    // take 15 days, not one more.
    QTest::newRow("a pace no double holds")
        << u"ru_RU"_s
        << Fixtures::snapshotOf({0, 5, 5, 5, 5, 5}, {22, 5, 5, 5, 5, 5}, "01.03.2003")
               + Fixtures::snapshotOf({11, 5, 5, 5, 5, 5}, {22, 5, 5, 5, 5, 5}, "16.03.2003")
        << 0 << 1 << u"За 15 дней — 0,7 стр. в день"_s
        << u"До конца книжек 11 стр.: при этом темпе около 15 дней, до 31.03.2003"_s
        << QStringList{u"Книжка 1: при этом темпе дочитана около 31.03.2003"_s, u"Книжка 2: уже дочитана"_s,
                       u"Книжка 3: уже дочитана"_s, u"Книжка 4: уже дочитана"_s, u"Книжка 5: уже дочитана"_s,
                       u"Книжка 6: уже дочитана"_s};
    // Twelve hours within one date make 0 calendar days, by which no pace can be divided.
    QTest::newRow("shorter than a day")
        << u"ru_RU"_s << Fixtures::snapshot(100, "01.03.2003 8:00:00") + Fixtures::snapshot(200, "01.03.2003 20:00:00")
        << 0 << 1 << u"Темп не показан: период короче дня."_s << QString() << QStringList();
    // Start and end are the same snapshot, which gets a reason of its own, apart from a period
    // shorter than a day.
    QTest::newRow("zero length") << u"ru_RU"_s << ordinary << 1 << 1 << u"Темп не показан: у периода нет длины."_s
                                 << QString() << QStringList();
    QTest::newRow("backwards") << u"ru_RU"_s << ordinary << 1 << 0
                               << u"Темп не показан: конец периода раньше его начала."_s << QString() << QStringList();
    // The later snapshot has fewer pages read; a pace of zero or below would never reach the end.
    QTest::newRow("pages not growing")
        << u"ru_RU"_s << Fixtures::snapshot(200, "01.03.2003") + Fixtures::snapshot(100, "23.03.2003") << 0 << 1
        << u"Темп не показан: за период страниц не прибавилось."_s << QString() << QStringList();
    // The history has positions 0 and 1, so 2 is the first one past its end.
    QTest::newRow("beyond the history") << u"ru_RU"_s << ordinary << 0 << 2
                                        << u"Темп не показан: выбранной записи больше нет в истории."_s << QString()
                                        << QStringList();
    QTest::newRow("dates unreadable") << u"ru_RU"_s << Fixtures::history(2) << 0 << 1
                                      << u"Темп не показан: даты записей не читаются как даты."_s << QString()
                                      << QStringList();
}

void PeriodPaceTest::showsThePace()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, history);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, rate);
    QFETCH(QString, remaining);
    QFETCH(QStringList, bookTips);
    // The folder comes first, since the history is written to the current folder and the store
    // then reads it there.
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, history));
    HistoryStore store(QLocale(locale), Fixtures::lateEvening);
    QVERIFY(store.ReadFromFile().ok());
    // The columns are int, because QFETCH needs the very type of the column, and are narrowed only
    // here.
    const PeriodPace pace = periodPace(store, qint16(start), qint16(end));
    QCOMPARE(pace.rate, rate);
    QCOMPARE(pace.remaining, remaining);
    // Copied into a QStringList so that it can be compared with the expected list in one check.
    const QStringList shownTips(pace.bookTips.begin(), pace.bookTips.end());
    QCOMPARE(shownTips, bookTips.isEmpty() ? QStringList(kBookCount, QString()) : bookTips);
}

void PeriodPaceTest::namesTheDays_data()
{
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("text");
    // The last digit picks the form, except for 11 to 14 in the last two: 21 and 101 take "день",
    // 22 and 123 take "дня", but 11, 12, 14, 111 and 112 take "дней".
    const QList<std::pair<qint64, QString>> rows{
        {1, u"1 день"_s},    {2, u"2 дня"_s},     {4, u"4 дня"_s},     {5, u"5 дней"_s},   {11, u"11 дней"_s},
        {12, u"12 дней"_s},  {14, u"14 дней"_s},  {20, u"20 дней"_s},  {21, u"21 день"_s}, {22, u"22 дня"_s},
        {101, u"101 день"_s}, {111, u"111 дней"_s}, {112, u"112 дней"_s}, {123, u"123 дня"_s},
    };
    // addRow formats the row's name as printf does, so a failure names the number of days.
    for (const auto &[days, text] : rows)
        QTest::addRow("%lld", days) << days << text;
}

void PeriodPaceTest::namesTheDays()
{
    QFETCH(qint64, days);
    QFETCH(QString, text);
    QCOMPARE(daysText(days), text);
}

// Starts the application object that fits the Qt modules linked in, unlike the guiless main, which
// makes do with QCoreApplication.
QTEST_MAIN(PeriodPaceTest)
#include "tst_period_pace.moc"
