// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form_design.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <qdrawutil.h>

using namespace Qt::StringLiterals;

namespace {

// Fusion draws a group box's border from an image in Qt's resources. It reads the image by its
// file name, and the first image a program reads so makes Qt load every image-format plugin of
// the system (GIF, ICO, JPEG with its library) to ask each whether it reads PNG: some 3 ms of
// the program's start, in a window that shows no image. This style draws the same image in the
// same place, read as the PNG that Qt reads itself; other styles draw their own frames.
class FrameStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_FrameGroupBox || baseStyle()->name().compare(u"fusion"_s, Qt::CaseInsensitive) != 0) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Fusion's own measures: the border starts below the caption, 3 pixels lower.
        constexpr int kMargin = 3;
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        const bool captioned = !box || box->isCheckable() || !box->title().isEmpty();
        const int top = captioned ? qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) + kMargin
                                  : kMargin;
        // Stretched, as Fusion does: the image's edges and middle are alike all along, but
        // repeated they blend into the window's pixels with another rounding, a shade off.
        qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), border());
    }

private:
    static const QPixmap &border()
    {
        static const QPixmap image = [] {
            QImageReader reader(u":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"_s, "png");
            reader.setAutoDetectImageFormat(false);
            return QPixmap::fromImage(reader.read());
        }();
        return image;
    }
};

} // namespace

namespace FormDesign {

QGroupBox *placeFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect)
{
    auto *frame = place<QGroupBox>(parent, name, designRect);
    frame->setTitle(caption);
    auto *style = new FrameStyle(QApplication::style()->name());
    style->setParent(frame);
    frame->setStyle(style);
    return frame;
}

} // namespace FormDesign
