// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/new_book_dialog.h"

#include "books/book_list.h"
#include "books/book_shelf.h"
#include "forms/message.h"
#include "forms/text_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

using namespace Qt::StringLiterals;
using FormDesign::twipsRect;

// Collects a title and a page count for one slot and hands them to the function given by the
// caller, which does the actual recording. The constructor lays out the fields and wires the
// buttons; startBook() then checks the input and calls m_start only when both values pass. A
// refused check or a failed start leaves the window open with the typed text intact, so the user
// can correct it and press again. Cancelling closes the window without calling m_start.
NewBookDialog::NewBookDialog(int slot, BookStart start, QWidget *entryWindow)
    : FixedDialog(entryWindow), m_start(std::move(start))
{
    // close() therefore destroys the object, so it has to be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    FormDesign::setUpWindow(this, u"NewBookDialog"_s, u"Новая книжка"_s, QSize(4935, 1935));
    QGroupBox *frame = FormDesign::placeFrame(this, u"Frame1"_s, BookList::frameCaption(slot) + u": новая книжка с сегодняшнего дня"_s,
                                              twipsRect(120, 0, 4695, 1335));
    const QString namePrefix = BookList::frameCaption(slot) + u": "_s;
    QLabel *titleCaption = FormDesign::placeCaption(frame, {}, u"Название:"_s, twipsRect(120, 300, 855, 255));
    NewTitle = FormDesign::place<TextBox>(frame, u"NewTitle"_s, twipsRect(1080, 270, 3495, 285));
    FormDesign::nameField(titleCaption, NewTitle, namePrefix + u"Название новой книжки"_s);
    QLabel *totalCaption = FormDesign::placeCaption(frame, {}, u"Страниц:"_s, twipsRect(120, 780, 855, 255));
    NewTotal = FormDesign::place<TextBox>(frame, u"NewTotal"_s, twipsRect(1080, 750, 615, 285));
    FormDesign::nameField(totalCaption, NewTotal, namePrefix + u"Страниц в новой книжке"_s);
    for (QLineEdit *box : {NewTitle, NewTotal})
        box->setFont(FormDesign::valueFont());
    StartBook = FormDesign::placeButton(this, u"StartBook"_s, u"Начать"_s, twipsRect(240, 1440, 2175, 375));
    StartBook->setDefault(true);
    CancelBook = FormDesign::placeButton(this, u"CancelBook"_s, u"Отмена"_s, twipsRect(2520, 1440, 2175, 375));
    connect(StartBook, &QPushButton::clicked, this, &NewBookDialog::startBook);
    connect(CancelBook, &QPushButton::clicked, this, &NewBookDialog::close);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &NewBookDialog::close);
    NewTitle->setFocus();
}

void NewBookDialog::startBook()
{
    // Trimming comes first, so a title of spaces alone counts as empty, and a tab at either end is
    // dropped while one between two words is refused below.
    const QString title = NewTitle->text().trimmed();
    const std::optional<qint16> total = BookShelf::readTotal(NewTotal->text().trimmed());
    if (title.isEmpty()) {
        showWarning(this, u"Введите название новой книжки."_s);
        return;
    }
    // One line of Books.ini a book.
    if (std::any_of(title.begin(), title.end(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
        showWarning(this, u"В названии книжки не должно быть управляющих знаков и переводов строки."_s);
        return;
    }
    // Tested after the title, so when both fields are wrong the user hears about the title first.
    if (!total) {
        showWarning(this, u"«%1» — не число страниц. Введите целое число от 1 до 32767."_s.arg(NewTotal->text()));
        return;
    }
    const Result<QStringList> started = m_start(title, *total);
    if (!started) {
        showWarning(this, u"Новая книжка не записана в %1: %2."_s.arg(BookShelf::kFileName, started.text()));
        return;
    }
    // The book is already begun here; these notices don't undo it, and the window closes after the
    // last one.
    for (const QString &notice : *started)
        showWarning(this, notice);
    close();
}
