// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "forms/form_design.h"
#include "history/snapshot.h"

#include <array>
#include <functional>

class HistoryStore;
class QLabel;
class QLineEdit;
class QPushButton;

// Writes the store's pending entry and analyses the history again; false when the write failed,
// the user having been told why.
using EntryWrite = std::function<bool()>;

// The entry window: one frame per book with its pages read, total pages and rating, pre-filled
// from the newest snapshot. "Добавить" stores the values as a new snapshot. Each frame shows the
// book its slot holds now; its context menu begins a new one.
class AddForm : public FixedDialog
{
    Q_OBJECT

public:
    // Opens in the design state, then takes the store's newest snapshot's values unless noData
    // says that the last analysis found no usable history. "Добавить" fills the store's pending
    // entry and has write write it. `books` says which book each slot held at the snapshots: a
    // slot whose book has changed since the newest is pre-filled with 0 pages of the new book's
    // total and no rating yet. The window deletes itself when closed.
    AddForm(HistoryStore &store, bool noData, EntryWrite write, const BookTimeline &books = BookTimeline::design());

    // After a failed analysis the initial values must be stored: there is nothing to cancel to.
    void disableCancel();

private:
    void createControls();
    void prefill(bool noData);
    // Pre-fills a slot with the start of `book`: 0 pages of its total, no rating yet.
    void prefillStart(int slot, const ShelfBook &book);
    // The menu of book `slot`'s frame, or of one of its boxes, which adds the box's editing commands.
    void showBookMenu(int slot, QPoint at, QLineEdit *box = nullptr);
    // Writes the new book of `slot` into Books.ini and shows it; what the user is told besides.
    Result<QStringList> beginBook(int slot, const QString &title, qint16 total);
    void storeEntry();
    // Puts the moment and the typed values in the store's pending entry; the failure tells the
    // user which value the history cannot take.
    Result<void> fillPending();
    Result<void> addToPending(const QString &key, int book, const QString &text);

    HistoryStore &m_store;
    EntryWrite m_write;
    const BookTimeline &m_books;
    // The books as Books.ini now names them: the timeline's, and those begun in this window.
    BookShelf m_shelf;
    std::array<QLabel *, kBookCount> BookName{};
    std::array<QLineEdit *, kBookCount> PagesRead{};
    std::array<QLineEdit *, kBookCount> PagesTotal{};
    std::array<QLineEdit *, kBookCount> Rating{};
    QPushButton *AddEntry = nullptr;
    QPushButton *Cancel = nullptr;
    bool m_stored = false;
};
