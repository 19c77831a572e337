// SPDX-License-Identifier: GPL-3.0-or-later
#include "books/books_merge.h"

#include "books/book_shelf.h"
#include "history/conflict_copies.h"
#include "history/date_text.h"
#include "history/history_write.h"
#include "history/regular_file.h"
#include "history/save_file.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Nothing was merged, for `reason`: the copies `names` are all left as they are.
Failure<> nothingMerged(const QStringList &names, const QString &reason)
{
    // The three texts are filled in by one arg() call, so a percent sign within a name or a reason
    // is not taken for a placeholder.
    return plainFailure(u"Копии списка книжек %1, которые оставила программа синхронизации (%2), не объединены с "
                        u"ним: %3. Они оставлены как есть."_s.arg(BookShelf::kFileName, ConflictCopies::quoted(names),
                                                                  reason));
}

} // namespace

// Works in three steps: gathers the copies' new lines in memory, writes Books.ini once, then
// deletes the merged copies. A fault of the lock, of Books.ini itself or of its write fails the
// whole merge; a fault of one copy goes into that copy's `added`, and the others go on.
Result<BooksMerge> mergeBooksCopies(const QLocale &locale, const Clock &clock)
{
    BooksMerge merge;
    const QString &books = BookShelf::kFileName;
    const QStringList names = ConflictCopies::find(QDir(u"."_s), books);
    // Without copies neither the lock nor Books.ini is touched.
    if (names.isEmpty())
        return merge;
    for (const QString &name : names)
        merge.copies.push_back({name, QStringList()});

    // One change of Books.ini at a time among the copies of the program, from its read to its write.
    WriteLock lock(books);
    if (const Result<void> locked = lock.lock(); !locked)
        return nothingMerged(names, locked.text());
    const FileRead own = readRegularFile(books);
    // A missing Books.ini is accepted: the copies' lines can then make up a new one.
    if (!own || (own->kind != EntryKind::File && own->kind != EntryKind::Missing))
        return nothingMerged(names, !own ? own.text() : u"на его месте не файл, а %1"_s.arg(entryKindName(own->kind)));
    const DateReader reader(locale, clock);
    QByteArray merged = own->bytes;
    for (BooksMerge::Copy &copy : merge.copies) {
        const FileRead read = readRegularFile(copy.name);
        if (!read || read->kind != EntryKind::File) {
            copy.added = plainFailure(u"её нельзя прочитать (%1)"_s.arg(!read ? read.text() : u"на её месте уже не файл"_s));
            continue;
        }
        QStringList added;
        // `merged` is passed by value, so this is only a trial, and a refused copy leaves no line
        // behind. Lines taken from earlier copies are already in `merged` and are not added again
        // from a later one.
        QByteArray withCopy = BookShelf::withLinesOf(merged, read->bytes, added);
        // Lines that read well apart may clash together: a second undated line for the same slot,
        // for example, makes parse() fail.
        if (const Result<BookShelf> shelf = BookShelf::parse(withCopy, reader); !shelf) {
            copy.added = plainFailure(u"вместе их строки не читаются как список книжек (%1)"_s.arg(shelf.text()));
            continue;
        }
        merged = std::move(withCopy);
        copy.added = std::move(added);
    }
    // When no copy brought a new line the file is not rewritten, but those copies are still
    // deleted below.
    if (merged != own->bytes) {
        const Result<Saved> saved = saveFile(books, {merged});
        if (!saved)
            return nothingMerged(names, u"не удалось записать %1 — %2"_s.arg(books, saved.text()));
        merge.notices = saved->notices(BookShelf::kFileTitle);
    }
    for (BooksMerge::Copy &copy : merge.copies) {
        // Deletion comes only after the save has succeeded, so a copy's lines are never dropped
        // before Books.ini has them. A copy whose `added` is a failure is skipped and stays on the
        // disk.
        if (copy.added && ::unlink(QFile::encodeName(copy.name).constData()) != 0) {
            copy.added =
                plainFailure(u"её строки уже в %1, но удалить её не удалось (%2)"_s.arg(books, systemErrorText(errno)));
        }
    }
    return merge;
}

QString booksMergeText(const Result<BooksMerge> &merge)
{
    if (!merge)
        return merge.text();
    const QString &books = BookShelf::kFileName;
    // One paragraph for each copy, then the notices of the save; with neither, the joined text is
    // empty.
    QStringList paragraphs;
    for (const BooksMerge::Copy &copy : merge->copies) {
        const QString named = ConflictCopies::describe(copy.name, books);
        if (!copy.added) {
            paragraphs << u"Копия списка книжек %1 не объединена с %2: %3. Она оставлена как есть."_s.arg(
                named, books, copy.added.text());
        } else if (copy.added->isEmpty()) {
            paragraphs << u"Копия списка книжек %1 объединена с %2: новых строк в ней не было. Копия удалена."_s.arg(
                named, books);
        } else {
            // The separator closes one quotation and opens the next: lines A and B come out as
            // «A», «B».
            paragraphs << u"Копия списка книжек %1 объединена с %2, новые строки из неё добавлены в конец: %3. Копия "
                          u"удалена."_s.arg(named, books, u"«"_s + copy.added->join(u"», «"_s) + u"»"_s);
        }
    }
    paragraphs << merge->notices;
    return paragraphs.join(u"\n\n");
}
