// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/window_driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace WindowDriver {

namespace {

FailureHandler &handler()
{
    // Made on the first call, so it is ready however early a handler is set; it stays empty until
    // then.
    static FailureHandler current;
    return current;
}

} // namespace

void setFailureHandler(FailureHandler handler)
{
    WindowDriver::handler() = std::move(handler);
}

void fail(const QString &what, const std::source_location &where)
{
    if (!handler())
        throw StepFailed(what.toStdString());
    // A handler may return instead of throwing, so each caller must still leave its step with
    // nullptr or false after a failure.
    handler()(what, where);
}

QWidget *shownTopLevel(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // topLevelWidgets() lists hidden windows too, so a closed one that still exists must not
        // match.
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

QPushButton *enabledButton(const QObject *window, const QString &buttonName, std::source_location where)
{
    auto *button = control<QPushButton>(window, buttonName, where);
    // control() has already reported a missing button; only a disabled one is reported here, so a
    // step fails once.
    if (button && !button->isEnabled()) {
        fail(u"the button %1 is disabled"_s.arg(buttonName), where);
        return nullptr;
    }
    return button;
}

bool click(const QObject *window, const QString &buttonName, std::source_location where)
{
    QPushButton *button = enabledButton(window, buttonName, where);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool choose(QComboBox *list, int row, std::source_location where)
{
    // With three items, rows 0 to 2 pass, while -1 and 3 are reported. A null list is reported
    // with an empty name.
    if (!list || row < 0 || row >= list->count()) {
        fail(u"the list %1 has no item %2"_s.arg(list ? list->objectName() : QString()).arg(row), where);
        return false;
    }
    list->showPopup();
    // The popup is a window of its own, which must be on the screen before it can take the click.
    QAbstractItemView *view = list->view();
    if (!waitExposed(view->window(), where))
        return false;
    const QModelIndex item = view->model()->index(row, 0, list->rootModelIndex());
    // Scrolling comes first: visualRect() gives the item's place in the viewport as it is scrolled
    // now, and a row further down would lie outside it.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    // A popup can close without the choice being taken, so the current row is checked as well.
    if (!QTest::qWaitFor([view] { return !view->isVisible(); }) || list->currentIndex() != row) {
        fail(u"choosing item %1 of %2 left item %3 chosen"_s.arg(row).arg(list->objectName()).arg(list->currentIndex()),
             where);
        return false;
    }
    return true;
}

bool waitExposed(QWidget *window, std::source_location where)
{
    if (QTest::qWaitForWindowExposed(window))
        return true;
    fail(u"the window %1 did not appear"_s.arg(window->objectName()), where);
    return false;
}

QString labelText(const QObject *window, const QString &name, std::source_location where)
{
    const auto *label = control<QLabel>(window, name, where);
    // Where the handler returns, a missing label reads the same as an empty one.
    return label ? label->text() : QString();
}

QStringList items(const QComboBox *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->itemText(row);
    return texts;
}

MessageAnswerer::MessageAnswerer()
{
    m_timer.setInterval(5);
    // A modal box blocks the code that opened it but runs an event loop, in which this timer still
    // fires and can answer.
    connect(&m_timer, &QTimer::timeout, this, &MessageAnswerer::answer);
    m_timer.start();
}

QStringList MessageAnswerer::texts() const
{
    QStringList list;
    for (const ShownMessage &message : shown)
        list << message.text;
    return list;
}

void MessageAnswerer::answer()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Recorded before the click, which closes the box and may end its life.
    shown.append({box->windowTitle(), box->text(), box->icon()});
    QAbstractButton *press = box->button(QMessageBox::Ok);
    for (QAbstractButton *button : box->buttons()) {
        if (!pressNext.isEmpty() && button->text() == pressNext)
            press = button;
    }
    // Cleared even when no button had that caption and OK was pressed, so it never carries over to
    // a later box.
    pressNext.clear();
    QTest::mouseClick(press ? press : box->buttons().value(0), Qt::LeftButton);
}

} // namespace WindowDriver
