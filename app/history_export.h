// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QIODevice;
class QLocale;

// What the command line prints of History.ini of the current folder, without a window. Each loads
// it as the main window's analysis does; for a history that the analysis could not use it writes
// nothing and says why on `errors`, as it does when `out` does not take what it writes. Neither
// changes a file. The exit code: 0, or 1 on failure.

// brevikon --export-csv: the history as CSV.
int exportHistoryCsv(QIODevice &out, QIODevice &errors, const QLocale &locale);

// brevikon --summary: what the main window shows after "Проанализировать", each figure after its
// caption on a line of its own, then the pace of the whole history as the period statistics
// window gives it.
int printHistorySummary(QIODevice &out, QIODevice &errors, const QLocale &locale);
