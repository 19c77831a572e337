// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QIODevice;
class QLocale;

// brevikon --export-csv: loads History.ini of the current folder as the analysis does and writes
// it to `out` as CSV. For a history that the analysis could not use it writes nothing and says
// why on `errors`, as it does when `out` does not take the rows. The exit code: 0, or 1 on failure.
int exportHistoryCsv(QIODevice &out, QIODevice &errors, const QLocale &locale);
