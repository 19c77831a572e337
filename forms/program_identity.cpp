// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/program_identity.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

namespace ProgramIdentity {

QIcon icon()
{
    // The desktop theme's icon of that name comes first; the SVG in the program's resources serves
    // where the theme has none.
    return QIcon::fromTheme(kId, QIcon(u":/icons/%1.svg"_s.arg(kId)));
}

void apply()
{
    QCoreApplication::setApplicationName(kWindowClass);
    QGuiApplication::setDesktopFileName(kId);
    QApplication::setWindowIcon(icon());
}

} // namespace ProgramIdentity
