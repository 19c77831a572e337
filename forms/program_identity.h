// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QIcon;

// What the desktop knows the program by: its AppStream id, which names its menu entry and its icon.
namespace ProgramIdentity {

inline const QString kId = QStringLiteral("org.example.brevikon");

// The icon theme's icon of that name, or the one built into the program where no theme has it.
QIcon icon();

// Gives every window the icon and tells the desktop which menu entry the windows belong to, so
// that the title bar, the task bar and the window switcher show the program's own icon.
void apply();

} // namespace ProgramIdentity
