// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"

class BookTimeline;
class DateReader;
class HistoryStore;
class QIODevice;

// The history as a spreadsheet imports it: CSV as RFC 4180 has it, in UTF-8, each row ending
// with CR LF. A header row, then one row a snapshot in file order: its moment in ISO 8601
// ("2003-04-19T00:03:56"), empty when the date reader cannot read its text; the text as
// History.ini holds it; then for each book the pages read, the total pages and the rating. With
// the user's own books, each book's title at the snapshot stands before its pages read.
namespace HistoryCsv {

// Writes the rows of the history that `store` has loaded, its dates read by `dates`, the titles
// from `books` when there are any. When `out` does not take every byte, the failure's text is the
// reason it gives.
Result<void> write(QIODevice &out, const HistoryStore &store, const DateReader &dates, const BookTimeline *books = nullptr);

} // namespace HistoryCsv
