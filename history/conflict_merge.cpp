// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/conflict_merge.h"

#include "history/conflict_copies.h"
#include "history/date_reading.h"
#include "history/history_file.h"
#include "history/history_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &name)
{
    return u"«"_s + name + u"»"_s;
}

QString quotedList(const QStringList &names)
{
    QStringList quotedNames;
    for (const QString &name : names)
        quotedNames << quoted(name);
    return quotedNames.join(u", ");
}

// The copy's name with what its name tells: "«History.sync-conflict-….ini» (Syncthing, устройство
// ABCDEFG)".
QString copyNamed(const QString &name, const QString &path)
{
    const std::optional<ConflictCopies::ConflictCopy> copy =
        ConflictCopies::identify(name, QFileInfo(path).fileName());
    if (!copy)
        return quoted(name);
    QString told = ConflictCopies::engineName(copy->engine);
    if (!copy->origin.isEmpty()) {
        switch (copy->engine) {
        case ConflictCopies::Engine::Syncthing:
            told += u", устройство "_s;
            break;
        case ConflictCopies::Engine::Nextcloud:
            told += u", пользователь "_s;
            break;
        case ConflictCopies::Engine::Dropbox:
            told += u", компьютер "_s;
            break;
        }
        told += copy->origin;
    }
    return quoted(name) + u" ("_s + told + u')';
}

QString datesList(const QStringList &dates)
{
    QStringList each;
    for (const QString &date : dates)
        each << u"от "_s + date;
    return each.join(u", ");
}

} // namespace

Result<ConflictMerge, ConflictMergeFailure> mergeConflictCopies(const QString &path, const QLocale &locale,
                                                                const Clock &clock)
{
    const QFileInfo file(path);
    const QDir folder = file.dir();
    const QStringList names = ConflictCopies::find(folder, file.fileName());
    if (names.isEmpty())
        return ConflictMerge{};

    Result<HistoryWrite, WriteFailure> write = HistoryWrite::begin(path, std::nullopt);
    if (!write)
        return Failure<ConflictMergeFailure>{ConflictMergeFailure::NotWritten, write.text()};
    // Without loaded bytes to compare with, whatever file stands there is the change.
    const std::optional<FileContent> current = write->takeChange();
    if (!current && entryKind(path) != EntryKind::Missing)
        return Failure<ConflictMergeFailure>{ConflictMergeFailure::HistoryUnusable, quotedList(names)};
    const QByteArray historyBytes = current ? current->bytes : QByteArray();
    Result<SnapshotList, HistoryFile::LoadFailure> history = HistoryFile::parse(historyBytes, locale);
    if (!history)
        return Failure<ConflictMergeFailure>{ConflictMergeFailure::HistoryUnusable, quotedList(names)};

    std::vector<HistoryMerge::CopyFile> files;
    std::vector<HistoryMerge::CopyOutcome> unread;
    for (const QString &name : names) {
        const FileRead read = readRegularFile(folder.filePath(name));
        if (!read || read->kind != EntryKind::File) {
            const QString why = !read ? read.text() : u"на её месте уже не файл"_s;
            unread.push_back({name, u"её нельзя прочитать (%1)"_s.arg(why), {}, {}});
            continue;
        }
        files.push_back({name, read->bytes});
    }
    HistoryMerge::Merged merged = HistoryMerge::merge(*history, files, locale, DateReader(locale, clock));

    ConflictMerge report;
    if (merged.changed) {
        // An empty or missing file holds no history to keep as the backup.
        const Result<void, SaveFailure> saved = write->replace({merged.history.bytes()}, !history->empty());
        if (!saved)
            return Failure<ConflictMergeFailure>{ConflictMergeFailure::NotWritten, saved.text()};
        report.written = true;
        report.backupProblem = write->backupProblem();
        report.backupKept = !history->empty() && report.backupProblem.isEmpty();
    }
    // Every snapshot of a copy that loaded is now in the file on disk.
    for (const HistoryMerge::CopyOutcome &outcome : merged.copies) {
        if (outcome.problem)
            continue;
        if (::unlink(QFile::encodeName(folder.filePath(outcome.name)).constData()) != 0)
            report.notRemoved.push_back({outcome.name, systemErrorText(errno)});
    }
    report.copies = std::move(merged.copies);
    std::move(unread.begin(), unread.end(), std::back_inserter(report.copies));
    std::sort(report.copies.begin(), report.copies.end(), [&names](const auto &one, const auto &other) {
        return names.indexOf(one.name) < names.indexOf(other.name);
    });
    return report;
}

QString conflictMergeText(const Result<ConflictMerge, ConflictMergeFailure> &merge, const QString &path)
{
    const QString history = QFileInfo(path).fileName();
    if (!merge && merge.kind() == ConflictMergeFailure::HistoryUnusable) {
        return u"Рядом с файлом истории %1 лежат его копии, которые оставила программа синхронизации: %2. Пока сам "
               u"%1 не читается, они не объединены с ним и оставлены как есть."_s.arg(history, merge.text());
    }
    if (!merge) {
        return u"Копии файла истории %1, которые оставила программа синхронизации, не объединены с ним: не удалось "
               u"записать %1 — %2. Файл истории и копии остались без изменений."_s.arg(history, merge.text());
    }
    QStringList paragraphs;
    qsizetype merged = 0;
    for (const HistoryMerge::CopyOutcome &copy : merge->copies) {
        const QString named = copyNamed(copy.name, path);
        if (copy.problem) {
            paragraphs << u"Копия %1 не объединена с %2: %3. Она оставлена как есть."_s.arg(named, history, *copy.problem);
            continue;
        }
        ++merged;
        QString text = copy.brought.isEmpty()
                           ? u"Копия %1 объединена с %2: новых записей в ней не было."_s.arg(named, history)
                           : u"Копия %1 объединена с %2, новых записей из неё — %3."_s.arg(named, history).arg(
                                 copy.brought.size());
        if (!copy.kept.isEmpty()) {
            text += u" В ней нет записей, которые есть в %1: %2 — видимо, их удалили на другом компьютере. Они "
                    u"сохранены; если они не нужны, удалите их снова."_s.arg(history, datesList(copy.kept));
        }
        paragraphs << text;
    }
    if (paragraphs.isEmpty())
        return {};
    const qsizetype removed = merged - qsizetype(merge->notRemoved.size());
    if (removed > 0) {
        paragraphs << (removed == 1 ? u"Объединённая копия удалена: все её записи теперь в %1."_s
                                    : u"Объединённые копии удалены: все их записи теперь в %1."_s)
                          .arg(history);
    }
    for (const ConflictMerge::NotRemoved &copy : merge->notRemoved) {
        paragraphs << u"Копию %1 удалить не удалось (%2); все её записи уже в %3, и её можно удалить."_s.arg(
            quoted(copy.name), copy.reason, history);
    }
    if (merge->backupKept)
        paragraphs.last() += u" Прежний файл истории сохранён под именем %1."_s.arg(backupName(history));
    else if (!merge->backupProblem.isEmpty())
        paragraphs.last() += u" Прежний файл истории не сохранён под именем %1: %2."_s.arg(backupName(history),
                                                                                          merge->backupProblem);
    return paragraphs.join(u"\n\n");
}
