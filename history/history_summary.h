// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/history_store.h"

#include <QString>

#include <optional>

// The figures of the whole history that the main window shows after an analysis. A figure that
// the history cannot give is missing: the period of an empty history, the pages of a history
// whose sums leave the 16-bit range.
struct HistorySummary
{
    QString records;                   // number of snapshots
    std::optional<QString> period;     // "С <first date-time> по <last date-time>"
    std::optional<QString> pagesRead;  // pages read from the first snapshot to the last
    std::optional<QString> remaining;  // total pages of the last snapshot less the pages read

    bool complete() const { return period && pagesRead && remaining; }
};

HistorySummary summarize(const HistoryStore &store);

// The sum of one kind of page count over the six books, or nothing on a 16-bit overflow.
std::optional<qint16> sumOverBooks(const std::array<qint16, kBookCount> &pages);
