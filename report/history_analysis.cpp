// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/history_analysis.h"

using namespace Qt::StringLiterals;

Result<HistorySummary, Unusable> analyzeLoaded(const HistoryStore &store, const HistoryFile::LoadResult &loaded,
                                               const BookTimeline &books)
{
    using HistoryFile::LoadFailure;
    if (!loaded) {
        switch (loaded.kind()) {
        case LoadFailure::NotAFile:
            return Failure{Unusable::NotAFile, loaded.text()};
        // A file that cannot be read is not touched at all.
        case LoadFailure::Missing:
        case LoadFailure::Unreadable:
            return Failure{Unusable::LeftAlone, loaded.text()};
        default:
            // Only a file that was read and is no history is set aside.
            return Failure{Unusable::SetAsideFirst, loaded.text()};
        }
    }
    if (store.quantity() == 0)
        return Failure{Unusable::Empty, u"Файл истории %1 пуст."_s.arg(kHistoryFileName)};
    return summarize(store, books);
}
