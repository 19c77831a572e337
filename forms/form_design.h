// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/window_place.h"

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;

// Windows are laid out in twips, 1/1440 inch: 15 twips to a pixel at 96 DPI. Qt scales the
// pixels for high-DPI screens.
namespace FormDesign {

constexpr int pixels(int twips)
{
    return twips / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

// Creates a control of type T on `parent` at its design place, named as in the design.
template<typename T>
T *place(QWidget *parent, const QString &name, const QRect &designRect)
{
    auto *control = new T(parent);
    control->setObjectName(name);
    control->setGeometry(designRect);
    return control;
}

// A plain-text label at its design place with its design caption.
QLabel *placeLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect);

// A label of the design that names the control beside it: its whole caption, with a gap before
// that control in any font (in a narrower cut or size of the font where it is wider than the
// design's).
QLabel *placeCaption(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect);

// A frame of the design with its caption: a group box at its design place, drawn as the style
// draws one.
QGroupBox *placeFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect);

// A button at its design place with its design caption. Enter presses it while it has the focus
// (FixedDialog), and the focus shows on it even where the style draws the default button alike.
QPushButton *placeButton(QWidget *parent, const QString &name, const QString &caption, const QRect &designRect);

// A short line drawn between two controls, which a screen reader passes over as a separator.
QWidget *placeDash(QWidget *parent, const QString &name, const QRect &designRect);

// Shows a book's whole `title` in its label, or as much as fits with "…" after it; a cut title is
// whole in the label's tooltip and accessible name.
void showTitle(QLabel *label, const QString &title);

// Makes `caption` the label of `field`, and `name` what a screen reader says the field holds.
void nameField(QLabel *caption, QWidget *field, const QString &name);

// The per-book control name of the design: "PagesRead(0)" to "PagesRead(5)".
inline QString arrayName(const QString &name, int index)
{
    return name + u'(' + QString::number(index) + u')';
}

// The windows' font: the design's 8-point sans serif, as Liberation Sans (fonts-liberation).
QFont designFont();
// The narrower face of the same size for fields whose widest values (dates, page counts,
// shares) would not fit their design boxes in the windows' font: Liberation Sans Narrow.
QFont valueFont();

// Gives a top-level window its name, its caption and its fixed client size.
void setUpWindow(QWidget *window, const QString &name, const QString &caption, QSize clientTwips,
                 Qt::WindowFlags kind = Qt::Window);

} // namespace FormDesign

// A top-level window with a fixed border, a close box and no minimise or maximise box. Enter
// presses the button that has the focus and, from any other control, the default button, if the
// window has one; Esc does not close it. Shift+F10 opens the focused control's menu, as the menu
// key does.
class FixedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FixedDialog(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openFocusedMenu();
};
