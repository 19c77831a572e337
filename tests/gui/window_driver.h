// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "driver/window_driver.h"

// What the window tests look at through the driver.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// The window tests' side of the driver: a step that does not come off fails the running test at
// the test's own line, and each test ends with no window left over.
namespace WindowDriver {

// Makes every driver step that does not come off a failure of the running test, at the line of
// the test that took the step. For initTestCase().
inline void failTheTestOnAFailedStep()
{
    setFailureHandler([](const QString &what, const std::source_location &where) {
        QTest::qFail(qPrintable(what), where.file_name(), int(where.line()));
    });
}

// The top-level widgets that are still there, each as its class and object name. A test's
// cleanup() waits for none to be left: a window that deletes itself on close goes at the next
// round of the event loop, one that is never closed stays and fails the test.
inline QString leftOverWindows()
{
    QStringList windows;
    for (const QWidget *window : QApplication::topLevelWidgets())
        windows << QString::fromLatin1(window->metaObject()->className()) + u' ' + window->objectName();
    return windows.join(u", ");
}

// What a screen reader says the control is.
inline QString accessibleName(QWidget *control)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

// The label whose buddy the control is, if any.
inline QLabel *captionOf(const QWidget *control)
{
    for (QLabel *label : control->window()->findChildren<QLabel *>()) {
        if (label->buddy() == control)
            return label;
    }
    return nullptr;
}

} // namespace WindowDriver
