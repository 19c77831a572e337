// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QLineEdit>
#include <QString>

// The windows' one-line text box. To a screen reader it tells its text by characters, words and
// sentences as the box holds them, at every offset, the end included: moving by words with a
// screen reader running (Ctrl+← and Ctrl+→) asks for the word at the caret, which Qt's own text
// box never answers at the end of its text, going round for ever.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);
};

namespace TextItems {

// The part of `text` at `offset` that a screen reader asks for: a character, a word or the gap
// between two words, a sentence, or the whole line. At the end of the text there is nothing but
// the line.
struct Item
{
    QString text;
    int start = 0;
    int end = 0;
};

Item at(const QString &text, int offset, QAccessible::TextBoundaryType kind);
// The item just before the one at `offset`, and just after it.
Item before(const QString &text, int offset, QAccessible::TextBoundaryType kind);
Item after(const QString &text, int offset, QAccessible::TextBoundaryType kind);

// The item's text, its start and end put where a text interface hands them back.
QString told(const Item &item, int *start, int *end);

} // namespace TextItems
