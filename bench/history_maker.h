// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Plausible histories for the benchmark, as History.ini holds them: pages read that grow towards
// each book's total, ratings that change now and then, date texts some hours apart in the
// Russian form.
namespace HistoryMaker {

QByteArray history(int count);

// Writes history(count) to the file at `path`, replacing it.
void writeHistory(const QString &path, int count);

} // namespace HistoryMaker
