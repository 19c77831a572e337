// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_fixtures.h"
#include "test_folder.h"
#include "ui/history_chart.h"
#include "ui/history_form.h"
#include "window_driver.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPalette>
#include <QFontInfo>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);

// The pages read over the six books of Fixtures::history's snapshot `index`.
int fixturePages(int index)
{
    return 6 * (index % 1000) + 15;
}

// Snapshots of Fixtures::snapshot(index) dated by these texts.
QByteArray datedHistory(const QList<QByteArray> &dates)
{
    QByteArray bytes;
    for (int index = 0; index < dates.size(); ++index)
        bytes += Fixtures::snapshot(index, dates[index]);
    return bytes;
}

// A long history: its first 9600 snapshots a second apart on its first day, the others a day
// apart from its second, so that over 402 columns, by time, snapshot 9600 + d is in column 1 + d.
constexpr int kLongHistory = 10001;
constexpr int kLongHistoryColumns = 402;
constexpr int kFirstDaySnapshots = 9600;

QDateTime longHistoryMoment(int snapshot)
{
    const QDateTime first(QDate(2003, 4, 19), QTime(0, 0), Qt::UTC);
    return snapshot < kFirstDaySnapshots ? first.addSecs(snapshot) : first.addDays(snapshot - kFirstDaySnapshots + 1);
}

int longHistoryColumn(int snapshot)
{
    return snapshot < kFirstDaySnapshots ? 0 : snapshot - kFirstDaySnapshots + 1;
}

QByteArray dateText(const QDateTime &moment)
{
    return moment.toString(u"dd.MM.yyyy H:mm:ss"_s).toLatin1();
}

// The long history with snapshot `changed` dated `date`; none with -1.
QByteArray longHistory(int changed, const QByteArray &date)
{
    static const QByteArrayList snapshots = [] {
        QByteArrayList made;
        for (int snapshot = 0; snapshot < kLongHistory; ++snapshot)
            made << Fixtures::snapshot(snapshot % 1000, dateText(longHistoryMoment(snapshot)));
        return made;
    }();
    QByteArray bytes;
    for (int snapshot = 0; snapshot < kLongHistory; ++snapshot)
        bytes += snapshot == changed ? Fixtures::snapshot(snapshot % 1000, date) : snapshots[snapshot];
    return bytes;
}

// A store loaded from these bytes, in a folder of its own.
struct LoadedStore
{
    explicit LoadedStore(const QByteArray &bytes)
    {
        loaded = TestFolder::write(u"History.ini"_s, bytes) && store.ReadFromFile().ok();
    }
    TestFolder folder;
    HistoryStore store{russian, Fixtures::lateEvening};
    bool loaded = false;
};

// Every design control of a window, with its place relative to its parent.
QMap<QString, QRect> designPlaces(const QWidget *window)
{
    QMap<QString, QRect> places;
    for (const QWidget *child : window->findChildren<QWidget *>(Qt::FindChildrenRecursively)) {
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(u"qt_"_s)
            && child->objectName() != u"HistoryChart")
            places.insert(child->objectName(), child->geometry());
    }
    return places;
}

// A tooltip's text as the user reads it.
QString shownText(const QString &toolTip)
{
    QTextDocument document;
    if (Qt::mightBeRichText(toolTip))
        document.setHtml(toolTip);
    else
        document.setPlainText(toolTip);
    return document.toPlainText();
}

// Four snapshots of 15, 21, 27 and 27 pages read, so that the line is flat at its greatest
// value over the last week.
const QList<QByteArray> kFourDates{"19.04.2003 0:03:56", "20.04.2003 21:15:02", "27.04.2003 22:40:11",
                                   "04.05.2003 20:05:47"};
QByteArray flatAtTheTop()
{
    QByteArray bytes = datedHistory(kFourDates);
    return bytes.replace(Fixtures::snapshot(3, kFourDates[3]), Fixtures::snapshot(2, kFourDates[3]));
}

// A main window over `bytes`, analysed, in a folder of its own.
struct AnalysedForm
{
    explicit AnalysedForm(const QByteArray &bytes)
    {
        written = TestFolder::write(u"History.ini"_s, bytes);
        form.show();
        click(&form, u"AnalyzeStart"_s);
        chart = control<HistoryChart>(&form, u"HistoryChart"_s);
    }
    ~AnalysedForm() { form.close(); }
    TestFolder folder;
    MessageAnswerer messages;
    HistoryForm form{russian, Fixtures::lateEvening};
    HistoryChart *chart = nullptr;
    bool written = false;  // whether History.ini holds `bytes`
};

// The tooltip that the pointer at `position` of the chart shows, as the user reads it.
QString toolTipAt(HistoryChart *chart, QPoint position)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, position, chart->mapToGlobal(position));
    QApplication::sendEvent(chart, &help);
    return QToolTip::isVisible() ? shownText(QToolTip::text()) : QString();
}

// The contrast of two colours as the Web's accessibility guidelines define it.
double contrastRatio(QRgb one, QRgb other)
{
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double share = value / 255.0;
            return share <= 0.04045 ? share / 12.92 : std::pow((share + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    };
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

class HistoryChartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void oneStrokePerColumn_data();
    void oneStrokePerColumn();
    void spreadsByTimeOrNumber_data();
    void spreadsByTimeOrNumber();
    void readsEveryDateOfALongHistory_data();
    void readsEveryDateOfALongHistory();
    void spreadsSnapshotsASecondApart_data();
    void spreadsSnapshotsASecondApart();
    void shadesThePeriod_data();
    void shadesThePeriod();
    void drawsNothingWithoutAHistory_data();
    void drawsNothingWithoutAHistory();
    void followsTheAnalysisAndTheChoice();
    void toolTipAnywhereOverThePlot_data();
    void toolTipAnywhereOverThePlot();
    void keysMoveTheMarker_data();
    void keysMoveTheMarker();
    void eachMoveFocusesItsOwnItem_data();
    void eachMoveFocusesItsOwnItem();
    void focusComesAndGoesOnScreen();
    void widestFigureFitsInAnyFont();
    void focusAndMarkerCoverNoFigure_data();
    void focusAndMarkerCoverNoFigure();
    void lineIsWholeAtItsEnds();
    void coloursComeFromThePalette_data();
    void coloursComeFromThePalette();
};

void HistoryChartTest::initTestCase()
{
    failTheTestOnAFailedStep();
}

void HistoryChartTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

void HistoryChartTest::oneStrokePerColumn_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("100 snapshots") << 100;
    QTest::newRow("largest history") << 32767;
}

void HistoryChartTest::oneStrokePerColumn()
{
    QFETCH(int, count);
    LoadedStore loaded(Fixtures::history(count));
    QVERIFY(loaded.loaded);
    HistoryChartModel model;
    model.build(loaded.store, 400);
    QCOMPARE(int(model.columns().size()), 400);
    QVERIFY(!model.byTime()); // the fixture's dates "d0", "d1"... are no dates

    // The columns hold every snapshot once, in order, each with its run's least and greatest pages.
    int next = 0;
    int filled = 0;
    for (const ChartColumn &column : model.columns()) {
        if (column.empty())
            continue;
        ++filled;
        QCOMPARE(column.first, next);
        int least = fixturePages(column.first);
        int greatest = least;
        for (int snapshot = column.first; snapshot <= column.last; ++snapshot) {
            least = std::min(least, fixturePages(snapshot));
            greatest = std::max(greatest, fixturePages(snapshot));
        }
        QCOMPARE(column.least, least);
        QCOMPARE(column.greatest, greatest);
        QCOMPARE(column.firstPages, fixturePages(column.first));
        QCOMPARE(column.lastPages, fixturePages(column.last));
        next = column.last + 1;
    }
    QCOMPARE(next, count);
    QCOMPARE(filled, std::min(count, 400));
    QCOMPARE(model.least(), fixturePages(0));
    QCOMPARE(model.greatest(), fixturePages(std::min(count, 1000) - 1));
}

void HistoryChartTest::spreadsByTimeOrNumber_data()
{
    QTest::addColumn<QList<QByteArray>>("dates");
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<QList<int>>("columns");
    // Over 401 columns: 0 to 400.
    QTest::newRow("by time") << QList<QByteArray>{"19.04.2003", "20.04.2003", "23.04.2003"} << true
                             << QList<int>{0, 100, 400};
    QTest::newRow("by time, to the second") << QList<QByteArray>{"19.04.2003 0:00:00", "19.04.2003 12:00:00", "20.04.2003"}
                                            << true << QList<int>{0, 200, 400};
    QTest::newRow("the same moment twice") << QList<QByteArray>{"19.04.2003", "19.04.2003", "23.04.2003"} << true
                                           << QList<int>{0, 0, 400};
    QTest::newRow("ISO and Russian mixed") << QList<QByteArray>{"2003-04-19", "20.04.2003", "2003-04-23 0:00:00"} << true
                                           << QList<int>{0, 100, 400};
    QTest::newRow("backwards") << QList<QByteArray>{"20.04.2003", "19.04.2003", "23.04.2003"} << false
                               << QList<int>{0, 200, 400};
    QTest::newRow("one unreadable") << QList<QByteArray>{"19.04.2003", "d1", "23.04.2003"} << false
                                    << QList<int>{0, 200, 400};
    QTest::newRow("no time between") << QList<QByteArray>{"19.04.2003", "19.04.2003", "19.04.2003"} << false
                                     << QList<int>{0, 200, 400};
    QTest::newRow("sixty years") << QList<QByteArray>{"19.04.1943", "19.04.1973", "19.04.2003"} << true
                                 << QList<int>{0, 200, 400};
    QTest::newRow("a mistyped century") << QList<QByteArray>{"19.04.2003", "20.04.2003", "23.04.2103"} << false
                                        << QList<int>{0, 200, 400};
}

void HistoryChartTest::spreadsByTimeOrNumber()
{
    QFETCH(QList<QByteArray>, dates);
    QFETCH(bool, byTime);
    QFETCH(QList<int>, columns);
    LoadedStore loaded(datedHistory(dates));
    QVERIFY(loaded.loaded);
    HistoryChartModel model;
    model.build(loaded.store, 401);
    QCOMPARE(model.byTime(), byTime);
    QList<int> shown;
    for (int snapshot = 0; snapshot < dates.size(); ++snapshot)
        shown << model.columnOf(snapshot);
    QCOMPARE(shown, columns);
}

void HistoryChartTest::readsEveryDateOfALongHistory_data()
{
    QTest::addColumn<int>("changed");  // the snapshot dated `date` in place of its own; -1: none
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<bool>("byTime");
    QTest::newRow("every date read") << -1 << QByteArray() << true;
    // Its first and last dates, those about the turn to a day apart, and some between.
    for (const int snapshot : {1, 2, 1234, 5000, kFirstDaySnapshots - 1, kFirstDaySnapshots, kFirstDaySnapshots + 1,
                               kLongHistory - 2, kLongHistory - 1}) {
        QTest::addRow("a second back at %d", snapshot)
            << snapshot << dateText(longHistoryMoment(snapshot - 1).addSecs(-1)) << false;
        QTest::addRow("unreadable at %d", snapshot) << snapshot << "d" + QByteArray::number(snapshot) << false;
    }
}

void HistoryChartTest::readsEveryDateOfALongHistory()
{
    QFETCH(int, changed);
    QFETCH(QByteArray, date);
    QFETCH(bool, byTime);
    LoadedStore loaded(longHistory(changed, date));
    QVERIFY(loaded.loaded);
    HistoryChartModel model;
    model.build(loaded.store, kLongHistoryColumns);
    QCOMPARE(model.byTime(), byTime);
    if (byTime) {
        for (int snapshot = 0; snapshot < kLongHistory; ++snapshot)
            QCOMPARE(model.columnOf(snapshot), longHistoryColumn(snapshot));
    }
}

void HistoryChartTest::spreadsSnapshotsASecondApart_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<bool>("byTime");
    const QByteArray farBack("12.03.1867 19:15:54");
    for (const int count : {8000, 10001}) {
        QTest::addRow("%d snapshots", count) << count << -1 << QByteArray() << true;
        QTest::addRow("%d snapshots, 136 years back", count) << count << 6250 << farBack << false;
        QTest::addRow("%d snapshots, 69 years back", count) << count << 6250 << QByteArray("12.03.1934 0:00:00") << false;
        QTest::addRow("%d snapshots, the second 136 years back", count) << count << 1 << farBack << false;
        QTest::addRow("%d snapshots, the last 136 years back", count) << count << count - 1 << farBack << false;
    }
}

// Snapshots a second apart, over as many columns as snapshots, each in a column of its own: by
// time, or by number when one is dated long before the first.
void HistoryChartTest::spreadsSnapshotsASecondApart()
{
    QFETCH(int, count);
    QFETCH(int, changed);
    QFETCH(QByteArray, date);
    QFETCH(bool, byTime);
    const QDateTime first(QDate(2003, 4, 19), QTime(0, 0), Qt::UTC);
    QByteArray bytes;
    for (int snapshot = 0; snapshot < count; ++snapshot)
        bytes += Fixtures::snapshot(snapshot % 1000, snapshot == changed ? date : dateText(first.addSecs(snapshot)));
    LoadedStore loaded(bytes);
    QVERIFY(loaded.loaded);
    HistoryChartModel model;
    model.build(loaded.store, count);
    QCOMPARE(model.byTime(), byTime);
    for (int snapshot = 0; snapshot < count; ++snapshot)
        QCOMPARE(model.columnOf(snapshot), snapshot);
}

void HistoryChartTest::shadesThePeriod_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("left");  // -1: nothing shaded
    QTest::addColumn<int>("right");
    // Five snapshots over 401 columns: snapshot k at column 100 k.
    QTest::newRow("forwards") << 1 << 3 << 100 << 300;
    QTest::newRow("backwards") << 4 << 0 << 0 << 400;
    QTest::newRow("one snapshot") << 2 << 2 << 200 << 200;
    QTest::newRow("beyond the history") << 1 << 5 << -1 << -1;
}

void HistoryChartTest::shadesThePeriod()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, left);
    QFETCH(int, right);
    LoadedStore loaded(Fixtures::history(5));
    HistoryChartModel model;
    model.build(loaded.store, 401);
    const auto span = model.span(start, end);
    QCOMPARE(span ? span->first : -1, left);
    QCOMPARE(span ? span->second : -1, right);
}

void HistoryChartTest::drawsNothingWithoutAHistory_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("no snapshot") << 0;
    QTest::newRow("one snapshot") << 1;
}

void HistoryChartTest::drawsNothingWithoutAHistory()
{
    QFETCH(int, count);
    LoadedStore loaded(Fixtures::history(count));
    HistoryChartModel model;
    model.build(loaded.store, 400);
    QVERIFY(model.isEmpty());
    QVERIFY(!model.span(0, 0));
    QVERIFY(!model.snapshotNearest(0));
    // Nor after a history that had something to draw.
    LoadedStore two(Fixtures::history(2));
    model.build(two.store, 400);
    QVERIFY(!model.isEmpty());
    model.clear();
    QVERIFY(model.isEmpty());
}

void HistoryChartTest::followsTheAnalysisAndTheChoice()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(
        u"History.ini"_s,
        datedHistory({"19.04.2003 0:03:56", "20.04.2003 21:15:02", "27.04.2003 22:40:11", "04.05.2003 20:05:47"})));
    MessageAnswerer messages;
    HistoryForm form(russian, Fixtures::lateEvening);
    form.show();
    const QMap<QString, QRect> before = designPlaces(&form);
    auto *chart = control<HistoryChart>(&form, u"HistoryChart"_s);
    QVERIFY(!chart->isVisible());

    click(&form, u"AnalyzeStart"_s);
    QVERIFY(chart->isVisible());
    QVERIFY(chart->model().byTime());
    QCOMPARE(chart->parentWidget()->objectName(), u"Frame1"_s);
    // Between Remain and "Выберите период:", clear of every design control.
    const QRect place = chart->geometry();
    QVERIFY(place.top() >= control(&form, u"Remain"_s)->geometry().bottom() + 1);
    QVERIFY(place.bottom() < control(&form, u"Label5"_s)->geometry().top());
    for (const QWidget *sibling : chart->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling != chart)
            QVERIFY2(!sibling->geometry().intersects(place), qPrintable(sibling->objectName()));
    }
    QVERIFY(!chart->shadedColumns());

    // The point under the mouse: the last snapshot at the plot's right edge, at its height.
    const QRect plot = chart->plotArea();
    QHelpEvent atLast(QEvent::ToolTip, QPoint(plot.right(), plot.top()), chart->mapToGlobal(QPoint(plot.right(), plot.top())));
    QApplication::sendEvent(chart, &atLast);
    QCOMPARE(shownText(QToolTip::text()), u"04.05.2003 20:05:47: прочитано 33 стр."_s);
    QToolTip::hideText();

    auto *start = control<QComboBox>(&form, u"PeriodList1"_s);
    auto *end = control<QComboBox>(&form, u"PeriodList2"_s);
    choose(start, 0);
    QVERIFY(!chart->shadedColumns());
    choose(end, 0);
    QCOMPARE(chart->shadedColumns(), chart->model().span(0, 1));
    QVERIFY(chart->shadedColumns()->second > 0);
    choose(start, 2);
    QCOMPARE(chart->shadedColumns(), chart->model().span(2, 1));
    choose(end, 2);
    QCOMPARE(chart->shadedColumns(), chart->model().span(2, 3));

    click(&form, u"AnalyzeStart"_s);
    QVERIFY(chart->isVisible());
    QVERIFY(!chart->shadedColumns());
    QCOMPARE(designPlaces(&form), before);

    // A failed analysis leaves the space empty.
    QVERIFY(QFile::remove(u"History.ini"_s));
    click(&form, u"AnalyzeStart"_s);
    QCOMPARE(messages.texts(), QStringList{u"Файл истории отсутствует. Введите начальные значения."_s});
    QVERIFY(!chart->isVisible());
    QCOMPARE(designPlaces(&form), before);
    form.close();
}

void HistoryChartTest::toolTipAnywhereOverThePlot_data()
{
    QTest::addColumn<double>("across");  // from the plot's left edge (0) to its right edge (1)
    QTest::addColumn<double>("down");    // from its top (0) to its bottom (1)
    QTest::addColumn<int>("snapshot");   // -1: no tooltip
    // By time the snapshots stand at about 0, 0.12, 0.58 and 1 of the plot.
    QTest::newRow("left edge, top") << 0.0 << 0.0 << 0;
    QTest::newRow("nearer the first") << 0.05 << 1.0 << 0;
    QTest::newRow("nearer the second") << 0.08 << 0.5 << 1;
    QTest::newRow("between second and third, nearer the second") << 0.34 << 0.1 << 1;
    QTest::newRow("between second and third, nearer the third") << 0.36 << 0.9 << 2;
    QTest::newRow("right edge, bottom") << 1.0 << 1.0 << 3;
    QTest::newRow("under the plot") << 0.5 << 1.2 << -1;
    QTest::newRow("left of the plot, at the figures") << -0.2 << 0.0 << -1;
}

void HistoryChartTest::toolTipAnywhereOverThePlot()
{
    QFETCH(double, across);
    QFETCH(double, down);
    QFETCH(int, snapshot);
    AnalysedForm open(datedHistory(kFourDates));
    QVERIFY(open.written);
    const QRect plot = open.chart->plotArea();
    const QPoint at(plot.left() + int(std::lround(across * (plot.width() - 1))),
                    plot.top() + int(std::lround(down * (plot.height() - 1))));
    const QStringList said{u"19.04.2003 0:03:56: прочитано 15 стр."_s, u"20.04.2003 21:15:02: прочитано 21 стр."_s,
                           u"27.04.2003 22:40:11: прочитано 27 стр."_s, u"04.05.2003 20:05:47: прочитано 33 стр."_s};
    QCOMPARE(toolTipAt(open.chart, at), snapshot < 0 ? QString() : said[snapshot]);
    QToolTip::hideText();
}

void HistoryChartTest::keysMoveTheMarker_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("snapshot");
    QTest::newRow("End") << QList<int>{Qt::Key_End} << 3;
    QTest::newRow("Home") << QList<int>{Qt::Key_Home} << 0;
    QTest::newRow("→ first places it at the first") << QList<int>{Qt::Key_Right} << 0;
    QTest::newRow("← first places it at the last") << QList<int>{Qt::Key_Left} << 3;
    QTest::newRow("End ←") << QList<int>{Qt::Key_End, Qt::Key_Left} << 2;
    QTest::newRow("Home → →") << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Right} << 2;
    QTest::newRow("no further than the first") << QList<int>{Qt::Key_Home, Qt::Key_Left} << 0;
    QTest::newRow("no further than the last") << QList<int>{Qt::Key_End, Qt::Key_Right} << 3;
}

void HistoryChartTest::keysMoveTheMarker()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, snapshot);
    AnalysedForm open(datedHistory(kFourDates));
    QVERIFY(open.written);
    open.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&open.form));
    // From "Проанализировать", past "Выход", Tab comes round to the chart.
    QCOMPARE(QApplication::focusWidget(), control(&open.form, u"AnalyzeStart"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), open.chart);
    const QImage unmarked = open.chart->grab().toImage();

    for (const int key : keys)
        QTest::keyClick(open.chart, Qt::Key(key));
    const QString said = open.chart->snapshotText(snapshot);
    QCOMPARE(said, toolTipAt(open.chart, open.chart->pointOf(snapshot)));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(open.chart->markedSnapshot(), snapshot);
    QVERIFY(open.chart->grab().toImage() != unmarked);
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(open.chart);
    QCOMPARE(chart->role(), QAccessible::Chart);
    // A screen reader finds every snapshot as an item of the chart, in its place, and the marked
    // one with the focus.
    QCOMPARE(chart->childCount(), 4);
    QAccessibleInterface *item = chart->child(snapshot);
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->text(QAccessible::Name), said);
    QCOMPARE(chart->indexOfChild(item), snapshot);
    QCOMPARE(item->parent(), chart);
    QVERIFY(item->state().focused);
    QCOMPARE(chart->focusChild(), item);
    QToolTip::hideText();
    // A new analysis takes the marker away.
    click(&open.form, u"AnalyzeStart"_s);
    QCOMPARE(open.chart->markedSnapshot(), std::nullopt);
    QCOMPARE(chart->focusChild(), nullptr);
}

void HistoryChartTest::eachMoveFocusesItsOwnItem_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("heard");
    const QString first = u"19.04.2003 0:03:56: прочитано 15 стр."_s;
    const QString second = u"20.04.2003 21:15:02: прочитано 21 стр."_s;
    const QString third = u"27.04.2003 22:40:11: прочитано 27 стр."_s;
    const QString last = u"04.05.2003 20:05:47: прочитано 33 стр."_s;
    QTest::newRow("→ → End ← Home") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_End, Qt::Key_Left, Qt::Key_Home}
                                    << QStringList{first, second, last, third, first};
    // Four snapshots: a page is one of them.
    QTest::newRow("PageDown PageDown PageUp")
        << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp} << QStringList{first, second, first};
    QTest::newRow("PageUp first places it at the last") << QList<int>{Qt::Key_PageUp} << QStringList{last};
}

void HistoryChartTest::eachMoveFocusesItsOwnItem()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, heard);
    AnalysedForm open(datedHistory(kFourDates));
    QVERIFY(open.written);
    open.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&open.form));
    // From "Проанализировать", past "Выход", Tab comes round to the chart.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), open.chart);
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(open.chart);

    // Each move gives the focus to the item of the snapshot reached, which a screen reader then
    // reads: another object for another snapshot, never the one just read under a new name.
    QStringList focusedNames;
    QHash<QString, QAccessible::Id> itemOf;
    for (const int key : keys) {
        QTest::keyClick(open.chart, Qt::Key(key));
        QAccessibleInterface *focused = chart->focusChild();
        QVERIFY(focused);
        QVERIFY(focused->state().focused);
        focusedNames.append(focused->text(QAccessible::Name));
        itemOf.insert(focusedNames.last(), QAccessible::uniqueId(focused));
    }
    QToolTip::hideText();
    QCOMPARE(focusedNames, heard);
    QCOMPARE(QSet<QAccessible::Id>(itemOf.cbegin(), itemOf.cend()).size(), itemOf.size());
}

void HistoryChartTest::focusComesAndGoesOnScreen()
{
    AnalysedForm open(datedHistory(kFourDates));
    QVERIFY(open.written);
    open.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&open.form));
    // What the screen shows, and what a whole new paint of the window draws in the same state: a
    // change of focus repaints only part of the chart, and nothing else on the screen may differ.
    const auto onScreen = [&open] {
        return open.form.screen()->grabWindow(open.form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto wholePaint = [&open] { return open.form.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QTRY_COMPARE(onScreen(), wholePaint());
    const QImage unfocused = onScreen();

    // From "Проанализировать", past "Выход", Tab comes round to the chart, and goes on to PeriodList1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), open.chart);
    QTRY_COMPARE(onScreen(), wholePaint());
    QVERIFY(onScreen() != unfocused);
    QTest::keyClick(open.chart, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control(&open.form, u"PeriodList1"_s));
    QTRY_COMPARE(onScreen(), wholePaint());
}

void HistoryChartTest::widestFigureFitsInAnyFont()
{
    AnalysedForm open(datedHistory(kFourDates));
    QVERIFY(open.written);
    // The widest pages figure, six books at their least, left of the plot's border.
    const auto roomLeft = [&open] { return open.chart->plotArea().left() - 1; };
    const QString widest = QString::number(kBookCount * int(std::numeric_limits<qint16>::min()));
    const auto widestFigure = [&] { return QFontMetrics(open.chart->font()).horizontalAdvance(widest); };
    QVERIFY(roomLeft() > widestFigure());
    QFont larger = open.chart->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    open.chart->setFont(larger);
    QVERIFY(roomLeft() > widestFigure());
}

// The dotted outline of the focus lies clear of the figures round the plot, and the marker shows
// whole inside the plot's border at the first and the last snapshot, over no figure.
void HistoryChartTest::focusAndMarkerCoverNoFigure_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("the chart's") << QString();
    // Where the design's face is missing, as fontconfig's common stand-ins.
    QTest::newRow("DejaVu Sans") << u"DejaVu Sans"_s;
    QTest::newRow("DejaVu Serif") << u"DejaVu Serif"_s;
}

void HistoryChartTest::focusAndMarkerCoverNoFigure()
{
    QFETCH(QString, family);
    AnalysedForm open(datedHistory(kFourDates));
    QVERIFY(open.written);
    if (!family.isEmpty()) {
        QFont font = open.chart->font();
        font.setFamily(family);
        QVERIFY2(QFontInfo(font).family() == family, qPrintable(family + u" is not installed"_s));
        open.chart->setFont(font);
        open.form.analyze();
    }
    open.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&open.form));
    const auto drawn = [&open] { return open.chart->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QRect whole = open.chart->rect();
    const QImage unfocused = drawn();
    // The plot within its border, drawn in the palette's mid colour.
    QRect border;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            if (unfocused.pixel(x, y) == open.chart->palette().color(QPalette::Mid).rgb())
                border |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(border.contains(open.chart->plotArea()));
    const QRgb background = open.chart->palette().color(QPalette::Window).rgb();
    const QRgb line = unfocused.pixel(open.chart->pointOf(1));
    // Which pixels of the figures' room round the plot differ between two pictures.
    const auto changedFigures = [&](const QImage &one, const QImage &other) {
        QStringList changed;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const bool onOutline = x == 0 || y == 0 || x == whole.right() || y == whole.bottom();
                if (!border.contains(x, y) && !onOutline && one.pixel(x, y) != other.pixel(x, y))
                    changed << u"%1,%2"_s.arg(x).arg(y);
            }
        }
        return changed.join(u' ');
    };

    // Nothing under the outline, nor in the pixel inside it that keeps it apart from the figures.
    for (int inset = 0; inset < 2; ++inset) {
        const QRect ring = whole.adjusted(inset, inset, -inset, -inset);
        for (int x = ring.left(); x <= ring.right(); ++x) {
            for (const int y : {ring.top(), ring.bottom()})
                QVERIFY2(unfocused.pixel(x, y) == background, qPrintable(u"a figure at %1,%2"_s.arg(x).arg(y)));
        }
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            for (const int x : {ring.left(), ring.right()})
                QVERIFY2(unfocused.pixel(x, y) == background, qPrintable(u"a figure at %1,%2"_s.arg(x).arg(y)));
        }
    }
    open.chart->setFocus(Qt::TabFocusReason);
    QVERIFY(open.chart->hasFocus());
    const QImage focused = drawn();
    QVERIFY(focused != unfocused);
    QCOMPARE(changedFigures(focused, unfocused), QString());

    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(open.chart, key);
        QVERIFY(open.chart->markedSnapshot());
        const QImage marked = drawn();
        QCOMPARE(changedFigures(marked, focused), QString());
        // The ring round the marked point, whole.
        const QRect ring(open.chart->pointOf(*open.chart->markedSnapshot()) - QPoint(2, 2), QSize(5, 5));
        QVERIFY2(border.contains(ring), qPrintable(QString::number(key)));
        for (int x = ring.left(); x <= ring.right(); ++x) {
            for (int y = ring.top(); y <= ring.bottom(); ++y) {
                if (x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom())
                    QVERIFY2(marked.pixel(x, y) == line, qPrintable(u"ring at %1,%2"_s.arg(x).arg(y)));
            }
        }
    }
}

void HistoryChartTest::lineIsWholeAtItsEnds()
{
    AnalysedForm open(flatAtTheTop());
    QVERIFY(open.written);
    const QImage drawn = open.chart->grab().toImage();
    const QRect plot = open.chart->plotArea();
    // The line's colour where it rises, away from the plot's edges.
    const QPoint rising = open.chart->pointOf(1);
    const QRgb line = drawn.pixel(rising);
    QVERIFY(line != drawn.pixel(plot.center().x(), plot.bottom()));
    // Its least, at the first snapshot, and its greatest, flat from the third to the last, are
    // drawn whole, not under the plot's border.
    const QPoint least = open.chart->pointOf(0);
    QCOMPARE(least, QPoint(plot.left(), plot.bottom()));
    QCOMPARE(drawn.pixel(least), line);
    const int top = open.chart->pointOf(2).y();
    QCOMPARE(top, plot.top());
    for (int x = open.chart->pointOf(2).x(); x <= plot.right(); ++x)
        QVERIFY2(drawn.pixel(x, top) == line, qPrintable(QString::number(x)));
}

void HistoryChartTest::coloursComeFromThePalette_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("highlight");
    QTest::newRow("light") << QColor(255, 255, 255) << QColor(0, 0, 0) << QColor(48, 140, 198);
    QTest::newRow("dark") << QColor(35, 38, 41) << QColor(239, 240, 241) << QColor(61, 174, 233);
    QTest::newRow("dark, faint highlight") << QColor(35, 38, 41) << QColor(239, 240, 241) << QColor(60, 60, 90);
    QTest::newRow("light, faint highlight") << QColor(255, 255, 255) << QColor(0, 0, 0) << QColor(200, 220, 240);
}

void HistoryChartTest::coloursComeFromThePalette()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(QColor, highlight);
    AnalysedForm open(datedHistory(kFourDates));
    QVERIFY(open.written);
    QPalette palette = open.chart->palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, highlight);
    open.chart->setPalette(palette);
    choose(control<QComboBox>(&open.form, u"PeriodList1"_s), 1);
    choose(control<QComboBox>(&open.form, u"PeriodList2"_s), 1);
    const QImage drawn = open.chart->grab().toImage();
    const QRect plot = open.chart->plotArea();

    const QRgb line = drawn.pixel(open.chart->pointOf(3));
    const QRgb plotted = drawn.pixel(plot.left() + 2, plot.top() + 2);
    // Between the second and third snapshot, above the line.
    const QRgb shaded = drawn.pixel((open.chart->pointOf(1).x() + open.chart->pointOf(2).x()) / 2, plot.top() + 2);
    QCOMPARE(QColor(plotted), base);
    QVERIFY2(contrastRatio(line, plotted) >= 3, qPrintable(QString::number(contrastRatio(line, plotted))));
    QVERIFY(shaded != plotted);
    QVERIFY(shaded != line);
    qInfo("contrast: line on the plot %.2f, line on the period %.2f, period on the plot %.2f",
          contrastRatio(line, plotted), contrastRatio(line, shaded), contrastRatio(shaded, plotted));
    // The line stands out of the period as of the rest of the plot.
    QVERIFY2(contrastRatio(line, shaded) >= 3, qPrintable(u"line on the period "_s + QString::number(contrastRatio(line, shaded))));
    // The period's edges stand out of the plot and of the period by 3:1 along most of their height,
    // so that the period shows without its hue; the line crosses them.
    const std::pair<int, int> columns = *open.chart->shadedColumns();
    for (const int edge : {columns.first, columns.second}) {
        const int x = plot.left() + edge;
        int standingOut = 0;
        double edgeContrast = 1;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            const double onPlot = contrastRatio(drawn.pixel(x, y), plotted);
            const double onPeriod = contrastRatio(drawn.pixel(x, y), shaded);
            edgeContrast = std::max(edgeContrast, std::min(onPlot, onPeriod));
            if (onPlot >= 3 && onPeriod >= 3)
                ++standingOut;
        }
        qInfo("contrast: the edge at column %d on the plot and on the period, %.2f where drawn", edge,
              edgeContrast);
        QVERIFY2(standingOut * 2 >= plot.height(),
                 qPrintable(u"edge at column %1: %2 of %3 pixels stand out"_s.arg(edge).arg(standingOut).arg(plot.height())));
    }
}

QTEST_MAIN(HistoryChartTest)
#include "tst_history_chart.moc"
