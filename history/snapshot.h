// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <utility>
#include <vector>

// The six books of the history, numbered 0 to 5.
inline constexpr int kBookCount = 6;

using BookPages = std::array<qint16, kBookCount>;

// The page counts of one recorded moment of the history. Its rating and date-time texts stay in
// the bytes of the list it belongs to, so a rewrite gives them back unchanged.
struct Snapshot
{
    BookPages pagesRead{};
    BookPages pagesTotal{};
};

// The snapshots of a history in file order, with the bytes of History.ini that hold them: 19
// lines a snapshot, each ending with CR LF, as the program writes them. The texts are read as
// slices of those bytes, so the history takes little more memory than its file, and a rewrite
// is those bytes with one snapshot more or less.
class SnapshotList
{
public:
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    // Snapshot x's page counts. The pages read are held for every snapshot, for the chart reads
    // them all; the totals, which only a period's two snapshots need, are read from its lines.
    Snapshot operator[](qsizetype x) const;
    const BookPages &pagesRead(qsizetype x) const { return m_entries[std::size_t(x)].pagesRead; }

    // The file's bytes for these snapshots.
    const QByteArray &bytes() const { return m_bytes; }
    // The rating of `book`, and the date-time, of snapshot `x`: bytes of the file, line ends left off.
    QByteArrayView rating(qsizetype x, int book) const { return textLine(x, book); }
    QByteArrayView histtime(qsizetype x) const { return textLine(x, kBookCount); }
    // Where snapshot x's 19 lines lie in bytes(): their first byte and their length.
    std::pair<qsizetype, qsizetype> linesOf(qsizetype x) const;

    // Adds a snapshot whose texts are `textLines`: seven lines, each ending with CR LF. Its lines
    // are written after the others'.
    void append(const BookPages &pagesRead, const BookPages &pagesTotal, QByteArrayView textLines);
    // Adds the snapshots of `other` after these.
    void append(const SnapshotList &other);
    // Adds a snapshot whose lines already stand in the bytes given to setBytes(), its date-time
    // line beginning at `dateBegin` and its lines ending right before `end`.
    void appendInBytes(const BookPages &pagesRead, qsizetype dateBegin, qsizetype end);
    // Takes `bytes` as the file's bytes for the snapshots the list holds and those it is given by
    // appendInBytes(). Qt's implicit sharing makes this no copy.
    void setBytes(QByteArray bytes) { m_bytes = std::move(bytes); }
    // Removes snapshot `x` and its lines.
    void remove(qsizetype x);
    // Makes room for `count` snapshots.
    void reserve(qsizetype count) { m_entries.reserve(std::size_t(count)); }
    // Removes every snapshot and gives up the bytes, for a read of the file into their memory.
    QByteArray release();

private:
    struct Entry
    {
        BookPages pagesRead;
        // The length of the snapshot's date-time line, the last of its lines, which the chart
        // reads of every snapshot; it takes what would be padding. A line too long for it is
        // looked for in the bytes (kLongDate).
        quint32 dateLength;
        // Where the snapshot's lines end in the list's bytes.
        qsizetype end;
    };
    static constexpr quint32 kLongDate = 0xffffffff;

    // The entry of a snapshot whose date-time line begins at `dateBegin` and whose lines end right
    // before `end`.
    static Entry makeEntry(const BookPages &pagesRead, qsizetype dateBegin, qsizetype end);

    // Text line `line` of snapshot x, 0 to 5 its ratings and 6 its date-time.
    QByteArrayView textLine(qsizetype x, int line) const;
    // Where snapshot x's date-time line begins.
    qsizetype dateBegin(qsizetype x) const;
    // Where the first of snapshot x's six total lines begins, right before its texts.
    qsizetype totalsBegin(qsizetype x) const;
    // Where the line whose CR is at `lineEnd` begins; it is not a snapshot's first.
    qsizetype lineBeginOf(qsizetype lineEnd) const;

    std::vector<Entry> m_entries;
    QByteArray m_bytes;
};
