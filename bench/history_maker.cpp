// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_maker.h"

#include "history/snapshot.h"
#include "history/date_text.h"

#include <QFile>

#include <array>
#include <stdexcept>

namespace HistoryMaker {

namespace {

constexpr std::array<qint16, kBookCount> kTotals{261, 654, 984, 403, 523, 1200};
constexpr std::array<const char *, 12> kRatings{"*", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
// That is 24,433 seconds: the first snapshot is dated 00:03:56, the second 06:51:09.
constexpr int kSecondsApart = 6 * 3600 + 47 * 60 + 13;

void appendSnapshot(SnapshotList &snapshots, int index, int count, const QDateTime &first, const QLocale &locale)
{
    Snapshot pages{{}, kTotals};
    TextLines texts;
    // At least 1, since a history of one snapshot would otherwise divide by zero below.
    const int last = std::max(count - 1, 1);
    for (int book = 0; book < kBookCount; ++book) {
        // Multiplied before the division, which drops the fraction: of 100 snapshots, index 50 has
        // 261 * 50 / 99 = 131 pages of the first book, and index 99 all 261.
        pages.pagesRead[book] = qint16(qint64(kTotals[book]) * index / last);
        // A rating moves one step every 50 snapshots, and neighbouring books are one step apart:
        // index 120 and book 3 give 2 + 3 = 5, the text "4".
        texts[book] = kRatings[(index / 50 + book) % kRatings.size()];
    }
    const QByteArray date = dateTimeText(first.addSecs(qint64(index) * kSecondsApart), locale).toLatin1();
    texts[kBookCount] = date;
    snapshots.append(pages, texts);
}

} // namespace

QByteArray history(int count)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QDateTime first(QDate(2003, 4, 19), QTime(0, 3, 56));
    SnapshotList snapshots;
    for (int index = 0; index < count; ++index)
        appendSnapshot(snapshots, index, count, first, russian);
    return snapshots.bytes();
}

void writeHistory(const QString &path, int count)
{
    const QByteArray bytes = history(count);
    QFile file(path);
    // A write that takes fewer bytes than given counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace HistoryMaker
