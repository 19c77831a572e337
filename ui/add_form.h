// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/form_design.h"
#include "history/snapshot.h"

#include <array>
#include <functional>

class HistoryStore;
class QLineEdit;
class QPushButton;

// Writes the store's pending entry and analyses the history again; false when the write failed,
// the user having been told why.
using EntryWrite = std::function<bool()>;

// The entry window: one frame per book with its pages read, total pages and rating, pre-filled
// from the newest snapshot. "Добавить" stores the values as a new snapshot.
class AddForm : public FixedDialog
{
    Q_OBJECT

public:
    // Opens in the design state, then takes the store's newest snapshot's values unless noData
    // says that the last analysis found no usable history. "Добавить" fills the store's pending
    // entry and has write write it. The window deletes itself when closed.
    AddForm(HistoryStore &store, bool noData, EntryWrite write);

    // After a failed analysis the initial values must be stored: there is nothing to cancel to.
    void disableCancel();

private:
    void createControls();
    void prefill(bool noData);
    void storeEntry();
    // Puts the typed values in the pending entry and writes it; false when refused or failed.
    bool tryToStore();
    bool addToPending(const QString &key, int book, const QString &text);

    HistoryStore &m_store;
    EntryWrite m_write;
    std::array<QLineEdit *, kBookCount> PagesRead{};
    std::array<QLineEdit *, kBookCount> PagesTotal{};
    std::array<QLineEdit *, kBookCount> Rating{};
    QPushButton *AddEntry = nullptr;
    QPushButton *Cancel = nullptr;
    bool m_stored = false;
};
