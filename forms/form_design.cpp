// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form_design.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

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

QAccessibleInterface *dashInterface(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(Dash::staticMetaObject.className()) && object->isWidgetType())
        return new DashInterface(static_cast<QWidget *>(object));
    return nullptr;
}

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
    auto *label = place<QLabel>(parent, name, designRect);
    // Many labels show the user's dates, ratings and figures, which are shown as they stand,
    // never taken for HTML.
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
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
    static const bool interfaceKnown = (QAccessible::installFactory(dashInterface), true);
    Q_UNUSED(interfaceKnown);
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

QPoint placeOnScreen(const QRect &frame, const QRect &available)
{
    const auto onto = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return {onto(frame.x(), frame.width(), available.x(), available.width()),
            onto(frame.y(), frame.height(), available.y(), available.height())};
}

namespace {

// Moves the window onto the available area of the screen at `place`, its frame included as far
// as Qt knows it.
void moveOntoScreen(QWidget *window, QPoint place)
{
    QScreen *screen = QGuiApplication::screenAt(place);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(place);
        return;
    }
    window->move(placeOnScreen(QRect(place, window->frameGeometry().size()), screen->availableGeometry()));
}

// Qt learns a window's frame only once the window manager has framed the shown window. Then the
// window is moved once more, frame included, and the user's own moves are left alone.
class FrameWatch : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if ((event->type() == QEvent::Move || event->type() == QEvent::Show)
            && window->frameGeometry() != window->geometry()) {
            moveOntoScreen(window, window->frameGeometry().topLeft());
            deleteLater();
            window->removeEventFilter(this);
        }
        return false;
    }
};

void placeWindow(QWidget *window, QPoint place)
{
    moveOntoScreen(window, place);
    window->installEventFilter(new FrameWatch(window));
}

} // namespace

void moveToDesignPlace(QWidget *window, QPoint designTwips)
{
    placeWindow(window, QPoint(pixels(designTwips.x()), pixels(designTwips.y())));
}

void moveToScreenMiddle(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize spare = area.size() - window->size();
    placeWindow(window, area.topLeft() + QPoint(spare.width() / 2, spare.height() / 2));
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
