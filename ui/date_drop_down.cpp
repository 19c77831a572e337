// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/date_drop_down.h"

#include "forms/accessible_interface.h"
#include "forms/text_box.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLabel>

#include <algorithm>

namespace {

// An item of the list, to a screen reader: its date, in its place.
class ListItemInterface : public AccessibleListItem
{
public:
    ListItemInterface(DateDropDown *list, int row) : m_list(list), m_row(row) {}

    // The guarded pointer turns null once the list is destroyed, and a row may outlive a
    // shortening of the list: with 3 entries left, an item made for row 3 is no longer valid. The
    // other queries test this before they touch the list.
    bool isValid() const override { return !m_list.isNull() && m_row < m_list->count(); }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? m_list->itemText(m_row) : QString();
    }
    QRect rect() const override
    {
        // The item answers with the rectangle of the whole list, whatever its row, since the
        // closed list shows the chosen date alone.
        return isValid() ? QRect(m_list->mapToGlobal(QPoint()), m_list->size()) : QRect();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        const bool chosen = isValid() && m_list->currentIndex() == m_row;
        state.selected = chosen;
        state.focused = chosen && m_list->hasFocus();
        // Rows other than the chosen one count as invisible even while the list itself is on the
        // screen.
        state.invisible = !chosen || !m_list->isVisible();
        return state;
    }

private:
    QPointer<DateDropDown> m_list;
    int m_row;
};

// The list, to a screen reader: labelled by its caption, its value and its text the date chosen,
// whose item is its one child.
class DateDropDownInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DateDropDownInterface(DateDropDown *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: with two bases the text part lies at
        // another address than the object, and the caller turns the bare pointer straight back
        // into a text interface.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? list()->currentText() : QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = list()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        QAccessibleInterface *caption = list()->caption() ? QAccessible::queryAccessibleInterface(list()->caption())
                                                          : nullptr;
        // The base class already reports a label whose buddy is this list. A label has only one
        // buddy, so a caption shared by two lists has to be added for the other; this check keeps
        // it from being reported twice.
        const bool known = std::any_of(found.cbegin(), found.cend(), [caption](const auto &relation) {
            return relation.first == caption && relation.second == QAccessible::Label;
        });
        // The match is a set of flags, so the caption is added only when labels are among the
        // relations asked for.
        if (caption && !known && (match & QAccessible::Label))
            found.append({caption, QAccessible::Label});
        return found;
    }

    int childCount() const override { return list()->currentIndex() >= 0 ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        // Child 0 is the chosen row, not row 0: with row 4 chosen, child(0) gives the item of row
        // 4. With nothing chosen there is no child.
        return index == 0 && childCount() ? QAccessible::accessibleInterface(list()->item(list()->currentIndex()))
                                           : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *item) const override
    {
        // Comparing pointers works because item() keeps one interface per row. The null test
        // matters when nothing is chosen, as child(0) is then null too and would match a null
        // item.
        return item && item == child(0) ? 0 : -1;
    }
    QAccessibleInterface *focusChild() const override { return list()->hasFocus() ? child(0) : nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            list()->showPopup();
    }

    // The date chosen, as text.
    QString text(int start, int end) const override { return list()->currentText().mid(start, end - start); }
    int characterCount() const override { return int(list()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    // Both ends are written even though nothing is ever selected, so the caller doesn't read unset
    // values.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        // The whole text is one run, without attributes: a screen reader reads it in one piece.
        *start = 0;
        *end = characterCount();
        return {};
    }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override
    {
        return TextItems::told(TextItems::at(list()->currentText(), offset, kind), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override
    {
        return TextItems::told(TextItems::before(list()->currentText(), offset, kind), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override
    {
        return TextItems::told(TextItems::after(list()->currentText(), offset, kind), start, end);
    }

private:
    // The constructor accepts only a DateDropDown, so the widget kept by the base class has that
    // type.
    DateDropDown *list() const { return static_cast<DateDropDown *>(widget()); }
};

} // namespace

DateDropDown::DateDropDown(QWidget *parent) : QComboBox(parent)
{
    useAccessibleInterface<DateDropDown, DateDropDownInterface>();
    // The signal also comes when the program changes the choice, which is why tellChoice looks at
    // the focus itself.
    connect(this, &QComboBox::currentIndexChanged, this, &DateDropDown::tellChoice);
}

DateDropDown::~DateDropDown()
{
    // Registered interfaces belong to Qt's accessibility cache, not to this widget, and would
    // otherwise stay there after the list is gone.
    forgetItems();
}

void DateDropDown::setCaption(QLabel *caption)
{
    m_caption = caption;
}

QLabel *DateDropDown::caption() const
{
    return m_caption;
}

QAccessible::Id DateDropDown::item(int row) const
{
    // The lookup inserts 0 for a row not yet asked for, and 0 is never the id of a registered
    // interface. Being a reference, id stores the new value in the hash, so nothing may insert
    // into m_items between these lines.
    QAccessible::Id &id = m_items[row];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new ListItemInterface(const_cast<DateDropDown *>(this), row));
    return id;
}

void DateDropDown::tellChoice(int row)
{
    // New items are new dates: the items of the old ones go.
    if (row < 0) {
        forgetItems();
        return;
    }
    // Without the focus here, telling of a focused item would draw a screen reader away from where
    // the user is.
    if (!hasFocus())
        return;
    QAccessibleEvent focused(QAccessible::accessibleInterface(item(row)), QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}

void DateDropDown::forgetItems()
{
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    // The ids are dropped only after their interfaces are deleted; the next item() call for a row
    // registers a new one.
    m_items.clear();
}
