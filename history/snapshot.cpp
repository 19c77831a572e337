// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/snapshot.h"

#include "history/text_forms.h"

#include <charconv>

namespace {

// The longest pages line the program writes: "-32768" and CR LF.
constexpr qsizetype kMaxPagesLine = 8;

qsizetype pagesLinesSize(const Snapshot &snapshot)
{
    qsizetype size = 0;
    for (const qint16 pages : snapshot.pagesRead)
        size += TextForms::plainPagesLength(pages) + 2;
    for (const qint16 pages : snapshot.pagesTotal)
        size += TextForms::plainPagesLength(pages) + 2;
    return size;
}

void appendPages(QByteArray &bytes, const std::array<qint16, kBookCount> &pages)
{
    for (const qint16 value : pages) {
        char line[kMaxPagesLine];
        char *end = std::to_chars(line, line + kMaxPagesLine, value).ptr;
        *end++ = '\r';
        *end++ = '\n';
        bytes.append(line, end - line);
    }
}

} // namespace

std::pair<qsizetype, qsizetype> SnapshotList::linesOf(qsizetype x) const
{
    const auto beginOf = [this](qsizetype y) { return (*this)[y].textsBegin - pagesLinesSize((*this)[y]); };
    const qsizetype begin = beginOf(x);
    const qsizetype end = x + 1 < size() ? beginOf(x + 1) : m_bytes.size();
    return {begin, end - begin};
}

QByteArrayView SnapshotList::textLine(qsizetype x, int line) const
{
    // Every line ends with CR LF and holds no CR of its own.
    const char *begin = m_bytes.constData() + (*this)[x].textsBegin;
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
    appendPages(m_bytes, pagesRead);
    appendPages(m_bytes, pagesTotal);
    m_snapshots.push_back({pagesRead, pagesTotal, m_bytes.size()});
    m_bytes.append(textLines);
}

void SnapshotList::append(const SnapshotList &other)
{
    const qsizetype offset = m_bytes.size();
    m_bytes.append(other.m_bytes);
    for (Snapshot snapshot : other.m_snapshots) {
        snapshot.textsBegin += offset;
        m_snapshots.push_back(snapshot);
    }
}

void SnapshotList::appendInBytes(const std::array<qint16, kBookCount> &pagesRead,
                                 const std::array<qint16, kBookCount> &pagesTotal, qsizetype textsBegin)
{
    m_snapshots.push_back({pagesRead, pagesTotal, textsBegin});
}

void SnapshotList::remove(qsizetype x)
{
    const auto [begin, length] = linesOf(x);
    m_bytes.remove(begin, length);
    m_snapshots.erase(m_snapshots.begin() + x);
    for (auto later = m_snapshots.begin() + x; later != m_snapshots.end(); ++later)
        later->textsBegin -= length;
}

QByteArray SnapshotList::release()
{
    m_snapshots.clear();
    return std::exchange(m_bytes, {});
}
