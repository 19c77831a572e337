// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/text_box.h"

#include "forms/accessible_interface.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace TextItems {

namespace {

// Where the items of that kind begin and end, 0 and the end of the text among them. A word's
// boundaries go both round its letters and round the gap to the next word.
QList<int> boundaries(const QString &text, QAccessible::TextBoundaryType kind)
{
    // The 0 is in the list before the finder runs, so there is a first bound even for an empty
    // text, whose list is just {0}.
    QList<int> found{0};
    if (kind == QAccessible::CharBoundary || kind == QAccessible::WordBoundary
        || kind == QAccessible::SentenceBoundary) {
        // Sentence can stand as the last case because the condition above lets in only three
        // kinds. Every other kind skips the finder and gets the whole text as one item.
        const QTextBoundaryFinder::BoundaryType type = kind == QAccessible::CharBoundary ? QTextBoundaryFinder::Grapheme
                                                       : kind == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                                           : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(type, text);
        while (finder.toNextBoundary() > 0) {
            // The word finder also stops inside a gap. Only stops where a word starts or ends are
            // kept, so "ab, cd" gives 0, 2, 4, 6: the stop at 3, between the comma and the space,
            // is dropped and the gap stays one item.
            if (type != QTextBoundaryFinder::Word
                || (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)))
                found.append(int(finder.position()));
        }
    }
    // The stop at the end may have been dropped above: "ab " leaves 0 and 2, as no word ends at 3,
    // so 3 is added here. For an empty text 0 is already the end, and a second 0 would make an
    // item of nothing.
    if (found.last() != text.size())
        found.append(int(text.size()));
    return found;
}

Item itemAt(const QString &text, const QList<int> &bounds, qsizetype index)
{
    // A step back from the first item gives -1, and the end of the text gives the last bound,
    // which has none after it. Both yield an empty item at that edge, so its start and end are
    // still offsets within the text.
    if (index < 0 || index + 1 >= bounds.size()) {
        const int edge = index < 0 ? 0 : int(text.size());
        return {{}, edge, edge};
    }
    return {text.sliced(bounds[index], bounds[index + 1] - bounds[index]), bounds[index], bounds[index + 1]};
}

// The index of the item that holds `offset`: the count of the items before it, the count of
// them all at the end, where a caret still stands on its line.
qsizetype indexAt(const QList<int> &bounds, int offset, QAccessible::TextBoundaryType kind)
{
    // The first bound past `offset` closes its item, so the one before it opens the item. With 0,
    // 2, 3, 5 for "ab cd", offset 2 gives index 1, the gap, and offset 5 gives 3, one past the
    // last item.
    const qsizetype index = std::upper_bound(bounds.cbegin(), bounds.cend(), offset) - bounds.cbegin() - 1;
    const bool byLine = kind != QAccessible::CharBoundary && kind != QAccessible::WordBoundary
                        && kind != QAccessible::SentenceBoundary;
    // A line of bounds 0 and 5 would give index 1 at offset 5; the cap makes it 0, the whole line.
    // An empty text has one bound, so the cap is -1, which itemAt() answers with an empty item at
    // 0.
    return byLine ? std::min(index, bounds.size() - 2) : index;
}

// The item `step` items from the one that holds `offset`.
Item itemFrom(const QString &text, int offset, QAccessible::TextBoundaryType kind, int step)
{
    const QList<int> bounds = boundaries(text, kind);
    // The offset is clamped before the step is added, so one outside the text counts as its
    // nearest edge, and the step may still lead off the end.
    return itemAt(text, bounds, indexAt(bounds, std::clamp(offset, 0, int(text.size())), kind) + step);
}

} // namespace

Item at(const QString &text, int offset, QAccessible::TextBoundaryType kind)
{
    return itemFrom(text, offset, kind, 0);
}

// In "ab cd" the item before "cd" is the gap from 2 to 3, not "ab". A whole line has nothing
// before it: the answer is empty, at 0.
Item before(const QString &text, int offset, QAccessible::TextBoundaryType kind)
{
    return itemFrom(text, offset, kind, -1);
}

Item after(const QString &text, int offset, QAccessible::TextBoundaryType kind)
{
    return itemFrom(text, offset, kind, 1);
}

QString told(const Item &item, int *start, int *end)
{
    *start = item.start;
    *end = item.end;
    return item.text;
}

} // namespace TextItems

namespace {

// A text box to a screen reader, as Qt's own tells it, but with its text told by TextItems.
class TextBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface
{
public:
    explicit TextBoxInterface(TextBox *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Each interface is a separate base at its own address within the object, so the cast to
        // that base must come before the pointer turns into void *.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = box()->isReadOnly();
        state.editable = !box()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? box()->text() : QAccessibleWidget::text(kind);
    }
    void setText(QAccessible::Text kind, const QString &text) override
    {
        // A read-only box keeps its text: the request then goes to the base class, as do those for
        // the other kinds of text.
        if (kind == QAccessible::Value && !box()->isReadOnly())
            box()->setText(text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    // The text, read.
    QString text(int start, int end) const override { return box()->text().mid(start, end - start); }
    int characterCount() const override { return int(box()->text().size()); }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        // A line edit has one selection at most, so another index, or no selection, leaves both at
        // 0.
        if (index == 0 && box()->hasSelectedText()) {
            *start = box()->selectionStart();
            *end = *start + box()->selectionLength();
        }
    }
    // There is no second selection to add, so the new one replaces the old.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { box()->deselect(); }
    void setSelection(int, int start, int end) override { box()->setSelection(start, end - start); }
    QString attributes(int, int *start, int *end) const override
    {
        // The whole text is one run, without attributes: a screen reader reads it in one piece.
        *start = 0;
        *end = characterCount();
        return {};
    }
    QRect characterRect(int offset) const override
    {
        // Measured from the caret, which the box places.
        const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QString text = box()->text();
        const int caretAt = box()->cursorPosition();
        const QFontMetrics metrics(box()->font());
        // Measures the text between the caret and `offset`, whichever comes first. With the caret
        // at 5, offset 2 measures characters 2 to 4 and goes left by their width; offset 7
        // measures 5 and 6 and goes right.
        const int from = std::min(offset, caretAt);
        const int distance = metrics.horizontalAdvance(text.mid(from, std::abs(offset - caretAt)));
        const int left = caret.left() + (offset < caretAt ? -distance : distance);
        // At the end of the text there is no character, and the rectangle has no width.
        const int width = metrics.horizontalAdvance(text.mid(offset, 1));
        return QRect(box()->mapToGlobal(QPoint(left, caret.top())), QSize(width, caret.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        // The second move decides where the caret stays, so `start` is the end sure to be in view.
        // The caret is not put back afterwards, and moving it drops a selection.
        box()->setCursorPosition(end);
        box()->setCursorPosition(start);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override
    {
        return TextItems::told(TextItems::at(box()->text(), offset, kind), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override
    {
        return TextItems::told(TextItems::before(box()->text(), offset, kind), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override
    {
        return TextItems::told(TextItems::after(box()->text(), offset, kind), start, end);
    }

    // The text, edited.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        // Deleting and inserting come through here too, so this one check covers all three. `end`
        // is exclusive: 1 to 3 of "abcd" replaced by "x" gives "axd". Setting the whole text puts
        // the caret at the end and clears the undo history.
        if (!box()->isReadOnly())
            box()->setText(box()->text().replace(start, end - start, text));
    }

private:
    // The cast holds because the constructor takes nothing but a TextBox.
    TextBox *box() const { return static_cast<TextBox *>(widget()); }
};

} // namespace

TextBox::TextBox(QWidget *parent) : QLineEdit(parent)
{
    useAccessibleInterface<TextBox, TextBoxInterface>();
}
