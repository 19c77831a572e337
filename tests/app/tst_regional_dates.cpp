// SPDX-License-Identifier: GPL-3.0-or-later
// The dates of a history under the mixes of regional settings that desktops set: each written by
// the program in one session and read in another, as the CSV export's ISO cells and the period's
// pace show them.
#include "history_fixtures.h"
#include "test_folder.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A session's environment with the regional settings `settings` ("LANG=ru_RU.UTF-8") and no
// others, in UTC, at home in the current folder.
QProcessEnvironment session(const QStringList &settings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys()) {
        if (name.startsWith(u"LC_"_s) || name == u"LANG"_s || name == u"LANGUAGE"_s)
            environment.remove(name);
    }
    environment.insert(u"TZ"_s, u"UTC"_s);
    environment.insert(u"HOME"_s, QDir::currentPath());
    for (const QString &setting : settings)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    return environment;
}

// What `program` prints on its standard output, run with `arguments` in `environment` to a
// successful end; a failure says what the program said.
QString output(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::currentPath());
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s: %s %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                 process.readAllStandardOutput().constData(), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString writeSnapshot(const QProcessEnvironment &environment, const QString &moment, int morePages)
{
    return output(QStringLiteral(REGIONAL_HISTORY), {u"add"_s, moment, QString::number(morePages)}, environment);
}

// The first cell of each row of the CSV export below its header: the ISO moment.
QStringList isoCells(const QString &csv)
{
    QStringList cells;
    const QStringList rows = csv.split(u"\r\n"_s, Qt::SkipEmptyParts);
    for (qsizetype row = 1; row < rows.size(); ++row)
        cells.append(rows[row].section(u',', 0, 0));
    return cells;
}

// The date-time line of snapshot `index` in History.ini's bytes.
QByteArray dateLine(const QByteArray &history, int index)
{
    return history.split('\n').value(index * 19 + 18).chopped(1);
}

} // namespace

class RegionalDatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryDateWritten_data();
    void readsEveryDateWritten();
};

void RegionalDatesTest::readsEveryDateWritten_data()
{
    QTest::addColumn<QStringList>("writtenUnder");
    QTest::addColumn<QStringList>("readUnder");
    // The date line the program writes for 29 April 2003, 13:02:03, and for the next midnight.
    QTest::addColumn<QByteArray>("afternoon");
    QTest::addColumn<QByteArray>("midnight");

    const QStringList russian{u"LANG=ru_RU.UTF-8"_s};
    const QStringList english{u"LANG=en_US.UTF-8"_s};
    const QStringList plainC{u"LC_ALL=C.UTF-8"_s};
    const QStringList britishDates{u"LANG=ru_RU.UTF-8"_s, u"LC_TIME=en_GB.UTF-8"_s};
    const QStringList russianLanguage{u"LANG=en_US.UTF-8"_s, u"LANGUAGE=ru"_s};
    const QStringList cWithRussian{u"LC_ALL=C.UTF-8"_s, u"LANGUAGE=ru"_s};
    QTest::newRow("Russian") << russian << russian << "29.04.2003 13:02:03"_ba << "30.04.2003"_ba;
    QTest::newRow("English") << english << english << "4/29/03 1:02:03 PM"_ba << "4/30/03"_ba;
    QTest::newRow("C") << plainC << plainC << "29 Apr 2003 13:02:03"_ba << "30 Apr 2003"_ba;
    QTest::newRow("no settings") << QStringList() << QStringList() << "29 Apr 2003 13:02:03"_ba << "30 Apr 2003"_ba;
    QTest::newRow("Russian with British dates") << britishDates << britishDates << "29/04/2003 13:02:03"_ba
                                                << "30/04/2003"_ba;
    QTest::newRow("English with a Russian language") << russianLanguage << russianLanguage
                                                     << "4/29/03 1:02:03 PM"_ba << "4/30/03"_ba;
    QTest::newRow("C with a Russian language") << cWithRussian << cWithRussian << "29 Apr 2003 13:02:03"_ba
                                               << "30 Apr 2003"_ba;
    // A history written under one setting, read where that setting is no longer the one Qt takes
    // its date forms from.
    QTest::newRow("English history, Russian dates now")
        << english << QStringList{u"LANG=en_US.UTF-8"_s, u"LC_TIME=ru_RU.UTF-8"_s} << "4/29/03 1:02:03 PM"_ba
        << "4/30/03"_ba;
    QTest::newRow("English dates, all Russian now")
        << QStringList{u"LANG=ru_RU.UTF-8"_s, u"LC_TIME=en_US.UTF-8"_s}
        << QStringList{u"LC_ALL=ru_RU.UTF-8"_s, u"LC_TIME=en_US.UTF-8"_s} << "4/29/03 1:02:03 PM"_ba << "4/30/03"_ba;
    QTest::newRow("British history, British language in a C session")
        << QStringList{u"LANG=en_GB.UTF-8"_s} << QStringList{u"LC_ALL=C.UTF-8"_s, u"LANGUAGE=en_GB:ru"_s}
        << "29/04/2003 13:02:03"_ba << "30/04/2003"_ba;
}

void RegionalDatesTest::readsEveryDateWritten()
{
    QFETCH(QStringList, writtenUnder);
    QFETCH(QStringList, readUnder);
    QFETCH(QByteArray, afternoon);
    QFETCH(QByteArray, midnight);

    // A Russian history of two snapshots, then two more written in the session of the row.
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    const QProcessEnvironment writing = session(writtenUnder);
    QCOMPARE(writeSnapshot(writing, u"2003-04-29T13:02:03"_s, 44), u"ok\n"_s);
    QCOMPARE(writeSnapshot(writing, u"2003-04-30T00:00:00"_s, 6), u"ok\n"_s);
    const QByteArray history = TestFolder::read(u"History.ini"_s);
    QCOMPARE(dateLine(history, 0), "19.04.2003 0:03:56"_ba);
    QCOMPARE(dateLine(history, 2), afternoon);
    QCOMPARE(dateLine(history, 3), midnight);

    const QProcessEnvironment reading = session(readUnder);
    const QString csv = output(QStringLiteral(BREVIKON_PROGRAM), {u"--export-csv"_s}, reading);
    QCOMPARE(isoCells(csv), (QStringList{u"2003-04-19T00:03:56"_s, u"2003-04-20T21:15:02"_s,
                                         u"2003-04-29T13:02:03"_s, u"2003-04-30T00:00:00"_s}));
    // 56 pages over the first two snapshots and 44 more, in the ten days from 19 to 29 April.
    const QString pace = u"За 10 дней — 10 стр. в день\n"_s;
    QCOMPARE(output(QStringLiteral(REGIONAL_HISTORY), {u"pace"_s, u"0"_s, u"2"_s}, reading), pace);
    // 50 pages in the ten days from 20 April to the session's midnight, its date alone.
    QCOMPARE(output(QStringLiteral(REGIONAL_HISTORY), {u"pace"_s, u"1"_s, u"3"_s}, reading),
             u"За 10 дней — 5 стр. в день\n"_s);
}

QTEST_GUILESS_MAIN(RegionalDatesTest)
#include "tst_regional_dates.moc"
