// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/codepage.h"
#include "history/date_text.h"
#include "history_fixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Both locales are spelled out in full, so the expected texts do not depend on the regional
// settings of the machine that runs the tests.
const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale american(QLocale::English, QLocale::UnitedStates);
} // namespace

// Checks the date text in both directions. The first test compares dateTimeText with exact
// strings, the second feeds strings to DateReader, and the third sends the writer's output for a
// long list of locales through the reader. Qt Test calls each function ending in _data first and
// then runs its namesake once per row, so a new case is usually just a new row.
class DateTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateTimeText_data();
    void dateTimeText();
    void readsTheProgramsForms_data();
    void readsTheProgramsForms();
    void readsBackWhatTheProgramWrites_data();
    void readsBackWhatTheProgramWrites();
};

void DateTextTest::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QDate april19(2003, 4, 19);
    // The hour stands without a leading zero while minutes and seconds keep theirs: 0, 3 and 56
    // give "0:03:56".
    QTest::newRow("Russian, unpadded hour") << QDateTime(april19, QTime(0, 3, 56)) << russian
                                            << u"19.04.2003 0:03:56"_s;
    QTest::newRow("Russian, evening") << QDateTime(QDate(2003, 4, 20), QTime(21, 15, 2)) << russian
                                      << u"20.04.2003 21:15:02"_s;
    // At exactly 0:00:00 the time is left out and the date stands alone. The next row, one second
    // later, marks the border: there the whole time is written.
    QTest::newRow("Russian, midnight") << QDateTime(april19, QTime(0, 0)) << russian << u"19.04.2003"_s;
    QTest::newRow("one second past midnight") << QDateTime(april19, QTime(0, 0, 1)) << russian
                                              << u"19.04.2003 0:00:01"_s;
    // On the 12-hour clock 21 becomes 9 with PM, and the year shrinks to two digits.
    QTest::newRow("US, 12-hour") << QDateTime(QDate(2003, 4, 20), QTime(21, 15, 2)) << american
                                 << u"4/20/03 9:15:02 PM"_s;
    QTest::newRow("US, midnight") << QDateTime(april19, QTime(0, 0)) << american << u"4/19/03"_s;
    // Forms whose digits or marks Windows-1251 lacks: the same form in Latin digits without the
    // direction marks, or where the words for AM and PM are beyond it too, the ISO form.
    const QDateTime morning(QDate(2026, 12, 22), QTime(5, 12, 23));
    const QDateTime midnight(QDate(2026, 12, 22), QTime(0, 0));
    const QLocale egyptian(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    const QLocale marathi(QLocale::Marathi, QLocale::India);
    // The morning needs a word for AM, so the whole text falls back to the ISO form, still with an
    // unpadded hour. Midnight in the next row has no time and so no such word, and the regional
    // order day, month, year survives in Latin digits.
    QTest::newRow("Egyptian Arabic, morning") << morning << egyptian << u"2026-12-22 5:12:23"_s;
    QTest::newRow("Egyptian Arabic, midnight") << midnight << egyptian << u"22/12/2026"_s;
    QTest::newRow("Persian, morning") << morning << persian << u"2026/12/22 5:12:23"_s;
    QTest::newRow("Persian, midnight") << midnight << persian << u"2026/12/22"_s;
    QTest::newRow("Marathi, Devanagari digits") << morning << marathi << u"22/12/26 5:12:23 AM"_s;
    QTest::newRow("Hindi") << morning << QLocale(QLocale::Hindi, QLocale::India) << u"22/12/26 5:12:23 AM"_s;
    // A regional form that would not read back: Taiwan's time has a period of the day before the
    // hour and an empty zone ("2003/4/19 B0:03:56 []").
    const QLocale taiwanese(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    // Only the time spoils this form. At midnight, in the next row, there is none, and the
    // regional date is kept.
    QTest::newRow("Taiwanese, morning") << QDateTime(april19, QTime(0, 3, 56)) << taiwanese << u"2003-04-19 0:03:56"_s;
    QTest::newRow("Taiwanese, midnight") << midnight << taiwanese << u"2026/12/22"_s;
}

void DateTextTest::dateTimeText()
{
    QFETCH(QDateTime, moment);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // The leading :: picks the free function under test; without it the name would mean this test
    // slot.
    QCOMPARE(::dateTimeText(moment, locale), text);
    QVERIFY(Codepage::canEncode(text));
}

void DateTextTest::readsTheProgramsForms_data()
{
    // The locale is held as a name and turned into a QLocale by the test itself. The expected
    // moments end in Z because the reader returns its date-times in UTC.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("moment"); // ISO, or empty for no date
    // The clock stands at 21 December 2026.
    QTest::newRow("ru date and time") << u"ru_RU"_s << u"19.04.2003 0:03:56"_s << u"2003-04-19T00:03:56Z"_s;
    QTest::newRow("ru midnight") << u"ru_RU"_s << u"19.04.2003"_s << u"2003-04-19T00:00:00Z"_s;
    QTest::newRow("ru ISO") << u"ru_RU"_s << u"2003-04-19 21:15:02"_s << u"2003-04-19T21:15:02Z"_s;
    QTest::newRow("ru ISO date") << u"ru_RU"_s << u"2003-04-19"_s << u"2003-04-19T00:00:00Z"_s;
    // A text in another region's form gives no date, even where it could be understood: the ISO
    // and Russian forms are read under en_US below, but the US form is not read under ru_RU.
    QTest::newRow("ru not US") << u"ru_RU"_s << u"12/22/26 1:02:03 PM"_s << QString();
    QTest::newRow("us afternoon") << u"en_US"_s << u"12/22/26 1:02:03 PM"_s << u"2026-12-22T13:02:03Z"_s;
    // 12 AM is hour 0, so "12:03:56 AM" reads as 00:03:56, while 1 PM in the row above reads as
    // 13.
    QTest::newRow("us after midnight") << u"en_US"_s << u"4/19/03 12:03:56 AM"_s << u"2003-04-19T00:03:56Z"_s;
    QTest::newRow("us midnight") << u"en_US"_s << u"12/22/26"_s << u"2026-12-22T00:00:00Z"_s;
    // A two-digit year goes to the nearest century as seen from the clock: 1980 lies 46 years back
    // and 2080 lies 54 ahead, so 80 means 1980.
    QTest::newRow("us year nearest in the past") << u"en_US"_s << u"1/2/80"_s << u"1980-01-02T00:00:00Z"_s;
    QTest::newRow("us Russian history") << u"en_US"_s << u"19.04.2003 0:03:56"_s << u"2003-04-19T00:03:56Z"_s;
    QTest::newRow("us ISO") << u"en_US"_s << u"2003-04-19 9:05:00"_s << u"2003-04-19T09:05:00Z"_s;
    QTest::newRow("de short year") << u"de_DE"_s << u"22.12.26 23:15:40"_s << u"2026-12-22T23:15:40Z"_s;
    // 1976 and 2076 are both 50 years from 2026, and the tie goes to the past. For 75 in the next
    // row, 1975 is 51 years back and 2075 only 49 ahead, so the future wins.
    QTest::newRow("de year 50 back") << u"de_DE"_s << u"22.12.76"_s << u"1976-12-22T00:00:00Z"_s;
    QTest::newRow("de year 49 ahead") << u"de_DE"_s << u"22.12.75"_s << u"2075-12-22T00:00:00Z"_s;
    QTest::newRow("ar Arabic digits") << u"ar_EG"_s << u"٢٢\u200F/١٢\u200F/٢٠٢٦"_s << u"2026-12-22T00:00:00Z"_s;
    QTest::newRow("ar Latin digits") << u"ar_EG"_s << u"22\u200F/12\u200F/2026"_s << u"2026-12-22T00:00:00Z"_s;
    QTest::newRow("bg Cyrillic in the form") << u"bg_BG"_s << u"19.04.03 г. 13:03:56 ч."_s << u"2003-04-19T13:03:56Z"_s;
    // Letters that belong to the regional form are required: the same kind of text is read in the
    // row above, where the mark after the time is present.
    QTest::newRow("bg without the hour's mark") << u"bg_BG"_s << u"20.04.03 г. 1:00:03"_s << QString();
    QTest::newRow("C month name") << u"C"_s << u"19 Apr 2003 0:03:56"_s << u"2003-04-19T00:03:56Z"_s;
    QTest::newRow("C no such month") << u"C"_s << u"19 Apx 2003"_s << QString();
    QTest::newRow("benchmark's name") << u"ru_RU"_s << u"d0"_s << QString();
    QTest::newRow("empty") << u"ru_RU"_s << QString() << QString();
    QTest::newRow("no such day") << u"ru_RU"_s << u"31.02.2003"_s << QString();
    QTest::newRow("no such hour") << u"ru_RU"_s << u"19.04.2003 24:00:00"_s << QString();
    QTest::newRow("no seconds") << u"ru_RU"_s << u"19.04.2003 0:03"_s << QString();
    QTest::newRow("two-digit hour") << u"ru_RU"_s << u"19.04.2003 21:15:02"_s << u"2003-04-19T21:15:02Z"_s;
    QTest::newRow("three-digit hour") << u"ru_RU"_s << u"19.04.2003 019:15:02"_s << QString();
    QTest::newRow("no hour") << u"ru_RU"_s << u"19.04.2003 :15:02"_s << QString();
    QTest::newRow("one-digit minutes") << u"ru_RU"_s << u"19.04.2003 21:5:02"_s << QString();
    QTest::newRow("another separator") << u"ru_RU"_s << u"19.04.2003 21.15:02"_s << QString();
    QTest::newRow("another separator before the seconds") << u"ru_RU"_s << u"19.04.2003 21:15.02"_s << QString();
    QTest::newRow("no blank before the time") << u"ru_RU"_s << u"19.04.2003T21:15:02"_s << QString();
    QTest::newRow("hour with a zero before it") << u"ru_RU"_s << u"19.04.2003 03:15:02"_s << u"2003-04-19T03:15:02Z"_s;
    QTest::newRow("trailing blank") << u"ru_RU"_s << u"19.04.2003 0:03:56 "_s << QString();
    QTest::newRow("leading blank") << u"ru_RU"_s << u" 19.04.2003"_s << QString();
    QTest::newRow("three-digit day") << u"ru_RU"_s << u"190.04.2003"_s << QString();
    // The count of digits matters as well as the value: 019 would be a valid 19, but a day has at
    // most two digits.
    QTest::newRow("a day with a zero more") << u"ru_RU"_s << u"019.04.2003"_s << QString();
    // The first number is beyond the range of a 32-bit integer, so it must be refused without
    // being wrapped into some plausible day.
    QTest::newRow("a number too long for any field") << u"ru_RU"_s << u"1234567890123.04.2003"_s << QString();
    QTest::newRow("a number more") << u"ru_RU"_s << u"19.04.2003 0:03:56:07"_s << QString();
    QTest::newRow("nine numbers") << u"ru_RU"_s << u"1.2.3.4.5.6.7.8.9"_s << QString();
    QTest::newRow("year 0") << u"ru_RU"_s << u"19.04.0000"_s << QString();
    QTest::newRow("short year not Russian") << u"ru_RU"_s << u"19.04.03"_s << QString();
    // The ISO form needs two digits for month and day, although its hour may have one, as in
    // "2003-04-19 9:05:00" above.
    QTest::newRow("unpadded ISO") << u"ru_RU"_s << u"2003-4-19"_s << QString();
}

void DateTextTest::readsTheProgramsForms()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, moment);
    // The clock is passed in because the century of a two-digit year depends on today's date; with
    // the real clock the rows near 50 years would change their meaning.
    const DateReader reader{QLocale(locale), Fixtures::lateEvening};
    const auto read = reader.read(text);
    // A text that gives no date becomes an empty string here, which equals the empty moment of the
    // refusing rows.
    QCOMPARE(read ? read->toString(Qt::ISODate) : QString(), moment);
}

void DateTextTest::readsBackWhatTheProgramWrites_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("moment");
    const QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Guards against a test that passes because the list came back short and hardly any rows were
    // made.
    QVERIFY(locales.size() > 500);
    for (qsizetype index = 0; index < locales.size(); ++index) {
        // Some locales share a name, which leaves out the script.
        const QLocale &locale = locales[index];
        // The index in front keeps row names distinct, so a failing row points to one locale.
        const QByteArray name = QByteArray::number(index) + ' ' + locale.bcp47Name().toLatin1();
        QTest::addRow("%s afternoon", name.constData()) << locale << QDateTime(QDate(2026, 12, 22), QTime(13, 2, 3));
        QTest::addRow("%s morning", name.constData()) << locale << QDateTime(QDate(2003, 4, 19), QTime(0, 3, 56));
        // Day 9 and month 10 can be swapped and still form a valid date, so a reader that mixed up
        // their order would return 10 September and fail here. Noon also checks that 12 PM stays
        // 12.
        QTest::addRow("%s noon", name.constData()) << locale << QDateTime(QDate(1999, 10, 9), QTime(12, 0, 59));
        QTest::addRow("%s midnight", name.constData()) << locale << QDateTime(QDate(2010, 1, 31), QTime(0, 0));
    }
}

void DateTextTest::readsBackWhatTheProgramWrites()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, moment);
    const QString text = ::dateTimeText(moment, locale);
    const DateReader reader(locale, Fixtures::lateEvening);
    const auto read = reader.read(text);
    // Stops before the result is dereferenced, and prints the text that could not be read.
    QVERIFY2(read, qPrintable(text));
    // Compared as text because the reader's result is in UTC and the row's moment in local time:
    // comparing the QDateTime values would compare instants, which differ by the machine's offset
    // from UTC.
    QCOMPARE(read->toString(u"yyyy-MM-dd HH:mm:ss"_s), moment.toString(u"yyyy-MM-dd HH:mm:ss"_s));
}

QTEST_MAIN(DateTextTest)
#include "tst_date_text.moc"
