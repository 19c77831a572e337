// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form_design.h"

#include <QKeyEvent>
#include <QLabel>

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

void FixedDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
