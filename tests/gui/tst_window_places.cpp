// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_fixtures.h"
#include "test_folder.h"
#include "ui/history_form.h"
#include "ui/period_stats.h"
#include "window_driver.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

// Runs on screens of the offscreen platform (its configfile): 1280 x 1024 as it is and with
// QT_SCALE_FACTOR=2, where the screen holds 640 x 512 of the windows' pixels, and 1280 x 800 at
// 1.5 and 2, where it holds 853 x 533 and 640 x 400.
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
    void everyControlCanBeReached_data();
    void everyControlCanBeReached();

private:
    void addWindowRows();
};

namespace {

// The three windows open, the main window analysed with a period chosen.
struct OpenWindows {
    TestFolder folder;
    MessageAnswerer messages;
    HistoryForm form{QLocale(QLocale::Russian, QLocale::Russia), Fixtures::lateEvening};

    bool open()
    {
        if (!TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()))
            return false;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return false;
        click(&form, u"AnalyzeStart"_s);
        choose(control<QComboBox>(&form, u"PeriodList1"_s), 0);
        choose(control<QComboBox>(&form, u"PeriodList2"_s), 0);
        click(&form, u"PeriodStatsShow"_s);
        click(&form, u"AddFormShow"_s);
        return true;
    }
};

QString describe(const QRect &rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where `control` shows inside its window, as far as the scroll areas round it let it be seen.
QRect seenPart(const QWidget *control)
{
    QRect seen(control->mapTo(control->window(), QPoint()), control->size());
    for (const QWidget *up = control->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (qobject_cast<const QScrollArea *>(up) || up->objectName() == u"qt_scrollarea_viewport")
            seen &= QRect(up->mapTo(up->window(), QPoint()), up->size());
    }
    return seen & control->window()->rect();
}

} // namespace

void WindowPlacesTest::initTestCase()
{
    failTheTestOnAFailedStep();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QVERIFY2(QList<QSize>({{1280, 1024}, {640, 512}, {853, 533}, {640, 400}}).contains(screen),
             "not the test's screen: see tests/CMakeLists.txt");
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

void WindowPlacesTest::addWindowRows()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("design");
    QTest::addColumn<QSize>("size");
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("main window") << u"HistoryForm"_s << QPoint(288, 247) << QSize(463, 325);
    QTest::newRow("statistics window") << u"PeriodStats"_s << QPoint(353, 98) << QSize(344, 615);
    // The entry window's place is the middle of the screen.
    const QSize entry(345, 519);
    const QSize spare = available.size() - entry;
    QTest::newRow("entry window") << u"AddForm"_s << available.topLeft() + QPoint(spare.width() / 2, spare.height() / 2)
                                  << entry;
}

void WindowPlacesTest::windowsOpenOnTheScreen_data()
{
    addWindowRows();
}

// Each window lies wholly on the screen's available area, frame included. Where it fits, it is
// as the design makes it, at its place or moved the least way onto the area; where it does not,
// it takes the area's height or width and shows its controls in a scroll area.
void WindowPlacesTest::windowsOpenOnTheScreen()
{
    QFETCH(QString, window);
    QFETCH(QPoint, design);
    QFETCH(QSize, size);
    OpenWindows windows;
    QVERIFY(windows.open());
    QWidget *shown = openWindow(window);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QRect available = shown->screen()->availableGeometry();
    const QRect frame = shown->frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(u"frame "_s + describe(frame) + u" on "_s + describe(available)));

    const QSize border = frame.size() - shown->size();
    const bool fits = available.width() >= size.width() + border.width()
                      && available.height() >= size.height() + border.height();
    auto *scroll = shown->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(scroll != nullptr, !fits);
    if (fits) {
        QCOMPARE(shown->size(), size);
        const QRect atDesign = frame.translated(design - shown->geometry().topLeft());
        const bool moved = !available.contains(atDesign);
        QCOMPARE(shown->geometry().topLeft() != design, moved);
        if (moved) // Against the edges it reached past.
            QCOMPARE(frame.topLeft(), FormDesign::placeOnScreen(atDesign, available));
        return;
    }
    QCOMPARE(scroll->widget()->size(), size);
    QCOMPARE(scroll->geometry(), shown->rect());
    // As tall or as wide as the area where the design is taller or wider.
    if (size.height() + border.height() > available.height())
        QCOMPARE(frame.height(), available.height());
    if (size.width() + border.width() > available.width())
        QCOMPARE(frame.width(), available.width());
}

void WindowPlacesTest::everyControlCanBeReached_data()
{
    addWindowRows();
}

// Every control of every window can be scrolled into sight, and Tab brings each control that takes
// the focus into sight as it reaches it.
void WindowPlacesTest::everyControlCanBeReached()
{
    QFETCH(QString, window);
    OpenWindows windows;
    QVERIFY(windows.open());
    QWidget *shown = openWindow(window);
    QVERIFY(shown);
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    auto *scroll = shown->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);

    // Every control but the scroll area's own parts, which lies round the window's controls where
    // the window scrolls.
    QList<QWidget *> controls;
    for (QWidget *control : shown->findChildren<QWidget *>()) {
        const bool partOfScroll = scroll && scroll->isAncestorOf(control) && !scroll->widget()->isAncestorOf(control);
        if (!control->isWindow() && control->isVisibleTo(shown) && !partOfScroll
            && !(scroll && control == scroll->widget()))
            controls << control;
    }
    const auto wholeInSight = [shown](const QWidget *control) {
        return seenPart(control) == QRect(control->mapTo(shown, QPoint()), control->size());
    };

    // From the control that has the focus as the window opens, Tab goes from each control to the
    // next, from the last to the first, and shows each.
    QList<QWidget *> reached;
    for (QWidget *focused = QApplication::focusWidget(); focused && !reached.contains(focused);
         focused = QApplication::focusWidget()) {
        reached << focused;
        QVERIFY2(wholeInSight(focused), qPrintable(focused->objectName() + u" of "_s + window + u" focused, seen at "_s
                                                   + describe(seenPart(focused))));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QVERIFY(!reached.isEmpty());
    for (QWidget *control : std::as_const(controls)) {
        if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) && !control->focusProxy())
            QVERIFY2(reached.contains(control), qPrintable(control->objectName() + u" of "_s + window + u" never reached"_s));
    }

    // And scrolled to, each control shows whole.
    for (QWidget *control : std::as_const(controls)) {
        if (scroll)
            scroll->ensureWidgetVisible(control, 0, 0);
        QVERIFY2(wholeInSight(control),
                 qPrintable(control->objectName() + u" of "_s + window + u" seen at "_s + describe(seenPart(control))));
    }
}

QTEST_MAIN(WindowPlacesTest)
#include "tst_window_places.moc"
