// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_merge.h"

#include "history/codepage.h"
#include "history/date_text.h"
#include "history/history_file.h"

#include <QSet>

#include <limits>

using namespace Qt::StringLiterals;

namespace HistoryMerge {

namespace {

// A snapshot of one of the files, with the moment it is ordered by.
struct Item
{
    const SnapshotList *list;
    qsizetype index;
    // Its date's moment. A date that does not read takes the moment of the snapshot before it
    // in its file, or the earliest of all for the first: as the history's come first on equal
    // moments, it then goes right after that snapshot wherever it goes.
    qint64 moment;
};

// The 19 lines of snapshot `x`, which are the snapshot: two are the same when these are.
QByteArrayView linesOf(const SnapshotList &list, qsizetype x)
{
    const auto [begin, length] = list.linesOf(x);
    return QByteArrayView(list.bytes()).sliced(begin, length);
}

QByteArrayView linesOf(const Item &item)
{
    return linesOf(*item.list, item.index);
}

QString dateTextOf(const Item &item)
{
    return Codepage::decode(item.list->histtime(item.index));
}

std::vector<Item> itemsOf(const SnapshotList &list, const DateReader &dates)
{
    std::vector<Item> items;
    items.reserve(std::size_t(list.size()));
    qint64 moment = std::numeric_limits<qint64>::min();
    for (qsizetype x = 0; x < list.size(); ++x) {
        const std::optional<qint64> seconds = dates.secondsOfFileText(list.histtime(x));
        if (seconds)
            moment = *seconds;
        items.push_back({&list, x, moment});
    }
    return items;
}

// The snapshots of `merged` and those of `copy` that `seen` does not hold yet, in date order,
// each side keeping its own order; the copy's that are taken go into `seen` and `brought`.
std::vector<Item> mergeInto(const std::vector<Item> &merged, const std::vector<Item> &copy, QSet<QByteArrayView> &seen,
                            QStringList &brought)
{
    std::vector<Item> result;
    result.reserve(merged.size() + copy.size());
    std::size_t left = 0;
    std::size_t right = 0;
    const auto takeFromCopy = [&] {
        const Item &item = copy[right++];
        const QByteArrayView lines = linesOf(item);
        if (seen.contains(lines))
            return;
        seen.insert(lines);
        result.push_back(item);
        brought << dateTextOf(item);
    };
    while (left < merged.size() || right < copy.size()) {
        // On equal moments the history's snapshots come first.
        if (right == copy.size() || (left < merged.size() && merged[left].moment <= copy[right].moment))
            result.push_back(merged[left++]);
        else
            takeFromCopy();
    }
    return result;
}

// The history's snapshots that the copy lacks before the last one that it holds too.
QStringList keptOf(const std::vector<Item> &history, const std::vector<Item> &copy)
{
    QSet<QByteArrayView> inCopy;
    for (const Item &item : copy)
        inCopy.insert(linesOf(item));
    qsizetype lastShared = -1;
    for (qsizetype x = 0; x < qsizetype(history.size()); ++x) {
        if (inCopy.contains(linesOf(history[std::size_t(x)])))
            lastShared = x;
    }
    QStringList kept;
    for (qsizetype x = 0; x < lastShared; ++x) {
        if (!inCopy.contains(linesOf(history[std::size_t(x)])))
            kept << dateTextOf(history[std::size_t(x)]);
    }
    return kept;
}

SnapshotList listOf(const std::vector<Item> &items)
{
    SnapshotList list;
    list.reserve(qsizetype(items.size()));
    for (const Item &item : items) {
        TextLines texts;
        for (int book = 0; book < kBookCount; ++book)
            texts[book] = item.list->rating(item.index, book);
        texts[kBookCount] = item.list->histtime(item.index);
        list.append((*item.list)[item.index], texts);
    }
    return list;
}

} // namespace

Merged merge(const SnapshotList &history, const std::vector<CopyFile> &copies, const QLocale &locale,
             const DateReader &dates)
{
    Merged result;
    // The loaded copies live until the merged list is made from their bytes.
    std::vector<SnapshotList> loaded;
    loaded.reserve(copies.size());
    const std::vector<Item> historyItems = itemsOf(history, dates);
    std::vector<Item> merged = historyItems;
    QSet<QByteArrayView> seen;
    for (const Item &item : historyItems)
        seen.insert(linesOf(item));

    for (const CopyFile &copy : copies) {
        Result<SnapshotList, HistoryFile::LoadFailure> parsed = HistoryFile::parse(copy.bytes, locale);
        if (!parsed) {
            result.copies.push_back({copy.name, plainFailure(parsed.text())});
            continue;
        }
        loaded.push_back(std::move(parsed).value());
        const std::vector<Item> copyItems = itemsOf(loaded.back(), dates);
        QSet<QByteArrayView> seenWithCopy = seen;
        CopyMerged outcome;
        std::vector<Item> withCopy = mergeInto(merged, copyItems, seenWithCopy, outcome.brought);
        if (qsizetype(withCopy.size()) > HistoryFile::kMaxSnapshots) {
            result.copies.push_back(
                {copy.name,
                 plainFailure(u"вместе с ней в истории было бы больше %1 записей"_s.arg(HistoryFile::kMaxSnapshots))});
            continue;
        }
        merged = std::move(withCopy);
        seen = std::move(seenWithCopy);
        outcome.kept = keptOf(historyItems, copyItems);
        result.changed = result.changed || !outcome.brought.isEmpty();
        result.copies.push_back({copy.name, std::move(outcome)});
    }
    result.history = result.changed ? listOf(merged) : history;
    return result;
}

bool holdsEvery(const SnapshotList &history, const SnapshotList &copy)
{
    QSet<QByteArrayView> held;
    for (qsizetype x = 0; x < history.size(); ++x)
        held.insert(linesOf(history, x));
    for (qsizetype x = 0; x < copy.size(); ++x) {
        if (!held.contains(linesOf(copy, x)))
            return false;
    }
    return true;
}

} // namespace HistoryMerge
