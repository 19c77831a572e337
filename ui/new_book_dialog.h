// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_shelf.h"
#include "forms/form_design.h"

#include <functional>

class QLineEdit;
class QPushButton;

// Begins the new book of a slot with its title and total pages: what the user is told besides of a
// book begun, or why it could not be.
using BookStart = std::function<Result<QStringList>(const QString &title, qint16 total)>;

// Asks for the title and the total pages of the book that a slot of the entry window begins
// today. Modal to the entry window; it deletes itself when closed.
class NewBookDialog : public FixedDialog
{
    Q_OBJECT

public:
    NewBookDialog(int slot, BookStart start, QWidget *entryWindow);

private:
    void startBook();

    BookStart m_start;
    QLineEdit *NewTitle = nullptr;
    QLineEdit *NewTotal = nullptr;
    QPushButton *StartBook = nullptr;
    QPushButton *CancelBook = nullptr;
};
