// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form_design.h"

#include "forms/accessible_interface.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace FormDesign {

namespace {

// The windows are laid out for 8-point MS Sans Serif. Only the faces named here are measured
// against the design's boxes, so no look-alike of the machine's own choosing stands in for them.
QFont sansSerif(const QString &family)
{
    QFont font(family);
    font.setPointSizeF(8.25);
    return font;
}

// Fusion draws the default button with the same outline as a focused one, and a focused button
// only after a key has moved the focus: the button under the focus, which Enter presses, would
// not show. This one marks it with a dotted rectangle inside its edge whenever it has the focus.
class FocusButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
};

// A caption, whole in its label and ending at least a pixel before the control it names (its
// buddy; some of the design's labels reach under the control beside them). Where the label's
// font is wider than the design's, the caption takes a narrower cut of it, and a smaller size
// where even that is too wide.
class Caption : public QLabel
{
public:
    using QLabel::QLabel;

    void fit()
    {
        m_fitting = true;
        // From the font the label inherits, as it changes.
        setFont(QFont());
        QFont narrower = font();
        int room = contentsRect().width();
        const QWidget *named = buddy();
        if (named && named->parentWidget() == parentWidget() && named->x() > x())
            room = std::min(room, named->x() - x() - contentsRect().left());
        --room;
        const auto tooWide = [&] { return QFontMetrics(narrower).horizontalAdvance(text()) > room; };
        for (int stretch = 99; stretch >= kLeastStretch && tooWide(); --stretch)
            narrower.setStretch(stretch);
        while (tooWide() && narrower.pointSizeF() > 1)
            narrower.setPointSizeF(narrower.pointSizeF() - 0.25);
        if (narrower != font())
            setFont(narrower);
        m_fitting = false;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange && !m_fitting)
            fit();
    }

    // Once the caption knows the control it names.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            fit();
        return QLabel::event(event);
    }

private:
    // Narrower than that, a face reads worse than a smaller size of it.
    static constexpr int kLeastStretch = 75;
    bool m_fitting = false;
};

// A label of type T at its design place with its text. Many labels show the user's dates,
// ratings and figures, which are shown as they stand, never taken for HTML.
template<typename T>
T *placePlainText(QWidget *parent, const QString &name, const QString &text, const QRect &designRect)
{
    auto *label = place<T>(parent, name, designRect);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A dash between two controls. Inside a frame, Qt would name it after the frame's caption.
class Dash : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;
};

// A screen reader's view of a dash: a separator without a name.
class DashInterface : public QAccessibleWidget
{
public:
    explicit DashInterface(QWidget *dash) : QAccessibleWidget(dash, QAccessible::Separator) {}

    QString text(QAccessible::Text) const override { return {}; }
};

} // namespace

QFont designFont()
{
    return sansSerif(u"Liberation Sans"_s);
}

QFont valueFont()
{
    return sansSerif(u"Liberation Sans Narrow"_s);
}

QLabel *placeLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect)
{
    return placePlainText<QLabel>(parent, name, caption, designRect);
}

QLabel *placeCaption(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect)
{
    auto *label = placePlainText<Caption>(parent, name, caption, designRect);
    label->fit();
    return label;
}

QPushButton *placeButton(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect)
{
    auto *button = place<FocusButton>(parent, name, designRect);
    button->setText(caption);
    // In a dialog the focus would make a button the default one, in the default's place; the
    // window presses the focused button itself (FixedDialog), and the default keeps its look.
    button->setAutoDefault(false);
    return button;
}

QGroupBox *placeFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect)
{
    auto *frame = place<QGroupBox>(parent, name, designRect);
    frame->setTitle(caption);
    return frame;
}

QWidget *placeDash(QWidget *parent, const QString &name, const QRect &designRect)
{
    useAccessibleInterface<Dash, DashInterface>();
    auto *dash = place<Dash>(parent, name, designRect);
    dash->setFrameShape(QFrame::HLine);
    return dash;
}

void showTitle(QLabel *label, const QString &title)
{
    const QString shown = label->fontMetrics().elidedText(title, Qt::ElideRight, label->width());
    label->setText(shown);
    // A cut title is whole where the pointer and a screen reader find it.
    const QString whole = shown == title ? QString() : title;
    label->setToolTip(whole);
    label->setAccessibleName(whole);
}

void nameField(QLabel *caption, QWidget *field, const QString &name)
{
    caption->setBuddy(field);
    field->setAccessibleName(name);
}

void setUpWindow(QWidget *window, const QString &name, const QString &caption, QSize clientTwips,
                 Qt::WindowFlags kind)
{
    window->setObjectName(name);
    window->setWindowTitle(caption);
    window->setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(pixels(clientTwips.width()), pixels(clientTwips.height()));
    window->setFont(designFont());
}

} // namespace FormDesign

FixedDialog::FixedDialog(QWidget *parent) : QDialog(parent)
{
    // Under X11 Qt asks for a menu on the menu key alone; the desktops' programs open it on
    // Shift+F10 as well, which keyboards without that key need.
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this), &QShortcut::activated, this,
            &FixedDialog::openFocusedMenu);
}

void FixedDialog::openFocusedMenu()
{
    QWidget *focused = focusWidget();
    if (!focused)
        return;
    // At the caret of a text box, as the menu key puts it; in the middle of any other control.
    const QRect caret = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = caret.isValid() ? caret.center() : focused->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at));
    QCoreApplication::sendEvent(focused, &request);
}

void FixedDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    // The buttons leave Enter to the window (placeButton): the one that has the focus takes it,
    // as on the desktops; from any other control it goes on to the default button.
    const bool enter = (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier)
                       || (event->key() == Qt::Key_Enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    if (enter && focused && focused->isEnabled() && focused->isVisible()) {
        focused->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

#include "form_design.moc"
