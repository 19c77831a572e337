// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/conflict_merge.h"

#include "history/conflict_copies.h"
#include "history/date_text.h"
#include "history/history_file.h"
#include "history/history_write.h"
#include "history/save_file.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <utility>
#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString quotedList(const QStringList &names)
{
    QStringList quotedNames;
    for (const QString &name : names)
        quotedNames << ConflictCopies::quoted(name);
    return quotedNames.join(u", ");
}

QString datesList(const QStringList &dates)
{
    QStringList each;
    for (const QString &date : dates)
        each << u"от "_s + date;
    return each.join(u", ");
}

std::function<void()> &pauseBeforeWriting()
{
    static std::function<void()> pause;
    return pause;
}

} // namespace

void pauseBeforeWritingAMerge(std::function<void()> pause)
{
    pauseBeforeWriting() = std::move(pause);
}

Result<ConflictMerge, ConflictMergeFailure> mergeConflictCopies(const QLocale &locale, const Clock &clock)
{
    const QStringList names = ConflictCopies::find(QDir(u"."_s), kHistoryFileName);
    if (names.isEmpty())
        return ConflictMerge{};
    const Failure<ConflictMergeFailure> unusable{ConflictMergeFailure::HistoryUnusable, quotedList(names)};
    // A missing file is an empty history; anything else that does not load takes nothing in.
    const FileRead read = readRegularFile(kHistoryFileName);
    if (!read || (read->kind != EntryKind::File && read->kind != EntryKind::Missing))
        return unusable;
    Result<SnapshotList, HistoryFile::LoadFailure> history = HistoryFile::parse(read->bytes, locale);
    if (!history)
        return unusable;

    std::vector<HistoryMerge::CopyFile> files;
    std::vector<HistoryMerge::CopyOutcome> unread;
    for (const QString &name : names) {
        const FileRead copy = readRegularFile(name);
        if (!copy || copy->kind != EntryKind::File) {
            const QString why = !copy ? copy.text() : u"на её месте уже не файл"_s;
            unread.push_back({name, plainFailure(u"её нельзя прочитать (%1)"_s.arg(why))});
            continue;
        }
        files.push_back({name, copy->bytes});
    }
    HistoryMerge::Merged merged = HistoryMerge::merge(*history, files, locale, DateReader(locale, clock));

    ConflictMerge report;
    if (merged.changed) {
        if (const std::function<void()> pause = std::exchange(pauseBeforeWriting(), nullptr))
            pause();
        // The merged history goes in over the file as it was read here; a file that another
        // program wrote since and that loads is left as it is, with its backup.
        const bool fromNothing = history->empty();
        LoadedHistory loaded{std::move(history).value(), read};
        const Result<Written, WriteFailure> written = writeMerged(loaded, merged.history, locale, clock);
        if (!written && written.kind() == WriteFailure::Changed)
            return Failure<ConflictMergeFailure>{ConflictMergeFailure::Changed, written.text()};
        if (!written)
            return Failure<ConflictMergeFailure>{ConflictMergeFailure::NotWritten, written.text()};
        report.notices = written->notices;
        // Over an empty or missing file no backup is made, so that no empty file takes its place.
        report.backupKept = !fromNothing && report.notices.isEmpty();
    }
    // Every snapshot of a copy that loaded is now in the file on disk.
    for (const HistoryMerge::CopyOutcome &outcome : merged.copies) {
        if (!outcome.merged)
            continue;
        if (::unlink(QFile::encodeName(outcome.name).constData()) != 0)
            report.notRemoved.push_back({outcome.name, systemErrorText(errno)});
    }
    report.copies = std::move(merged.copies);
    std::move(unread.begin(), unread.end(), std::back_inserter(report.copies));
    std::sort(report.copies.begin(), report.copies.end(), [&names](const auto &one, const auto &other) {
        return names.indexOf(one.name) < names.indexOf(other.name);
    });
    return report;
}

QString conflictMergeText(const Result<ConflictMerge, ConflictMergeFailure> &merge)
{
    const QString &history = kHistoryFileName;
    if (!merge && merge.kind() == ConflictMergeFailure::HistoryUnusable) {
        return u"Рядом с файлом истории %1 лежат его копии, которые оставила программа синхронизации: %2. Пока сам "
               u"%1 не читается, они не объединены с ним и оставлены как есть."_s.arg(history, merge.text());
    }
    if (!merge && merge.kind() == ConflictMergeFailure::Changed) {
        return u"Копии файла истории %1, которые оставила программа синхронизации, не объединены с ним: пока они "
               u"объединялись, %1 записала другая программа. Копии оставлены как есть; нажмите "
               u"«Проанализировать», чтобы объединить их снова."_s.arg(history);
    }
    if (!merge) {
        return u"Копии файла истории %1, которые оставила программа синхронизации, не объединены с ним и оставлены "
               u"как есть. %2"_s.arg(history, merge.text());
    }
    QStringList paragraphs;
    qsizetype merged = 0;
    for (const HistoryMerge::CopyOutcome &copy : merge->copies) {
        const QString named = ConflictCopies::describe(copy.name, kHistoryFileName);
        if (!copy.merged) {
            paragraphs << u"Копия %1 не объединена с %2: %3. Она оставлена как есть."_s.arg(named, history,
                                                                                           copy.merged.text());
            continue;
        }
        ++merged;
        const HistoryMerge::CopyMerged &taken = *copy.merged;
        QString text = taken.brought.isEmpty()
                           ? u"Копия %1 объединена с %2: новых записей в ней не было."_s.arg(named, history)
                           : u"Копия %1 объединена с %2, новых записей из неё — %3."_s.arg(named, history).arg(
                                 taken.brought.size());
        if (!taken.kept.isEmpty()) {
            text += u" В ней нет записей, которые есть в %1: %2 — видимо, их удалили на другом компьютере. Они "
                    u"сохранены; если они не нужны, удалите их снова."_s.arg(history, datesList(taken.kept));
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
            ConflictCopies::quoted(copy.name), copy.reason, history);
    }
    if (merge->backupKept)
        paragraphs.last() += u" Прежний файл истории сохранён под именем %1."_s.arg(backupName(history));
    paragraphs << merge->notices;
    return paragraphs.join(u"\n\n");
}
