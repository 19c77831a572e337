// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <source_location>
#include <stdexcept>

class QComboBox;
class QPushButton;
class QWidget;

// Drives the program's windows as a user does: finds a control by its name, clicks a button,
// chooses in a list and answers message boxes. A step that does not come off is reported through
// the failure handler, with the line of the caller that asked for it.
namespace WindowDriver {

// What the default failure handler throws.
class StepFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reports a step that did not come off: what went wrong, and the caller's line that asked for it.
using FailureHandler = std::function<void(const QString &what, const std::source_location &where)>;

// Every later failure goes to `handler`. Until one is set, a failure throws StepFailed, which
// is what the benchmark and the tools want: a run that went wrong must stop.
void setFailureHandler(FailureHandler handler);

// Hands `what` to the failure handler.
void fail(const QString &what, const std::source_location &where);

// The child of `window` of that name and type; nullptr, once reported, when there is none.
template<typename T = QWidget>
T *control(const QObject *window, const QString &name, std::source_location where = std::source_location::current())
{
    T *found = window ? window->findChild<T *>(name) : nullptr;
    if (!found)
        fail(QStringLiteral("%1 has no control %2").arg(window ? window->objectName() : QString(), name), where);
    return found;
}

// The visible top-level widget of that name, if any.
QWidget *shownTopLevel(const QString &name);

// The open top-level window of that name, or nullptr: a window that is not open is no failure,
// for the tests check that windows close.
template<typename T = QWidget>
T *openWindow(const QString &name)
{
    return qobject_cast<T *>(shownTopLevel(name));
}

// The button of that name, when it can be pressed; nullptr, once reported, when it is missing or
// disabled.
QPushButton *enabledButton(const QObject *window, const QString &buttonName,
                           std::source_location where = std::source_location::current());

// Clicks the button with the mouse; false, once reported, when it is missing or disabled.
bool click(const QObject *window, const QString &buttonName,
           std::source_location where = std::source_location::current());

// Opens the list's popup and clicks the item at `row`; false, once reported, when the list has
// no such item or the choice did not take.
bool choose(QComboBox *list, int row, std::source_location where = std::source_location::current());

// Waits until the window is on the screen; false, once reported, when it did not appear.
bool waitExposed(QWidget *window, std::source_location where = std::source_location::current());

// The caption of the label of that name.
QString labelText(const QObject *window, const QString &name,
                  std::source_location where = std::source_location::current());

// The texts of the list's items, in order.
QStringList items(const QComboBox *list);

// A message box that the program showed, as the user saw it.
struct ShownMessage
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Answers every message box shown while it lives: records it and presses OK.
class MessageAnswerer : public QObject
{
public:
    MessageAnswerer();

    QList<ShownMessage> shown;
    // The caption of a button to press, once, in place of OK.
    QString pressNext;

    // The texts of the boxes shown, in order.
    QStringList texts() const;

private:
    void answer();

    QTimer m_timer;
};

} // namespace WindowDriver
