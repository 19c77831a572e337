// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLatin1StringView>

// Has screen readers see every widget of class `Widget` through an `Interface`, made for it from
// its pointer. Called by each such widget as it is made; the first call registers the interface.
template <typename Widget, typename Interface>
void useAccessibleInterface()
{
    static const bool registered = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className == QLatin1StringView(Widget::staticMetaObject.className()) && object->isWidgetType())
                return new Interface(static_cast<Widget *>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(registered);
}

// A row that a widget draws itself (a date of a list, a snapshot of the chart), to a screen reader:
// a list item with no object and no children of its own, whose text the reader cannot set. Each
// kind of row says its parent, name, place and state.
class AccessibleListItem : public QAccessibleInterface
{
public:
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }
};
