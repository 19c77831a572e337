// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_fixtures.h"
#include "test_folder.h"
#include "ui/history_form.h"
#include "ui/period_stats.h"
#include "window_driver.h"

#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

// Runs on a 1280 x 1024 screen of the offscreen platform (its configfile), once as it is and
// once with QT_SCALE_FACTOR=2, where the screen holds 640 x 512 of the windows' pixels.
class WindowPlacesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void placeOnScreen_data();
    void placeOnScreen();
    void windowsOpenOnTheScreen_data();
    void windowsOpenOnTheScreen();
};

void WindowPlacesTest::initTestCase()
{
    failTheTestOnAFailedStep();
}

void WindowPlacesTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

void WindowPlacesTest::placeOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");
    const QRect screen(0, 0, 640, 512);
    QTest::newRow("fits") << QRect(288, 247, 300, 200) << screen << QPoint(288, 247);
    QTest::newRow("past the right and bottom") << QRect(288, 247, 463, 325) << screen << QPoint(177, 187);
    QTest::newRow("past the left and top") << QRect(-20, -5, 100, 100) << screen << QPoint(0, 0);
    QTest::newRow("taller than the screen") << QRect(353, 98, 344, 615) << screen << QPoint(296, 0);
    QTest::newRow("wider than the screen") << QRect(10, 10, 700, 100) << screen << QPoint(0, 10);
    QTest::newRow("beside a panel") << QRect(0, 0, 463, 325) << QRect(48, 24, 592, 488) << QPoint(48, 24);
}

void WindowPlacesTest::placeOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, place);
    QCOMPARE(FormDesign::placeOnScreen(frame, available), place);
}

void WindowPlacesTest::windowsOpenOnTheScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("design");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("moved");
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const bool scaled = screen->geometry().size() == QSize(640, 512);
    QVERIFY2(scaled || screen->geometry().size() == QSize(1280, 1024), "not the test's screen: see tests/CMakeLists.txt");
    // Scaled, the main window reaches past the right and bottom edges at its design place, and
    // the statistics window past the right edge and, taller than the screen, the bottom.
    QTest::newRow("main window") << u"HistoryForm"_s << QPoint(288, 247) << QSize(463, 325) << scaled;
    QTest::newRow("statistics window") << u"PeriodStats"_s << QPoint(353, 98) << QSize(344, 615) << scaled;
    // The entry window's place is the middle of the screen; scaled, it is taller than the screen
    // and goes against its top edge.
    QTest::newRow("entry window") << u"AddForm"_s << (scaled ? QPoint(147, -3) : QPoint(467, 252)) << QSize(345, 519)
                                  << scaled;
}

void WindowPlacesTest::windowsOpenOnTheScreen()
{
    QFETCH(QString, window);
    QFETCH(QPoint, design);
    QFETCH(QSize, size);
    QFETCH(bool, moved);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    MessageAnswerer messages;
    HistoryForm form(QLocale(QLocale::Russian, QLocale::Russia), Fixtures::lateEvening);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    click(&form, u"AnalyzeStart"_s);
    choose(control<QComboBox>(&form, u"PeriodList1"_s), 0);
    choose(control<QComboBox>(&form, u"PeriodList2"_s), 0);
    click(&form, u"PeriodStatsShow"_s);
    click(&form, u"AddFormShow"_s);
    QWidget *shown = openWindow(window);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QRect available = shown->screen()->availableGeometry();
    const QRect frame = shown->frameGeometry();
    QCOMPARE(shown->size(), size);
    QCOMPARE(shown->geometry().topLeft() != design, moved);
    if (moved) {
        // Moved the least way: against the edges it reached past, its frame included.
        const QRect atDesign = frame.translated(design - shown->geometry().topLeft());
        QCOMPARE(frame.topLeft(), FormDesign::placeOnScreen(atDesign, available));
    }
    QVERIFY2(frame.left() >= available.left() && frame.right() <= available.right() && frame.top() >= available.top(),
             qPrintable(u"frame %1,%2 %3x%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    if (frame.height() <= available.height())
        QVERIFY(frame.bottom() <= available.bottom());
}

QTEST_MAIN(WindowPlacesTest)
#include "tst_window_places.moc"
