// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_problem.h"

#include "history/history_store.h"
#include "history/history_summary.h"


using namespace Qt::StringLiterals;

// Turns the outcome of a history load into the sentence the user is told and a flag for whether a
// file there is kept. problemOfLoad() is the entry after a load: it combines the error with what
// the store remembers of that same load, then lets one of the two builders word the problem.
HistoryProblem loadProblem(HistoryFile::LoadError error, qsizetype line, qint16 snapshots, const QString &readError)
{
    using HistoryFile::LoadError;
    QString why;
    // There is no default label: a new error value without a case here would leave `why` empty in
    // the sentence at the end.
    switch (error) {
    case LoadError::CannotOpen:
        if (readError.isEmpty())
            return {u"Файл истории отсутствует."_s, false};
        // A file that cannot be read is no history to set aside: no write goes over it.
        return {u"Файл истории %1 есть, но прочитать его нельзя: %2. Brevikon его не трогает: запись станет возможна, "
                u"когда файл снова будет читаться."_s.arg(HistoryStore::kFileName, readError),
                false};
    case LoadError::NotAFile:
        // Told apart before: what is not a file is never opened.
        Q_UNREACHABLE();
        break;
    case LoadError::None:
        // An empty file holds nothing to keep: the first write replaces it.
        if (snapshots == 0)
            return {u"Файл истории %1 пуст."_s.arg(HistoryStore::kFileName), false};
        why = u"сумма страниц шести книжек в первой или последней записи выходит за пределы от -32768 до 32767"_s;
        break;
    case LoadError::Truncated:
    case LoadError::BadPages:
    case LoadError::BlankLineAtEnd:
    case LoadError::BareLineFeeds:
    case LoadError::TooManySnapshots:
        why = HistoryFile::problemText(error, line);
        break;
    }
    return {u"Файл истории %1 есть, но прочитать его нельзя: %2."_s.arg(HistoryStore::kFileName, why), true};
}

HistoryProblem notAFileProblem(EntryKind found)
{
    return {u"На месте файла истории %1 находится не файл, а %2."_s.arg(HistoryStore::kFileName,
                                                                        entryKindName(found)),
            false};
}

std::optional<HistoryProblem> problemOfLoad(const HistoryStore &store, HistoryFile::LoadError error)
{
    // This has to come first, since loadProblem() treats NotAFile as unreachable.
    if (error == HistoryFile::LoadError::NotAFile)
        return notAFileProblem(store.loadedKind());
    if (error != HistoryFile::LoadError::None)
        return loadProblem(error, store.loadErrorLine(), 0, store.readErrorText());
    // A load without error can still lack figures: an empty history has no period, and six books
    // of 6000 pages sum to 36000, above 32767. The quantity passed on lets loadProblem() tell the
    // two apart.
    if (!summarize(store).complete())
        return loadProblem(HistoryFile::LoadError::None, 0, store.quantity(), {});
    return std::nullopt;
}
