// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form_design.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <functional>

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

// The controls of a window larger than its screen, in a scroll area as large as the window may
// be. The area takes no focus of its own and scrolls to each control that takes it, by Tab or
// otherwise.
class ControlsScroll : public QScrollArea
{
public:
    explicit ControlsScroll(QWidget *window) : QScrollArea(window)
    {
        setObjectName(u"Controls"_s);
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        // Before the controls move in, so that they stay in their window's order of focus.
        auto *controls = new QWidget;
        controls->setFixedSize(window->size());
        setWidget(controls);
        const QObjectList children = window->children();
        for (QObject *child : children) {
            auto *control = qobject_cast<QWidget *>(child);
            if (!control || control == this || control->isWindow())
                continue;
            const bool hidden = control->isHidden();
            control->setParent(controls);
            control->setVisible(!hidden);
        }
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // The whole control, where Qt would show only a text box's cursor.
            if (now && widget()->isAncestorOf(now)) {
                const QRect control(now->mapTo(widget(), QPoint()), now->size());
                ensureVisible(control.center().x(), control.center().y(), control.width() / 2 + 1,
                              control.height() / 2 + 1);
            }
        });
    }
};

// The client size of a window whose controls take `design` in a window of at most `room`:
// `design` when it fits, otherwise cut to `room` with a scroll bar along each side cut.
QSize scrolledSize(QSize design, QSize room, int scrollBar)
{
    bool tooWide = design.width() > room.width();
    bool tooTall = design.height() > room.height();
    // A scroll bar along one side takes room from the other.
    for (int pass = 0; pass < 2; ++pass) {
        tooWide = design.width() + (tooTall ? scrollBar : 0) > room.width();
        tooTall = design.height() + (tooWide ? scrollBar : 0) > room.height();
    }
    return {tooWide ? room.width() : design.width() + (tooTall ? scrollBar : 0),
            tooTall ? room.height() : design.height() + (tooWide ? scrollBar : 0)};
}

// Puts a window onto the available area of its screen, frame and all, as far as Qt knows the
// frame: at its place where it fits, moved the least way where it would not, and, once it is
// shown with its controls, with them in a scroll area where the window is larger than the area.
class ScreenFit : public QObject
{
public:
    // `place` gives where the window's client area of a size goes on an available area.
    ScreenFit(QWidget *window, std::function<QPoint(QSize, QRect)> place)
        : QObject(window), m_window(window), m_place(std::move(place))
    {
        moveOntoScreen();
        window->installEventFilter(this);
    }

    // Qt learns a window's frame only once the window manager has framed the shown window. Then
    // the window is fitted once more, frame included, and the user's own moves are left alone.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Under X11 a move can come while Qt has lost the frame for a moment (an empty frame).
        const bool framed = m_window->frameGeometry() != m_window->geometry()
                            && m_window->frameGeometry().contains(m_window->geometry());
        if (event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            fit();
            if (framed)
                deleteLater();
            else
                m_window->installEventFilter(this);
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Paint) && framed) {
            // Under X11 the frame may be known first at a move or at the first paint, and the
            // window manager may place the window once more after it: the window is fitted again
            // until it lies fitted, a few times at most.
            if ((m_refits > 0 && liesFitted()) || m_refits == kMostRefits) {
                m_window->removeEventFilter(this);
                deleteLater();
                return false;
            }
            ++m_refits;
            m_window->removeEventFilter(this);
            // Once the event is handled: under X11 a new size given while the report of the old
            // one is still on its way is lost.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    fit();
                    m_window->installEventFilter(this);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    // The window's frame round its client area, as far as Qt knows it.
    QMargins border() const
    {
        const QRect frame = m_window->frameGeometry();
        const QRect client = m_window->geometry();
        if (!frame.contains(client))
            return {};
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    }

    QRect availableArea() const
    {
        const QScreen *screen = QGuiApplication::screenAt(m_place(m_window->size(), primaryArea()));
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }

    static QRect primaryArea()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }

    // Moves the window's client area to its place, or its frame onto the available area.
    void moveOntoScreen()
    {
        const QRect available = availableArea();
        const QRect frame = QRect(m_place(m_window->size(), available), m_window->size()).marginsAdded(border());
        m_window->move(available.isEmpty() ? frame.topLeft() : placeOnScreen(frame, available));
    }

    // Whether the window lies on the available area, frame and all, at the size fit() gives it.
    bool liesFitted() const
    {
        const QRect available = availableArea();
        return available.isEmpty()
               || (available.contains(m_window->frameGeometry()) && shownSize(available) == m_window->size());
    }

    QSize shownSize(const QRect &available) const
    {
        const auto *scroll = m_window->findChild<ControlsScroll *>(QString(), Qt::FindDirectChildrenOnly);
        const QSize design = scroll ? scroll->widget()->size() : m_window->size();
        if (available.isEmpty())
            return design;
        return scrolledSize(design, available.marginsRemoved(border()).size(),
                            m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }

    void fit()
    {
        auto *scroll = m_window->findChild<ControlsScroll *>(QString(), Qt::FindDirectChildrenOnly);
        const QSize shown = shownSize(availableArea());
        if (shown != m_window->size()) {
            if (!scroll)
                scroll = new ControlsScroll(m_window);
            m_window->setFixedSize(shown);
            scroll->setGeometry(QRect(QPoint(), shown));
            scroll->show();
        }
        moveOntoScreen();
    }

    static constexpr int kMostRefits = 3;
    QWidget *m_window;
    std::function<QPoint(QSize, QRect)> m_place;
    int m_refits = 0;
};

} // namespace

void moveToDesignPlace(QWidget *window, QPoint designTwips)
{
    const QPoint place(pixels(designTwips.x()), pixels(designTwips.y()));
    new ScreenFit(window, [place](QSize, QRect) { return place; });
}

void moveToScreenMiddle(QWidget *window)
{
    new ScreenFit(window, [](QSize client, QRect area) {
        const QSize spare = area.size() - client;
        return area.topLeft() + QPoint(spare.width() / 2, spare.height() / 2);
    });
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
