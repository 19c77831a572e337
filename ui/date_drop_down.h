// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QComboBox>
#include <QHash>
#include <QPointer>

class QLabel;

// A drop-down list of snapshot dates. To a screen reader it is a list labelled by its caption
// whose value is the date chosen, so that the date is heard with the list when the focus comes
// to it; each choice made with the focus on the list (↑ and ↓ as well as a click) gives the focus
// to the item chosen, which is heard as it comes.
class DateDropDown : public QComboBox
{
    Q_OBJECT

public:
    explicit DateDropDown(QWidget *parent = nullptr);
    ~DateDropDown() override;

    // The label before the list, which a screen reader says for it; one label may stand for two
    // lists.
    void setCaption(QLabel *caption);
    QLabel *caption() const;

    // The item at `row`, as a screen reader knows it, made when first asked for.
    QAccessible::Id item(int row) const;

private:
    void tellChoice(int row);
    void forgetItems();

    QPointer<QLabel> m_caption;
    mutable QHash<int, QAccessible::Id> m_items;
};
