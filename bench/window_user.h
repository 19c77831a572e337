// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

class HistoryForm;
class PeriodStats;
class QWidget;

// Drives the program's windows as the user does, for the benchmark and its probe. A step that
// does not come off throws: a figure taken of a run that went wrong would mean nothing.
namespace WindowUser {

void require(bool ok, const char *what);

void click(const QWidget *window, const QString &buttonName);

// Shows the window and waits until it has been painted.
void show(HistoryForm &form);

// "Проанализировать" on the shown window, and the window painted with its result.
void analyse(HistoryForm &form);

// Opens PeriodList1's popup and waits until it has been painted, then closes it.
void openFirstPopup(HistoryForm &form);

// What the entry window's "Добавить" puts into the pending entry: every book read to its end.
void fillPendingEntry(HistoryForm &form);

// Chooses the last item of DateList, as the End key does.
void chooseLastDeletable(HistoryForm &form);

// Chooses the period from the first snapshot to the last and opens its statistics window.
PeriodStats &showWholePeriod(HistoryForm &form);

} // namespace WindowUser
