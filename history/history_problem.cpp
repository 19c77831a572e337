// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_problem.h"

#include "history/history_store.h"
#include "history/history_summary.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

HistoryProblem loadProblem(HistoryFile::LoadError error, qsizetype line, qint16 snapshots)
{
    using HistoryFile::LoadError;
    const QString at = QString::number(line);
    QString why;
    switch (error) {
    case LoadError::CannotOpen: {
        if (!QFileInfo::exists(HistoryStore::kFileName))
            return {u"Файл истории отсутствует."_s, false};
        // The load reports no reason: asking the file again gives the system's.
        QFile file(HistoryStore::kFileName);
        why = file.open(QIODevice::ReadOnly) ? u"он не читается до конца"_s : file.errorString();
        break;
    }
    case LoadError::Truncated:
        why = u"файл обрывается на середине записи, строки %1 в нём нет"_s.arg(at);
        break;
    case LoadError::BadPages:
        why = u"строка %1 — не число от -32768 до 32767"_s.arg(at);
        break;
    case LoadError::BlankLineAtEnd:
        why = u"строка %1 — пустая строка в конце файла"_s.arg(at);
        break;
    case LoadError::BareLineFeeds:
        why = u"строка %1 кончается одним LF, а строки файла истории должны кончаться CR LF"_s.arg(at);
        break;
    case LoadError::TooManySnapshots:
        why = u"строкой %1 начинается запись %2, а файл истории вмещает не больше %3 записей"_s.arg(at)
                  .arg(HistoryFile::kMaxSnapshots + 1)
                  .arg(HistoryFile::kMaxSnapshots);
        break;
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
    if (error == HistoryFile::LoadError::NotAFile)
        return notAFileProblem(store.loadedKind());
    if (error != HistoryFile::LoadError::None)
        return loadProblem(error, store.loadErrorLine(), 0);
    if (!summarize(store).complete())
        return loadProblem(HistoryFile::LoadError::None, 0, store.quantity());
    return std::nullopt;
}
