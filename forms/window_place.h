// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where the windows open: on the available area of the screen, frame and all, at any scale.
namespace FormDesign {

// Where a window whose frame is `frame` opens on a screen's `available` area: where it stands
// when it lies wholly on that area, otherwise moved (never resized) the least way onto it. A
// window larger than the area is put at its top or left edge, so that its title bar is reached.
QPoint placeOnScreen(const QRect &frame, const QRect &available);

// Moves a top-level window to its design place (the top left corner of its client area, in
// twips), or its frame onto the available area of the screen there when it would not lie wholly
// on it. A window larger than that area, frame included, shows its controls in a scroll area as
// large as the area holds, which scrolls to each control that takes the focus.
void moveToDesignPlace(QWidget *window, QPoint designTwips);
// The same in the middle of the primary screen's available area, where window managers put a
// new window.
void moveToScreenMiddle(QWidget *window);

} // namespace FormDesign
