// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_export.h"

#include "books/book_timeline.h"
#include "history/date_text.h"
#include "history/history_store.h"
#include "report/history_csv.h"
#include "report/history_analysis.h"

#include <QDir>
#include <QIODevice>

#include <optional>

using namespace Qt::StringLiterals;

int exportHistoryCsv(QIODevice &out, QIODevice &errors, const QLocale &locale)
{
    HistoryStore store(locale);
    const HistoryFile::LoadResult loaded = store.ReadFromFile();
    if (const Result<HistorySummary, Unusable> analysis = analyzeLoaded(store, loaded); !analysis) {
        errors.write((u"brevikon: "_s + analysis.text() + u" Папка: %1\n"_s.arg(QDir::currentPath())).toUtf8());
        return 1;
    }
    // The titles only when the user has books of their own: without Books.ini the columns are
    // those they have always been.
    std::optional<BookTimeline> books;
    if (BookShelf::present()) {
        Result<BookShelf, BookShelf::Fault> shelf = BookShelf::load(locale, store.clock());
        if (!shelf) {
            errors.write((u"brevikon: список книжек %1 не прочитан: %2. Названия — книжек программы.\n"_s.arg(
                              BookShelf::kFileName, shelf.text()))
                             .toUtf8());
        }
        books.emplace(shelf ? std::move(*shelf) : BookShelf(), store);
    }
    if (!HistoryCsv::write(out, store, DateReader(locale, store.clock()), books ? &*books : nullptr)) {
        errors.write((u"brevikon: CSV не удалось записать в стандартный вывод: %1\n"_s.arg(out.errorString())).toUtf8());
        return 1;
    }
    return 0;
}
