// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form_design.h"

#include <QKeyEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace FormDesign {

QFont designFont()
{
    // The windows are laid out for 8-point MS Sans Serif; where it is missing, the narrowest
    // look-alike at hand keeps the captions within their design widths.
    QFont font;
    font.setFamilies({u"MS Sans Serif"_s, u"Liberation Sans"_s, u"Arial"_s, u"DejaVu Sans Condensed"_s});
    font.setPointSizeF(8.25);
    return font;
}

QLabel *placeLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect)
{
    auto *label = place<QLabel>(parent, name, designRect);
    label->setText(caption);
    return label;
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
    QDialog::keyPressEvent(event);
}
