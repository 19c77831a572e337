// SPDX-License-Identifier: GPL-3.0-or-later
// brevikon --summary, as a shell starts it without a display: line for line what the main window
// shows after "Проанализировать", each figure after its caption, then the pace of the whole
// history as the period statistics window shows it for that period; for a history that cannot be
// used, the reason the analysis's message gives and exit code 1. The windows are the real ones,
// over the same folder, in the same Russian settings.
#include "history_fixtures.h"
#include "program_run.h"
#include "test_folder.h"
#include "window_fixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace ProgramRun;
using namespace WindowDriver;

namespace {

// The program with --summary in the current folder, in Russian settings.
Outcome summary()
{
    return run({u"--summary"_s}, sessionWithoutDisplay(u"ru_RU.UTF-8"_s));
}

QStringList linesOf(const QByteArray &output)
{
    QStringList lines = QString::fromUtf8(output).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What the windows show: each figure of the main window after its caption, then the lines of the
// pace that the statistics window shows for the whole history.
QStringList shownByTheWindows(Fixtures::AnalysedHistory &history)
{
    QStringList lines;
    const std::pair<QString, QString> figures[] = {
        {u"Label1"_s, u"TotalRec"_s}, {u"Label2"_s, u"Period"_s}, {u"Label3"_s, u"TotalPagesRead"_s}, {u"Label4"_s, u"Remain"_s}};
    for (const auto &[caption, figure] : figures)
        lines << labelText(&history.form, caption) + u' ' + labelText(&history.form, figure);
    const int ends = control<QComboBox>(&history.form, u"PeriodList2"_s)->count();
    PeriodStats *stats = history.showPeriod(0, ends - 1);
    if (!stats)
        return lines;
    for (const QString &pace : {u"PaceRate"_s, u"PaceRemaining"_s}) {
        if (const QString text = labelText(stats, pace); !text.isEmpty())
            lines << text;
    }
    stats->close();
    return lines;
}

} // namespace

class SummaryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void printsWhatTheWindowsShow_data();
    void printsWhatTheWindowsShow();
    void saysWhyAHistoryCannotBeUsed_data();
    void saysWhyAHistoryCannotBeUsed();
};

void SummaryTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

void SummaryTest::printsWhatTheWindowsShow_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QByteArray>("booksIni");

    QTest::newRow("two snapshots") << Fixtures::twoSnapshots() << QByteArray();
    QTest::newRow("a book replaced, with Books.ini") << Fixtures::changeOfBook() << Fixtures::booksWithChange();
    QTest::newRow("six books of the greatest size") << Fixtures::sixBiggestBooks() << QByteArray();
    QTest::newRow("dates that do not read: no pace") << Fixtures::history(100) << QByteArray();
}

void SummaryTest::printsWhatTheWindowsShow()
{
    QFETCH(QByteArray, history);
    QFETCH(QByteArray, booksIni);

    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, history));
    if (!booksIni.isNull())
        QVERIFY(TestFolder::write(u"Books.ini"_s, booksIni));
    const Outcome printed = summary();
    QCOMPARE(printed.errors, QByteArray());
    QCOMPARE(printed.exitCode, 0);

    Fixtures::AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(), QStringList());
    const QStringList shown = shownByTheWindows(windows);
    // The four figures and the pace, in one line when there is none to show.
    QVERIFY2(shown.size() >= 5, qPrintable(shown.join(u'\n')));
    QCOMPARE(linesOf(printed.out), shown);
    // Nothing is written by either.
    QCOMPARE(TestFolder::read(u"History.ini"_s), history);
}

void SummaryTest::saysWhyAHistoryCannotBeUsed_data()
{
    QTest::addColumn<QByteArray>("history");

    QTest::newRow("missing") << QByteArray();
    QTest::newRow("empty") << ""_ba;
    QTest::newRow("cut off") << Fixtures::twoSnapshots().chopped(21);
    QTest::newRow("not a number") << Fixtures::twoSnapshots().replace("984", "98x");
}

// The reason on the error output is the one that the analysis's first message starts with.
void SummaryTest::saysWhyAHistoryCannotBeUsed()
{
    QFETCH(QByteArray, history);

    TestFolder folder;
    if (!history.isNull())
        QVERIFY(TestFolder::write(u"History.ini"_s, history));
    const Outcome printed = summary();
    QCOMPARE(printed.exitCode, 1);
    QCOMPARE(printed.out, QByteArray());
    const QString errors = QString::fromUtf8(printed.errors);
    const QString lead = u"brevikon: "_s;
    const QString place = u" Папка: %1\n"_s.arg(QDir(folder.path()).canonicalPath());
    QVERIFY2(errors.startsWith(lead) && errors.endsWith(place), qPrintable(errors));
    const QString reason = errors.sliced(lead.size()).chopped(place.size());

    Fixtures::AnalysedHistory windows;
    QVERIFY(openWindow(u"AddForm"_s));
    openWindow(u"AddForm"_s)->close();
    QCOMPARE(windows.messages.shown.size(), 1);
    QVERIFY2(windows.messages.shown[0].text.startsWith(reason + u' '), qPrintable(windows.messages.shown[0].text));
    QCOMPARE(TestFolder::read(u"History.ini"_s), history);
}

QTEST_MAIN(SummaryTest)
#include "tst_summary.moc"
