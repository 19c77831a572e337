// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The program's one kind of message: a modal box titled "Brevikon" with a warning icon and OK.
void showWarning(QWidget *parent, const QString &text);
// The same box with one more button beside OK, `choice`; whether the user pressed it.
bool askWithWarning(QWidget *parent, const QString &text, const QString &choice);
