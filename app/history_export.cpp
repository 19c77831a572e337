// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_export.h"

#include "app/standard_output.h"

#include "books/book_timeline.h"
#include "history/current_folder.h"
#include "history/date_text.h"
#include "history/history_store.h"
#include "history/regular_file.h"
#include "report/history_analysis.h"
#include "report/history_csv.h"
#include "report/period_pace.h"

#include <QIODevice>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Says on `errors` why History.ini cannot be used, in the words of the analysis's message, and
// in which folder.
int refuse(QIODevice &errors, const QString &reason)
{
    errors.write((u"brevikon: "_s + reason + u" Папка: %1\n"_s.arg(currentFolderInWords())).toUtf8());
    return 1;
}

// The user's books of Books.ini, or the design's where it does not read, which `errors` is told.
BookShelf readShelf(QIODevice &errors, const QLocale &locale, const Clock &clock)
{
    Result<BookShelf> shelf = BookShelf::load(locale, clock);
    if (shelf)
        return std::move(*shelf);
    errors.write((u"brevikon: список книжек %1 не прочитан: %2. Названия — книжек программы.\n"_s.arg(
                      BookShelf::kFileName, shelf.text()))
                     .toUtf8());
    return BookShelf();
}

// Whether anything stands at Books.ini in the current folder, a file or not; a name that cannot
// be looked at counts as there, so that its reading tells why.
bool usersBooksPresent()
{
    const Result<Entry> entry = entryAt(BookShelf::kFileName);
    return !entry || entry->kind != EntryKind::Missing;
}

} // namespace

int exportHistoryCsv(QIODevice &out, QIODevice &errors, const QLocale &locale)
{
    HistoryStore store(locale);
    const HistoryFile::LoadResult loaded = store.ReadFromFile();
    if (const Result<HistorySummary, Unusable> analysis = analyzeLoaded(store, loaded); !analysis)
        return refuse(errors, analysis.text());
    // The titles only when the user has books of their own: without Books.ini the columns are
    // those they have always been.
    std::optional<BookTimeline> books;
    if (usersBooksPresent())
        books.emplace(readShelf(errors, locale, store.clock()), store);
    const Result<void> written =
        HistoryCsv::write(out, store, DateReader(locale, store.clock()), books ? &*books : nullptr);
    if (!written) {
        errors.write(outputFailureText(u"CSV"_s, written.text()).toUtf8());
        return 1;
    }
    return 0;
}

int printHistorySummary(QIODevice &out, QIODevice &errors, const QLocale &locale)
{
    HistoryStore store(locale);
    const HistoryFile::LoadResult loaded = store.ReadFromFile();
    const BookTimeline books = loaded ? BookTimeline(readShelf(errors, locale, store.clock()), store) : BookTimeline();
    const Result<HistorySummary, Unusable> analysis = analyzeLoaded(store, loaded, books);
    if (!analysis)
        return refuse(errors, analysis.text());
    // The captions of the main window's figures.
    QString text = u"Всего записей: %1\nЗа период: %2\nСтраниц прочитано: %3\nОсталось: %4\n"_s.arg(
        analysis->records, analysis->period, analysis->pagesRead, analysis->remaining);
    const PeriodPace pace = periodPace(store, 0, qint16(store.quantity() - 1), books);
    for (const QString &line : {pace.rate, pace.remaining}) {
        if (!line.isEmpty())
            text += line + u'\n';
    }
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size()) {
        errors.write(outputFailureText(u"сводку"_s, out.errorString()).toUtf8());
        return 1;
    }
    return 0;
}
