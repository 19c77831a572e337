// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/snapshot.h"

#include <algorithm>
#include <span>

namespace {

// Writes one decimal number a line, in book order, which is the form and order the list's bytes
// must keep.
void appendPages(QByteArray &bytes, const BookPages &pages)
{
    for (const qint16 value : pages)
        bytes.append(QByteArray::number(value)).append("\r\n");
}

// The length of the line at the start of `lines`: up to its CR, or all of `lines` without one.
qsizetype lineLength(QByteArrayView lines)
{
    const qsizetype cr = lines.indexOf('\r');
    return cr < 0 ? lines.size() : cr;
}

} // namespace

QByteArrayView SnapshotList::rating(qsizetype x, int book) const
{
    const Entry &entry = m_entries.at(std::size_t(x));
    QByteArrayView ratings = QByteArrayView(m_bytes).sliced(entry.textsBegin, entry.dateBegin - entry.textsBegin);
    // Ratings have no stored places of their own, so the lines before the wanted one are skipped,
    // each with its CR LF. In "5\r\n\r\n7\r\n" book 2 skips 3 bytes, then 2 for the empty rating,
    // and gives "7". The bound keeps a skip from passing the end of the ratings.
    for (int before = 0; before < book; ++before)
        ratings = ratings.sliced(std::min(lineLength(ratings) + 2, ratings.size()));
    return ratings.first(lineLength(ratings));
}

QByteArrayView SnapshotList::histtime(qsizetype x) const
{
    const Entry &entry = m_entries.at(std::size_t(x));
    // `end` lies after the line's CR LF, hence the 2 bytes less.
    return QByteArrayView(m_bytes).sliced(entry.dateBegin, entry.end - 2 - entry.dateBegin);
}

std::pair<qsizetype, qsizetype> SnapshotList::linesOf(qsizetype x) const
{
    // An entry does not store where its page lines begin: that is the end of the entry before.
    const qsizetype begin = x == 0 ? 0 : m_entries.at(std::size_t(x - 1)).end;
    return {begin, m_entries.at(std::size_t(x)).end - begin};
}

void SnapshotList::append(const Snapshot &pages, const TextLines &texts)
{
    // `texts` must not view this list's own bytes, which may move as they grow.
    appendPages(m_bytes, pages.pagesRead);
    appendPages(m_bytes, pages.pagesTotal);
    const qsizetype textsBegin = m_bytes.size();
    for (const QByteArrayView rating : std::span(texts).first(kBookCount))
        m_bytes.append(rating).append("\r\n");
    const qsizetype dateBegin = m_bytes.size();
    m_bytes.append(texts[kBookCount]).append("\r\n");
    m_entries.push_back({pages, textsBegin, dateBegin, m_bytes.size()});
}

void SnapshotList::append(const SnapshotList &other)
{
    // Taken before the bytes grow: after 200 bytes, an entry of `other` that ended at 150 ends at
    // 350.
    const qsizetype offset = m_bytes.size();
    m_bytes.append(other.m_bytes);
    for (Entry entry : other.m_entries) {
        entry.textsBegin += offset;
        entry.dateBegin += offset;
        entry.end += offset;
        m_entries.push_back(entry);
    }
}

void SnapshotList::appendInBytes(const Snapshot &pages, qsizetype textsBegin, qsizetype dateBegin, qsizetype end)
{
    m_entries.push_back({pages, textsBegin, dateBegin, end});
}

void SnapshotList::remove(qsizetype x)
{
    // Asked before anything changes, since it needs the entry itself and the one before; an index
    // outside the list throws here and leaves the list whole.
    const auto [begin, length] = linesOf(x);
    m_bytes.remove(begin, length);
    m_entries.erase(m_entries.begin() + x);
    // After the erase, x is the snapshot that followed. If 80 bytes went, its end moves from 260
    // to 180; when the last snapshot was removed, nothing is left to move.
    for (auto later = m_entries.begin() + x; later != m_entries.end(); ++later) {
        later->textsBegin -= length;
        later->dateBegin -= length;
        later->end -= length;
    }
}
