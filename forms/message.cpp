// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/message.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

void showWarning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, u"Brevikon"_s, text, QMessageBox::Ok);
}

bool askWithWarning(QWidget *parent, const QString &text, const QString &choice)
{
    QMessageBox box(QMessageBox::Warning, u"Brevikon"_s, text, QMessageBox::Ok, parent);
    QPushButton *chosen = box.addButton(choice, QMessageBox::AcceptRole);
    // Enter thus declines; the other button has to be picked on purpose.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // The button itself is compared, because what exec() returns for an added button is no
    // standard button's value.
    return box.clickedButton() == chosen;
}
