// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form_design.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <QVarLengthArray>
#include <qdrawutil.h>

#include <array>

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
        drawBorder(painter, option->rect.adjusted(0, top, 0, 0));
    }

private:
    // The border image's corners and edges, 6 pixels wide, stretched as Fusion's
    // qDrawBorderPixmap() stretches them: repeated, they would blend into the window's pixels with
    // another rounding, a shade off. Its middle is one colour, and filled with it blends alike,
    // without the cost of scaling the image over the whole inside of the frame.
    static void drawBorder(QPainter *painter, const QRect &frame)
    {
        constexpr int kEdge = 6;
        const QPixmap &image = border();
        if (frame.width() <= 2 * kEdge || frame.height() <= 2 * kEdge) {
            // Too small for a middle and its edges: drawn as Fusion draws it.
            qDrawBorderPixmap(painter, frame, QMargins(kEdge, kEdge, kEdge, kEdge), image);
            return;
        }
        const int middleWidth = image.width() - 2 * kEdge;
        const int middleHeight = image.height() - 2 * kEdge;
        // The frame's columns and rows: its left edge, its middle and its right edge; the same down.
        const std::array<qreal, 4> x{qreal(frame.left()), qreal(frame.left() + kEdge),
                                     qreal(frame.left() + frame.width() - kEdge), qreal(frame.left() + frame.width())};
        const std::array<qreal, 4> y{qreal(frame.top()), qreal(frame.top() + kEdge),
                                     qreal(frame.top() + frame.height() - kEdge), qreal(frame.top() + frame.height())};
        const std::array<int, 3> sourceX{0, kEdge, kEdge + middleWidth};
        const std::array<int, 3> sourceY{0, kEdge, kEdge + middleHeight};
        const std::array<int, 3> sourceWidth{kEdge, middleWidth, kEdge};
        const std::array<int, 3> sourceHeight{kEdge, middleHeight, kEdge};
        QVarLengthArray<QPainter::PixmapFragment, 8> pieces;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (row == 1 && column == 1)
                    continue;
                const QRectF source(sourceX[column], sourceY[row], sourceWidth[column], sourceHeight[row]);
                pieces.append(QPainter::PixmapFragment::create(
                    QPointF((x[column] + x[column + 1]) / 2, (y[row] + y[row + 1]) / 2), source,
                    (x[column + 1] - x[column]) / source.width(), (y[row + 1] - y[row]) / source.height()));
            }
        }
        painter->drawPixmapFragments(pieces.data(), int(pieces.size()), image);
        painter->fillRect(QRectF(x[1], y[1], x[2] - x[1], y[2] - y[1]), middleColour());
    }

    static QColor middleColour()
    {
        static const QColor colour = QColor::fromRgba(border().toImage().pixel(border().rect().center()));
        return colour;
    }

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
