// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/snapshot.h"

#include "history/text_forms.h"

#include <charconv>
#include <cstring>

namespace {

// The longest pages line the program writes: "-32768" and CR LF.
constexpr qsizetype kMaxPagesLine = 8;

// The bytes of a snapshot's six lines of `pages`, with their line ends.
qsizetype linesSize(const BookPages &pages)
{
    qsizetype size = 0;
    for (const qint16 value : pages)
        size += TextForms::plainPagesLength(value) + 2;
    return size;
}

void appendPages(QByteArray &bytes, const BookPages &pages)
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

Snapshot SnapshotList::operator[](qsizetype x) const
{
    Snapshot snapshot{pagesRead(x), {}};
    // The lines are the program's own: a plain page count and CR LF each.
    QByteArrayView lines = QByteArrayView(m_bytes).sliced(totalsBegin(x));
    for (qint16 &total : snapshot.pagesTotal) {
        const TextForms::PlainPages pages = *TextForms::plainPagesAt(lines);
        total = pages.value;
        lines = lines.sliced(pages.length + 2);
    }
    return snapshot;
}

qsizetype SnapshotList::lineBeginOf(qsizetype lineEnd) const
{
    // The line before ends with CR LF; a text may hold a LF of its own, but never a CR.
    const char *const bytes = m_bytes.constData();
    const char *feed = bytes + lineEnd;
    do
        feed = static_cast<const char *>(memrchr(bytes, '\n', size_t(feed - bytes)));
    while (feed[-1] != '\r');
    return feed + 1 - bytes;
}

qsizetype SnapshotList::dateBegin(qsizetype x) const
{
    const Entry &entry = m_entries[std::size_t(x)];
    if (entry.dateLength == kLongDate)
        return lineBeginOf(entry.end - 2);
    return entry.end - 2 - entry.dateLength;
}

qsizetype SnapshotList::totalsBegin(qsizetype x) const
{
    // Back over the six ratings and the six totals from the date line, each line with CR LF.
    qsizetype begin = dateBegin(x);
    for (int line = 0; line < kBookCount + kBookCount; ++line)
        begin = lineBeginOf(begin - 2);
    return begin;
}

std::pair<qsizetype, qsizetype> SnapshotList::linesOf(qsizetype x) const
{
    const qsizetype begin = totalsBegin(x) - linesSize(pagesRead(x));
    return {begin, m_entries[std::size_t(x)].end - begin};
}

QByteArrayView SnapshotList::textLine(qsizetype x, int line) const
{
    // The date-time line is the snapshot's last, and each rating one more line before it.
    qsizetype lineEnd = m_entries[std::size_t(x)].end - 2;
    qsizetype begin = dateBegin(x);
    for (int back = kBookCount; back > line; --back) {
        lineEnd = begin - 2;
        begin = lineBeginOf(lineEnd);
    }
    return QByteArrayView(m_bytes).sliced(begin, lineEnd - begin);
}

SnapshotList::Entry SnapshotList::makeEntry(const BookPages &pagesRead, qsizetype dateBegin, qsizetype end)
{
    const qsizetype dateLength = end - 2 - dateBegin;
    return {pagesRead, dateLength < qsizetype(kLongDate) ? quint32(dateLength) : kLongDate, end};
}

void SnapshotList::append(const BookPages &pagesRead, const BookPages &pagesTotal, QByteArrayView textLines)
{
    appendPages(m_bytes, pagesRead);
    appendPages(m_bytes, pagesTotal);
    m_bytes.append(textLines);
    m_entries.push_back(makeEntry(pagesRead, lineBeginOf(m_bytes.size() - 2), m_bytes.size()));
}

void SnapshotList::append(const SnapshotList &other)
{
    const qsizetype offset = m_bytes.size();
    m_bytes.append(other.m_bytes);
    for (Entry entry : other.m_entries) {
        entry.end += offset;
        m_entries.push_back(entry);
    }
}

void SnapshotList::appendInBytes(const BookPages &pagesRead, qsizetype dateBegin, qsizetype end)
{
    m_entries.push_back(makeEntry(pagesRead, dateBegin, end));
}

void SnapshotList::remove(qsizetype x)
{
    const auto [begin, length] = linesOf(x);
    m_bytes.remove(begin, length);
    m_entries.erase(m_entries.begin() + x);
    for (auto later = m_entries.begin() + x; later != m_entries.end(); ++later)
        later->end -= length;
}

QByteArray SnapshotList::release()
{
    m_entries.clear();
    return std::exchange(m_bytes, {});
}
