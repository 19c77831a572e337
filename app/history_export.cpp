// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_export.h"

#include "history/date_reading.h"
#include "history/history_csv.h"
#include "history/history_problem.h"
#include "history/history_store.h"

#include <QDir>
#include <QIODevice>

using namespace Qt::StringLiterals;

int exportHistoryCsv(QIODevice &out, QIODevice &errors, const QLocale &locale)
{
    HistoryStore store(locale);
    const HistoryFile::LoadResult loaded = store.ReadFromFile();
    if (const std::optional<HistoryProblem> problem = problemOfLoad(store, loaded)) {
        errors.write((u"brevikon: "_s + problem->reason + u" Папка: %1\n"_s.arg(QDir::currentPath())).toUtf8());
        return 1;
    }
    if (!HistoryCsv::write(out, store, DateReader(locale, store.clock()))) {
        errors.write((u"brevikon: CSV не удалось записать в стандартный вывод: %1\n"_s.arg(out.errorString())).toUtf8());
        return 1;
    }
    return 0;
}
