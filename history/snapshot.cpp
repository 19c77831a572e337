// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/snapshot.h"

QByteArrayView SnapshotList::textLines(qsizetype x) const
{
    const qsizetype begin = (*this)[x].textsBegin;
    const qsizetype end = x + 1 < size() ? (*this)[x + 1].textsBegin : m_texts.size();
    return QByteArrayView(m_texts).sliced(begin, end - begin);
}

QByteArrayView SnapshotList::textLine(qsizetype x, int line) const
{
    // Every line ends with CR LF and holds no CR of its own.
    const char *begin = m_texts.constData() + (*this)[x].textsBegin;
    for (; line > 0; --line) {
        while (*begin != '\r')
            ++begin;
        begin += 2;
    }
    const char *end = begin;
    while (*end != '\r')
        ++end;
    return QByteArrayView(begin, end - begin);
}

void SnapshotList::append(const std::array<qint16, kBookCount> &pagesRead,
                          const std::array<qint16, kBookCount> &pagesTotal, QByteArrayView textLines)
{
    m_snapshots.push_back({pagesRead, pagesTotal, m_texts.size()});
    m_texts.append(textLines);
}

void SnapshotList::remove(qsizetype x)
{
    const qsizetype begin = (*this)[x].textsBegin;
    const qsizetype length = textLines(x).size();
    m_texts.remove(begin, length);
    m_snapshots.erase(m_snapshots.begin() + x);
    for (auto later = m_snapshots.begin() + x; later != m_snapshots.end(); ++later)
        later->textsBegin -= length;
}

void SnapshotList::reserve(qsizetype count, qsizetype textBytes)
{
    m_snapshots.reserve(std::size_t(count));
    // With an eighth to spare, as the store's file bytes, for a history that grows.
    if (m_texts.capacity() < textBytes)
        m_texts.reserve(textBytes + textBytes / 8);
}

void SnapshotList::clear()
{
    m_snapshots.clear();
    m_texts.resize(0);
}
