// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/history_problem.h"

#include "history/history_store.h"
#include "report/history_summary.h"

using namespace Qt::StringLiterals;

HistoryProblem loadProblem(const Failure<HistoryFile::LoadFailure> &failure)
{
    using HistoryFile::LoadFailure;
    // Only a file that was read and is no history is set aside: one that cannot be read is not
    // touched at all.
    return {failure.text, failure.kind != LoadFailure::Missing && failure.kind != LoadFailure::Unreadable
                              && failure.kind != LoadFailure::NotAFile};
}

HistoryProblem figuresProblem(qint16 snapshots)
{
    // An empty file holds nothing to keep: the first write replaces it.
    if (snapshots == 0)
        return {u"Файл истории %1 пуст."_s.arg(HistoryStore::kFileName), false};
    return {unusableHistoryReason(
                u"сумма страниц шести книжек в первой или последней записи выходит за пределы от -32768 до 32767"_s),
            true};
}

std::optional<HistoryProblem> problemOfLoad(const HistoryStore &store, const HistoryFile::LoadResult &loaded)
{
    if (!loaded)
        return loadProblem(loaded.failure());
    if (!summarize(store).complete())
        return figuresProblem(store.quantity());
    return std::nullopt;
}
