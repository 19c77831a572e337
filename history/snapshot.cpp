// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/snapshot.h"

#include "history/text_forms.h"

#include <charconv>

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

qsizetype SnapshotList::totalsBegin(qsizetype x) const
{
    // Six lines back from the texts, each ending with CR LF and the one before with its LF.
    qsizetype begin = m_entries[std::size_t(x)].textsBegin;
    for (int line = 0; line < kBookCount; ++line) {
        begin -= 2;
        while (m_bytes[begin - 1] != '\n')
            --begin;
    }
    return begin;
}

std::pair<qsizetype, qsizetype> SnapshotList::linesOf(qsizetype x) const
{
    const auto beginOf = [this](qsizetype y) { return totalsBegin(y) - linesSize(pagesRead(y)); };
    const qsizetype begin = beginOf(x);
    const qsizetype end = x + 1 < size() ? beginOf(x + 1) : m_bytes.size();
    return {begin, end - begin};
}

QByteArrayView SnapshotList::textLine(qsizetype x, int line) const
{
    // Every line ends with CR LF and holds no CR of its own.
    const char *begin = m_bytes.constData() + m_entries[std::size_t(x)].textsBegin;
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

void SnapshotList::append(const BookPages &pagesRead, const BookPages &pagesTotal, QByteArrayView textLines)
{
    appendPages(m_bytes, pagesRead);
    appendPages(m_bytes, pagesTotal);
    m_entries.push_back({pagesRead, m_bytes.size()});
    m_bytes.append(textLines);
}

void SnapshotList::append(const SnapshotList &other)
{
    const qsizetype offset = m_bytes.size();
    m_bytes.append(other.m_bytes);
    for (Entry entry : other.m_entries) {
        entry.textsBegin += offset;
        m_entries.push_back(entry);
    }
}

void SnapshotList::appendInBytes(const BookPages &pagesRead, qsizetype textsBegin)
{
    m_entries.push_back({pagesRead, textsBegin});
}

void SnapshotList::remove(qsizetype x)
{
    const auto [begin, length] = linesOf(x);
    m_bytes.remove(begin, length);
    m_entries.erase(m_entries.begin() + x);
    for (auto later = m_entries.begin() + x; later != m_entries.end(); ++later)
        later->textsBegin -= length;
}

QByteArray SnapshotList::release()
{
    m_entries.clear();
    return std::exchange(m_bytes, {});
}
