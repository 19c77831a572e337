// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/window_place.h"

#include "forms/form_design.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace FormDesign {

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
            scrollWhereLarger();
            moveOntoScreen();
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
            moveFrameOntoScreen();
            // The size once the event is handled: under X11 a new size given while the report of
            // the old one is still on its way is lost.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (scrollWhereLarger())
                        moveFrameOntoScreen();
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

    // Whether the window lies on the available area, frame and all, at the size it takes there.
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

    // Gives the window the size that the area holds, its controls in a scroll area where that
    // is less than the design's; whether the size changed.
    bool scrollWhereLarger()
    {
        auto *scroll = m_window->findChild<ControlsScroll *>(QString(), Qt::FindDirectChildrenOnly);
        const QSize shown = shownSize(availableArea());
        if (shown == m_window->size())
            return false;
        if (!scroll)
            scroll = new ControlsScroll(m_window);
        m_window->setFixedSize(shown);
        scroll->setGeometry(QRect(QPoint(), shown));
        scroll->show();
        return true;
    }

    // Moves a framed window from where its frame stands the least way onto the area: the window
    // manager may have put the frame, not the window, at the place asked for.
    void moveFrameOntoScreen()
    {
        const QRect available = availableArea();
        if (!available.isEmpty())
            m_window->move(placeOnScreen(m_window->frameGeometry(), available));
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

} // namespace FormDesign
