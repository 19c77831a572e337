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

// Puts "от " before each date and joins them with commas, so two dates come out as "от A, от B";
// conflictMergeText() sets this into its sentence about the records a copy lacks.
QString datesList(const QStringList &dates)
{
    QStringList each;
    for (const QString &date : dates)
        each << u"от "_s + date;
    return each.join(u", ");
}

// The slot that pauseAfterMergingCopies() fills and mergeConflictCopies() empties. It is returned
// by reference so that both work on the same object; while it holds no function, the merge does
// not stop.
std::function<void()> &pauseAfterMerging()
{
    static std::function<void()> pause;
    return pause;
}

// Whether `history` holds every snapshot of the copy `name` as it now stands.
bool holdsTheCopy(const SnapshotList &history, const QString &name, const QLocale &locale)
{
    // The copy is read from disk again instead of reusing the bytes that were merged: a sync
    // engine may have rewritten it since, and what counts is what a removal would destroy now.
    const FileRead copy = readRegularFile(name);
    if (!copy || copy->kind != EntryKind::File)
        return false;
    // A copy that no longer parses counts as not held, so it is not removed.
    const Result<SnapshotList, HistoryFile::LoadFailure> snapshots = HistoryFile::parse(copy->bytes, locale);
    return snapshots && HistoryMerge::holdsEvery(history, *snapshots);
}

// Removes the merged copy `name` when `history`, History.ini as it now stands, holds every
// snapshot of it; otherwise it is left for the next analysis to merge.
Result<void> removeHeldCopy(const QString &name, const SnapshotList &history, const QLocale &locale)
{
    if (!holdsTheCopy(history, name, locale)) {
        return plainFailure(u"Копия %1 не удалена: после объединения её или %2 изменила другая программа, и теперь "
                            u"в %2 есть не все её записи. Нажмите «Проанализировать», чтобы объединить её снова."_s
                                .arg(ConflictCopies::quoted(name), kHistoryFileName));
    }
    // This is the step that cannot be undone, so it comes only after the check above has passed.
    // The system call takes bytes, hence the conversion to the file system's encoding.
    if (::unlink(QFile::encodeName(name).constData()) != 0) {
        return plainFailure(u"Копию %1 удалить не удалось (%2); все её записи уже в %3, и её можно удалить."_s.arg(
            ConflictCopies::quoted(name), systemErrorText(errno), kHistoryFileName));
    }
    return {};
}

// Removes the copies that were merged, under History.ini's lock, so that no write of History.ini
// comes between the look at what it holds and the removal.
std::vector<ConflictMerge::Removal> removeMergedCopies(const std::vector<HistoryMerge::CopyOutcome> &copies,
                                                       const QLocale &locale)
{
    std::vector<ConflictMerge::Removal> removals;
    for (const HistoryMerge::CopyOutcome &outcome : copies) {
        // A copy that was not merged gets no entry and so can never reach the removal below. The
        // empty result is a placeholder, which either leaveEach or the last loop overwrites.
        if (outcome.merged)
            removals.push_back({outcome.name, {}});
    }
    // With nothing to remove, the lock is not taken and History.ini is not read again.
    if (removals.empty())
        return removals;
    // Gives all the entries the same reason, for the cases where History.ini itself cannot be
    // locked or read and no copy can be checked against it.
    const auto leaveEach = [&removals](const QString &why) {
        for (ConflictMerge::Removal &removal : removals) {
            removal.removed = plainFailure(u"Копия %1 не удалена: не удалось проверить файл истории %2: %3. Нажмите "
                                           u"«Проанализировать», чтобы удалить её."_s.arg(
                                               ConflictCopies::quoted(removal.name), kHistoryFileName, why));
        }
        return removals;
    };
    // The lock object lives until the function returns, so it spans both the reading of
    // History.ini and the removals.
    WriteLock lock(kHistoryFileName);
    if (const Result<void> locked = lock.lock(); !locked)
        return leaveEach(locked.text());
    // History.ini is read afresh, not taken from the merge's result, because another program may
    // have replaced it between the merge's write and this lock.
    const FileRead read = readRegularFile(kHistoryFileName);
    if (!read)
        return leaveEach(u"его нельзя прочитать (%1)"_s.arg(read.text()));
    // A History.ini gone or no longer loading holds none of the copies' snapshots.
    const Result<SnapshotList, HistoryFile::LoadFailure> history =
        read->kind == EntryKind::File ? HistoryFile::parse(read->bytes, locale) : SnapshotList();
    // A named empty list lets `held` be a reference in both cases, without copying a long history.
    // Against it, a copy with any snapshot fails the check and stays.
    const SnapshotList none;
    const SnapshotList &held = history ? *history : none;
    // Each copy is judged by itself: one that has to stay does not keep the others from being
    // removed.
    for (ConflictMerge::Removal &removal : removals)
        removal.removed = removeHeldCopy(removal.name, held, locale);
    return removals;
}

} // namespace

void pauseAfterMergingCopies(std::function<void()> pause)
{
    pauseAfterMerging() = std::move(pause);
}

// Finds the copies, loads History.ini, reads and merges the copies, writes the result if it
// differs, and only then removes what was merged. Each failure returns before the removal, which
// is what keeps the copies intact.
Result<ConflictMerge, ConflictMergeFailure> mergeConflictCopies(const QLocale &locale, const Clock &clock)
{
    const QStringList names = ConflictCopies::find(QDir(u"."_s), kHistoryFileName);
    if (names.isEmpty())
        return ConflictMerge{};
    // Prepared once for the two exits below. Its text is the list of quoted names, which
    // conflictMergeText() puts into its own sentence.
    const Failure<ConflictMergeFailure> unusable{ConflictMergeFailure::HistoryUnusable, ConflictCopies::quoted(names)};
    // A missing file is an empty history; anything else that does not load takes nothing in.
    const FileRead read = readRegularFile(kHistoryFileName);
    if (!read || (read->kind != EntryKind::File && read->kind != EntryKind::Missing))
        return unusable;
    Result<SnapshotList, HistoryFile::LoadFailure> history = HistoryFile::parse(read->bytes, locale);
    if (!history)
        return unusable;

    // Copies that were read go to the merge; the others wait in `unread` with their reason and
    // join the report at the end.
    std::vector<HistoryMerge::CopyFile> files;
    std::vector<HistoryMerge::CopyOutcome> unread;
    for (const QString &name : names) {
        const FileRead copy = readRegularFile(name);
        if (!copy || copy->kind != EntryKind::File) {
            // The second reason also covers a copy that disappeared after the folder was listed.
            const QString why = !copy ? copy.text() : u"на её месте уже не файл"_s;
            unread.push_back({name, plainFailure(u"её нельзя прочитать (%1)"_s.arg(why))});
            continue;
        }
        files.push_back({name, copy->bytes});
    }
    HistoryMerge::Merged merged = HistoryMerge::merge(*history, files, locale, DateReader(locale, clock));

    // The exchange empties the slot before the function is called, so a later merge does not pause
    // again.
    if (const std::function<void()> pause = std::exchange(pauseAfterMerging(), nullptr))
        pause();
    ConflictMerge report;
    // Without a change the file is not written and no backup is reported, but the removal below
    // still runs: a copy that brought nothing new is merged too.
    if (merged.changed) {
        // The merged history goes in over the file as it was read here; a file that another
        // program wrote since and that loads is left as it is, with its backup.
        const bool fromNothing = history->empty();
        // The history is moved out here, so whether it was empty has to be noted before this line.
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
    // This has to come before the outcomes are moved into the report, since it picks the merged
    // copies from them.
    report.removals = removeMergedCopies(merged.copies, locale);
    // The copies in the order they were found, those that could not be read among them.
    report.copies = std::move(merged.copies);
    for (HistoryMerge::CopyOutcome &copy : unread) {
        // With names a, b, c and only b unread, the report holds a, c. The position of b is 1, the
        // first outcome with a greater one is c, and b goes in before it. When none is greater, it
        // goes to the end.
        const qsizetype found = names.indexOf(copy.name);
        const auto later = std::find_if(report.copies.begin(), report.copies.end(),
                                        [&](const auto &other) { return names.indexOf(other.name) > found; });
        report.copies.insert(later, std::move(copy));
    }
    return report;
}

// Failures are answered first, each with one text, because only a successful merge has a report to
// look into. The rest is built as paragraphs: one for each copy, then the removals, the backup and
// the notices.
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
    // What remains is NotWritten, whose text already explains the cause and is added as a sentence
    // of its own.
    if (!merge) {
        return u"Копии файла истории %1, которые оставила программа синхронизации, не объединены с ним и оставлены "
               u"как есть. %2"_s.arg(history, merge.text());
    }
    QStringList paragraphs;
    for (const HistoryMerge::CopyOutcome &copy : merge->copies) {
        const QString named = ConflictCopies::describe(copy.name, kHistoryFileName);
        if (!copy.merged) {
            paragraphs << u"Копия %1 не объединена с %2: %3. Она оставлена как есть."_s.arg(named, history,
                                                                                           copy.merged.text());
            continue;
        }
        const HistoryMerge::CopyMerged &taken = *copy.merged;
        QString text = taken.brought.isEmpty()
                           ? u"Копия %1 объединена с %2: новых записей в ней не было."_s.arg(named, history)
                           : u"Копия %1 объединена с %2, новых записей из неё — %3."_s.arg(named, history).arg(
                                 taken.brought.size());
        // The merge does not carry over deletions, so the user is told which records a copy lacked
        // and can delete them again.
        if (!taken.kept.isEmpty()) {
            text += u" В ней нет записей, которые есть в %1: %2 — видимо, их удалили на другом компьютере. Они "
                    u"сохранены; если они не нужны, удалите их снова."_s.arg(history, datesList(taken.kept));
        }
        paragraphs << text;
    }
    // Each copy adds a paragraph above, so an empty list means there were no copies. It also
    // ensures that last() below has a paragraph to extend.
    if (paragraphs.isEmpty())
        return {};
    const auto removed = std::count_if(merge->removals.begin(), merge->removals.end(),
                                       [](const ConflictMerge::Removal &removal) { return removal.removed.ok(); });
    if (removed > 0) {
        paragraphs << (removed == 1 ? u"Объединённая копия удалена: все её записи теперь в %1."_s
                                    : u"Объединённые копии удалены: все их записи теперь в %1."_s)
                          .arg(history);
    }
    for (const ConflictMerge::Removal &removal : merge->removals) {
        if (!removal.removed)
            paragraphs << removal.removed.text();
    }
    // The backup's sentence extends whatever paragraph is last by now, be it on a copy, on the
    // removals or on one that failed.
    if (merge->backupKept)
        paragraphs.last() += u" Прежний файл истории сохранён под именем %1."_s.arg(backupName(history));
    paragraphs << merge->notices;
    return paragraphs.join(u"\n\n");
}
