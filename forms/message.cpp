// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/message.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

void showWarning(QWidget *parent, const QString &text)
{
    // Returns only once the box is closed, so the caller waits meanwhile.
    QMessageBox::warning(parent, u"Brevikon"_s, text, QMessageBox::Ok);
}
