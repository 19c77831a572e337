// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QIcon;

// What the desktop knows the program by: its AppStream id, which names its menu entry and its icon.
namespace ProgramIdentity {

inline const QString kId = QStringLiteral("org.example.brevikon");
// The class of the windows on X (the second part of WM_CLASS), which Qt takes from the
// application's name. The menu entry names it in StartupWMClass, by which the task bar puts the
// windows under the entry; set here, it is the same whatever name the program was started by.
inline const QString kWindowClass = QStringLiteral("brevikon");

// The icon theme's icon of that name, or the one built into the program where no theme has it.
QIcon icon();

// Gives every window the icon and the class, and tells the desktop which menu entry the windows
// belong to, so that the title bar, the task bar and the window switcher show the program's own
// icon. Called before the first window is made, which takes its class then.
void apply();

} // namespace ProgramIdentity
