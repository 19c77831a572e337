/*
 * Sets up windows of a fixed size, given in twips, with a small font that child widgets inherit,
 * and keeps Esc from closing dialogs by itself.
 */
#include "form_design.h"

#include <QKeyEvent>
#include <QLabel>

namespace FormDesign {

namespace {
constexpr qreal kDesignPointSize = 8.25;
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
    // CustomizeWindowHint turns off the default title-bar hints, so only the title and the close
    // button are asked for.
    window->setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(pixels(clientTwips.width()), pixels(clientTwips.height()));
    // The design is laid out for 8-point text; the desktop's usual larger font would not fit.
    QFont font = window->font();
    font.setPointSizeF(kDesignPointSize);
    window->setFont(font);
}

} // namespace FormDesign

void FixedDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject itself on Esc, even while a window's cancel button is disabled; AddForm
    // binds Esc with its own shortcut instead.
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
