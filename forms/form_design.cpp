// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form_design.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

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

// A frame as its style draws it, drawn once for every look it takes. Fusion stretches a picture
// smoothly over the whole frame, which takes longer on each paint than a bare dialog of the main
// window's size takes for all of its own. What the style draws depends only on the frame's
// style option, its font and its style, so the picture is kept in Qt's pixmap cache under those,
// as Qt's own styles keep the pictures of their buttons, and a new window of the same look
// copies it.
class Frame : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter frame(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        // At the pixels of the device painted on, which a window's print or picture may scale.
        const QPixmap shown = picture(option, frame.paintEngine()->paintDevice()->devicePixelRatio());
        // The picture stands on the window's colour. Where a control placed before the frame lies
        // under it (the entry window's frames overlap by a line), the style draws over that
        // control itself, as it would without the picture.
        const QRegion overOthers = overEarlierControls();
        if (!overOthers.isEmpty())
            frame.setClipRegion(QRegion(rect()) - overOthers);
        frame.drawPixmap(0, 0, shown);
        if (overOthers.isEmpty())
            return;
        frame.setClipRegion(overOthers);
        // As a style painter on the frame would draw it.
        frame.setRenderHint(QPainter::SmoothPixmapTransform);
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &frame, this);
    }

private:
    // The frame's picture at `ratio`, from the cache or drawn by the style.
    QPixmap picture(const QStyleOptionGroupBox &option, qreal ratio)
    {
        const QString key = pictureKey(option, ratio);
        QPixmap picture;
        if (QPixmapCache::find(key, &picture))
            return picture;
        picture = QPixmap(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        // On the colour of the window that the frame stands on: pixels that let it through
        // would be blended twice, a shade off what the style draws.
        picture.fill(palette().color(backgroundRole()));
        // Set up as a painter on the frame itself would be.
        QStylePainter painter(&picture, this);
        painter.setLayoutDirection(layoutDirection());
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        painter.end();
        QPixmapCache::insert(key, picture);
        return picture;
    }

    // The part of the frame over the controls of its window placed before it, which lie under it.
    QRegion overEarlierControls() const
    {
        QRegion over;
        if (!parentWidget())
            return over;
        for (const QObject *child : parentWidget()->children()) {
            if (child == this)
                break;
            const auto *control = qobject_cast<const QWidget *>(child);
            if (control && !control->isHidden() && !control->isWindow())
                over += control->geometry().intersected(geometry()).translated(-pos());
        }
        return over;
    }

    // What the picture is drawn from: everything of the option that a style may draw with, the
    // frame's font and style, and the pixel ratio of the device painted on.
    QString pictureKey(const QStyleOptionGroupBox &option, qreal ratio) const
    {
        const auto number = [](auto value) { return QString::number(value); };
        return QStringList{u"brevikon-frame"_s,
                           style()->name(),
                           number(quintptr(style())),
                           number(option.rect.width()),
                           number(option.rect.height()),
                           number(ratio),
                           number(int(option.state)),
                           number(int(option.direction)),
                           number(option.palette.cacheKey()),
                           font().key(),
                           number(int(option.features)),
                           number(int(option.subControls)),
                           number(int(option.activeSubControls)),
                           number(option.lineWidth),
                           number(option.midLineWidth),
                           number(int(option.textAlignment)),
                           number(option.textColor.rgba()),
                           option.text}
            .join(u'\n');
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
    auto *frame = place<Frame>(parent, name, designRect);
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
