// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_user.h"

#include "driver/window_driver.h"
#include "paint_watch.h"
#include "ui/history_form.h"
#include "ui/period_stats.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;
using WindowDriver::control;

namespace WindowUser {

namespace {

// Home and End choose the first and the last item of a list.
void pressKey(QWidget *widget, Qt::Key key)
{
    // Both events live on the stack: sendEvent() has them handled before it returns and takes no
    // ownership, so the whole keystroke is over when this function ends.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

void click(const QWidget *window, const QString &buttonName)
{
    // Pressed without mouse events, which would repaint the button within the measured time.
    WindowDriver::enabledButton(window, buttonName)->click();
}

void show(HistoryForm &form)
{
    // The watch stands before show(), so that the first paint cannot come ahead of it.
    PaintWatch painted(&form);
    form.show();
    require(painted.waitForPaint(), "the window was not painted");
}

void analyse(HistoryForm &form)
{
    // click() runs directly connected slots before it returns, so the watch has to be in place
    // first.
    PaintWatch painted(&form);
    click(&form, u"AnalyzeStart"_s);
    require(painted.waitForPaint(), "the analysed window was not painted");
}

void openFirstPopup(HistoryForm &form)
{
    auto *start = control<QComboBox>(&form, u"PeriodList1"_s);
    // The popup is a top-level window of its own, the one its list view lies in, so the form's
    // paints say nothing about it.
    PaintWatch painted(start->view()->window());
    start->showPopup();
    require(painted.waitForPaint(), "the popup was not painted");
    start->hidePopup();
}

void fillPendingEntry(HistoryForm &form)
{
    HistoryStore &store = form.store();
    bool filled = store.AddDataToArray(u"histtime"_s, 0, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))).ok();
    for (qint16 book = 0; book < kBookCount; ++book) {
        // Taken from the last snapshot: with a quantity of 3, snapshot 2 is read. The history must
        // hold at least one, or the index would be -1.
        const QString total = store.GetDataFromArray(u"PagesTotal"_s, form.quantity() - 1, book).value();
        // Once one call is refused, `filled` stays false and && skips the later writes; the check
        // after the loop then throws.
        filled = filled && store.AddDataToArray(u"PagesRead"_s, book, total).ok()
                 && store.AddDataToArray(u"PagesTotal"_s, book, total).ok()
                 && store.AddDataToArray(u"Rating"_s, book, u"10"_s).ok();
    }
    require(filled, "the pending entry was refused");
}

void chooseLastDeletable(HistoryForm &form)
{
    pressKey(control<QComboBox>(&form, u"DateList"_s), Qt::Key_End);
}

PeriodStats &showWholePeriod(HistoryForm &form)
{
    pressKey(control<QComboBox>(&form, u"PeriodList1"_s), Qt::Key_Home);
    pressKey(control<QComboBox>(&form, u"PeriodList2"_s), Qt::Key_End);
    click(&form, u"PeriodStatsShow"_s);
    auto *stats = WindowDriver::openWindow<PeriodStats>(u"PeriodStats"_s);
    // Throws on null before the dereference below.
    require(stats != nullptr, "the period statistics window did not open");
    return *stats;
}

} // namespace WindowUser
