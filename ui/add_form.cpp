// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/add_form.h"

#include "books/book_list.h"
#include "forms/message.h"
#include "forms/text_box.h"
#include "history/history_store.h"
#include "ui/new_book_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include <limits>

using namespace Qt::StringLiterals;
using FormDesign::arrayName;
using FormDesign::place;
using FormDesign::placeFrame;
using FormDesign::placeLabel;
using FormDesign::twipsRect;

namespace {

const QString kPagesRead = u"PagesRead"_s;
const QString kPagesTotal = u"PagesTotal"_s;
const QString kRating = u"Rating"_s;

QLineEdit *placeBox(QWidget *parent, const QString &name, const QString &text, const QRect &designRect)
{
    auto *box = place<TextBox>(parent, name, designRect);
    box->setFont(FormDesign::valueFont());
    // A stored rating of any length comes back whole; the box's default limit would cut it.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setText(text);
    return box;
}

QString rejectionText(const QString &key, int book, const QString &text, StoreFailure kind)
{
    const QString where = BookList::frameCaption(book);
    if (key == kRating) {
        return u"%1: рейтинг «%2» нельзя записать в файл истории — он должен умещаться в одну строку "
               u"и состоять из знаков кодировки Windows-1251."_s.arg(where, text);
    }
    const QString what = key == kPagesRead ? u"страниц прочитано"_s : u"страниц всего"_s;
    if (kind == StoreFailure::Range)
        return u"%1: число %2 «%3» выходит за пределы от -32768 до 32767."_s.arg(where, what, text);
    return u"%1: «%2» — не число (%3). Введите целое число от -32768 до 32767."_s.arg(where, text, what);
}

} // namespace

AddForm::AddForm(HistoryStore &store, bool noData, EntryWrite write, const BookTimeline &books)
    : m_store(store), m_write(std::move(write)), m_books(books), m_shelf(books.shelf())
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormDesign::setUpWindow(this, u"AddForm"_s, u"Brevikon"_s, QSize(5175, 7785));
    // The design gives it no place; left to the window manager, a window taller than the screen
    // (at 200 % on a 1280 x 1024 screen) could open with its title bar above the screen.
    FormDesign::moveToScreenMiddle(this);
    createControls();
    connect(AddEntry, &QPushButton::clicked, this, &AddForm::storeEntry);
    connect(Cancel, &QPushButton::clicked, this, &AddForm::close);
    prefill(noData);
}

void AddForm::disableCancel()
{
    Cancel->setEnabled(false);
}

void AddForm::createControls()
{
    const auto &books = BookList::books();
    for (int book = 0; book < kBookCount; ++book) {
        QGroupBox *frame = placeFrame(this, u"Frame"_s + QString::number(book + 1), BookList::frameCaption(book),
                                      twipsRect(120, 1200 * book, 4935, 1215));
        frame->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(frame, &QWidget::customContextMenuRequested, this,
                [this, book, frame](QPoint at) { showBookMenu(book, frame->mapToGlobal(at)); });

        QLabel *titleCaption = FormDesign::placeCaption(frame, {}, u"Название:"_s, twipsRect(120, 240, 855, 255));
        BookName[book] = placeLabel(frame, arrayName(u"BookName"_s, book), books[book].title, twipsRect(1080, 240, 3735, 255));
        titleCaption->setBuddy(BookName[book]);
        const QString namePrefix = BookList::frameCaption(book) + u": "_s;
        QLabel *pagesCaption = FormDesign::placeCaption(frame, {}, u"Страницы:"_s, twipsRect(120, 480, 855, 255));
        PagesRead[book] = placeBox(frame, arrayName(kPagesRead, book), books[book].pagesRead, twipsRect(960, 480, 615, 285));
        FormDesign::nameField(pagesCaption, PagesRead[book], namePrefix + u"Страницы"_s);
        placeLabel(frame, {}, u"/"_s, twipsRect(1680, 480, 135, 255));
        PagesTotal[book] = placeBox(frame, arrayName(kPagesTotal, book), books[book].pagesTotal,
                                    twipsRect(1920, 480, 615, 285));
        // Total pages carry over from snapshot to snapshot; the user never edits them.
        PagesTotal[book]->setEnabled(false);
        PagesTotal[book]->setAccessibleName(namePrefix + u"Страниц всего"_s);
        QLabel *ratingCaption = FormDesign::placeCaption(frame, {}, u"Рейтинг:"_s, twipsRect(120, 840, 735, 255));
        Rating[book] = placeBox(frame, arrayName(kRating, book), books[book].rating, twipsRect(960, 840, 375, 285));
        FormDesign::nameField(ratingCaption, Rating[book], namePrefix + u"Рейтинг"_s);
        // The frame takes no focus, so its menu is out of the keyboard's reach: the book's boxes
        // offer the same choice in their own menus (the menu key, Shift+F10).
        for (QLineEdit *box : {PagesRead[book], Rating[book]}) {
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(box, &QWidget::customContextMenuRequested, this,
                    [this, book, box](QPoint at) { showBookMenu(book, box->mapToGlobal(at), box); });
        }
    }
    AddEntry = FormDesign::placeButton(this, u"AddEntry"_s, u"Добавить"_s, twipsRect(240, 7320, 2415, 375));
    AddEntry->setDefault(true);
    Cancel = FormDesign::placeButton(this, u"Cancel"_s, u"Отмена"_s, twipsRect(2640, 7320, 2295, 375));
    // Esc does what "Отмена" does, and nothing while it is disabled at a first run.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, Cancel, &QPushButton::click);
}

void AddForm::prefill(bool noData)
{
    // The clock is read only for books that change at some date, which is all it is needed for.
    const QDateTime now = m_shelf.hasChanges() ? m_store.clock()() : QDateTime();
    const qint16 newest = qint16(m_store.quantity() - 1);
    for (int slot = 0; slot < kBookCount; ++slot) {
        const int current = now.isValid() ? m_shelf.bookAt(slot, now) : 0;
        const ShelfBook &book = m_shelf.book(slot, current);
        FormDesign::showTitle(BookName[slot], book.title);
        if (noData) {
            // A first run: the design's values for the design's books.
            if (book.named)
                prefillStart(slot, book);
            continue;
        }
        if (m_books.bookAt(slot, newest) != current) {
            prefillStart(slot, book);
            continue;
        }
        PagesRead[slot]->setText(m_store.GetDataFromArray(kPagesRead, newest, qint16(slot)).value());
        PagesTotal[slot]->setText(book.named ? QString::number(book.total)
                                             : m_store.GetDataFromArray(kPagesTotal, newest, qint16(slot)).value());
        Rating[slot]->setText(m_store.GetDataFromArray(kRating, newest, qint16(slot)).value());
    }
}

void AddForm::prefillStart(int slot, const ShelfBook &book)
{
    PagesRead[slot]->setText(u"0"_s);
    PagesTotal[slot]->setText(QString::number(book.total));
    Rating[slot]->setText(u"*"_s);
}

void AddForm::showBookMenu(int slot, QPoint at, QLineEdit *box)
{
    // A box keeps its editing commands above the book's own.
    QMenu *menu = box ? box->createStandardContextMenu() : new QMenu(this);
    if (box)
        menu->addSeparator();
    menu->setObjectName(u"BookMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *begin = menu->addAction(u"Начать новую книжку…"_s);
    connect(begin, &QAction::triggered, this, [this, slot] {
        auto *dialog = new NewBookDialog(slot, [this, slot](const QString &title, qint16 total) {
            return beginBook(slot, title, total);
        }, this);
        dialog->open();
    });
    menu->popup(at);
}

Result<QStringList> AddForm::beginBook(int slot, const QString &title, qint16 total)
{
    const QDateTime now = m_store.clock()();
    Result<BegunBook> begun = BookShelf::beginBook(slot, now, title, total, m_store.locale(), m_store.clock());
    if (!begun)
        return begun.failure();
    m_shelf = std::move(begun->shelf);
    const ShelfBook &book = m_shelf.book(slot, m_shelf.bookAt(slot, now));
    FormDesign::showTitle(BookName[slot], book.title);
    prefillStart(slot, book);
    return std::move(begun->notices);
}

void AddForm::storeEntry()
{
    // An Enter that comes while the snapshot is stored, or after, must not store it again.
    if (m_stored)
        return;
    AddEntry->setEnabled(false);
    // A refused value is told here; a write, by the writer, which also tells of a write that came off.
    if (const Result<void> filled = fillPending(); !filled)
        showWarning(this, filled.text());
    else
        m_stored = m_write();
    if (m_stored) {
        close();
        return;
    }
    // On a refused entry or a failed write the user keeps what was typed and may try again.
    AddEntry->setEnabled(true);
}

Result<void> AddForm::fillPending()
{
    // The clock's moment is always a date-time.
    const Result<void, StoreFailure> dated = m_store.AddDataToArray(u"histtime"_s, 0, m_store.clock()());
    Q_ASSERT(dated.ok());
    for (int book = 0; book < kBookCount; ++book) {
        for (const auto &[key, box] : {std::pair{kPagesRead, PagesRead[book]}, std::pair{kPagesTotal, PagesTotal[book]},
                                       std::pair{kRating, Rating[book]}}) {
            if (Result<void> added = addToPending(key, book, box->text()); !added)
                return added;
        }
    }
    return {};
}

Result<void> AddForm::addToPending(const QString &key, int book, const QString &text)
{
    const Result<void, StoreFailure> added = m_store.AddDataToArray(key, qint16(book), text);
    if (!added)
        return plainFailure(rejectionText(key, book, text, added.kind()));
    return {};
}
