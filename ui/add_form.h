// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/form_design.h"
#include "history/snapshot.h"

#include <array>

class HistoryForm;
class QLineEdit;
class QPushButton;

// The entry window: one frame per book with its pages read, total pages and rating, pre-filled
// from the newest snapshot. "Добавить" stores the values as a new snapshot.
class AddForm : public FixedDialog
{
    Q_OBJECT

public:
    // Opens in the design state, then takes the newest snapshot's values unless the last
    // analysis found no usable history. The window deletes itself when closed.
    explicit AddForm(HistoryForm &history);

    // After a failed analysis the initial values must be stored: there is nothing to cancel to.
    void disableCancel();

private:
    void createControls();
    void prefill();
    void storeEntry();
    // Puts the typed values in the pending entry and writes it; false when refused or failed.
    bool tryToStore();
    bool addToPending(const QString &key, int book, const QString &text);

    HistoryForm &m_history;
    std::array<QLineEdit *, kBookCount> PagesRead{};
    std::array<QLineEdit *, kBookCount> PagesTotal{};
    std::array<QLineEdit *, kBookCount> Rating{};
    QPushButton *AddEntry = nullptr;
    QPushButton *Cancel = nullptr;
    bool m_stored = false;
};
