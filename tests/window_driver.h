// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Drives the program's windows as a user does, for the window tests.
namespace WindowDriver {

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
    MessageAnswerer()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &MessageAnswerer::answer);
        m_timer.start();
    }

    QList<ShownMessage> shown;

    QStringList texts() const
    {
        QStringList list;
        for (const ShownMessage &message : shown)
            list << message.text;
        return list;
    }

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown.append({box->windowTitle(), box->text(), box->icon()});
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(ok ? ok : box->buttons().value(0), Qt::LeftButton);
    }

    QTimer m_timer;
};

template<typename T = QWidget>
T *control(const QObject *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

// The open top-level window of that name, if any.
template<typename T = QWidget>
T *openWindow(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible())
            return qobject_cast<T *>(window);
    }
    return nullptr;
}

inline QString labelText(const QObject *window, const QString &name)
{
    return control<QLabel>(window, name)->text();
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

inline void click(const QObject *window, const QString &buttonName)
{
    QTest::mouseClick(control<QPushButton>(window, buttonName), Qt::LeftButton);
}

// Opens the list's popup and clicks the item at `row`.
inline void choose(QComboBox *list, int row)
{
    list->showPopup();
    QAbstractItemView *view = list->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QModelIndex item = view->model()->index(row, 0, list->rootModelIndex());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list->currentIndex(), row);
}

inline QStringList items(const QComboBox *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->itemText(row);
    return texts;
}

} // namespace WindowDriver
