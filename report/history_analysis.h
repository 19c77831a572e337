// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "history/history_file.h"
#include "history/history_store.h"
#include "report/history_summary.h"

// Why History.ini cannot be used, and so what becomes of what stands there.
enum class Unusable {
    NotAFile,       // a folder, a pipe, a device: never opened, and nothing is written in its place
    Empty,          // a file without snapshots: the first write replaces it
    SetAsideFirst,  // a file that is no history: it is kept as it is, and a write sets it aside first
    LeftAlone,      // no file, or one that cannot be read: nothing is set aside
};

// The analysis of History.ini, the one of the main window and of the export: the figures of the
// history that the store's last load, `loaded`, gave, or why there is no history to use. Every
// history that loads and holds a snapshot is used. A failure's text is the user's message: "Файл
// истории History.ini пуст."
Result<HistorySummary, Unusable> analyzeLoaded(const HistoryStore &store, const HistoryFile::LoadResult &loaded,
                                               const BookTimeline &books = BookTimeline::design());
