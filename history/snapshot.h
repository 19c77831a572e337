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

// A snapshot's seven text lines, line ends left off: the ratings of books 0 to 5, then the date-time.
inline constexpr int kTextLineCount = kBookCount + 1;
using TextLines = std::array<QByteArrayView, kTextLineCount>;

// The snapshots of a history in file order, with the bytes of History.ini that hold them, so
// that the history takes little more memory than its file and a rewrite is those bytes with one
// snapshot more or less.
//
// The rules that every operation keeps:
// - bytes() are the snapshots' lines and nothing else: 19 lines a snapshot (six pages read, six
//   totals, six ratings, the date-time), each ending with CR LF.
// - A text line holds no CR; a LF of its own is one of its characters.
// - Each snapshot's entry holds its twelve page counts and where its texts lie in bytes(): its
//   first text line, its date-time line and its end. The first snapshot begins at byte 0, each
//   next one where the one before ends, and the last ends with bytes().
// - Texts are read as slices between those places, so no read leaves bytes(), whatever they hold.
// - A snapshot index outside the list is a fault of the caller: it throws std::out_of_range
//   rather than read beside the list.
class SnapshotList
{
public:
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    // Snapshot x's page counts.
    const Snapshot &operator[](qsizetype x) const { return m_entries.at(std::size_t(x)).pages; }
    const BookPages &pagesRead(qsizetype x) const { return m_entries.at(std::size_t(x)).pages.pagesRead; }

    // The file's bytes for these snapshots.
    const QByteArray &bytes() const { return m_bytes; }
    // The rating of `book`, and the date-time, of snapshot `x`: bytes of the file, line ends left off.
    QByteArrayView rating(qsizetype x, int book) const;
    QByteArrayView histtime(qsizetype x) const;
    // Where snapshot x's 19 lines lie in bytes(): their first byte and their length.
    std::pair<qsizetype, qsizetype> linesOf(qsizetype x) const;

    // Adds a snapshot after the others, its lines written in the program's form.
    void append(const Snapshot &pages, const TextLines &texts);
    // Adds the snapshots of `other` after these.
    void append(const SnapshotList &other);
    // Adds a snapshot whose lines already stand in the bytes to be given to setBytes(), right
    // after the snapshot before: its first text line begins at `textsBegin`, its date-time line
    // at `dateBegin`, and its lines end right before `end`.
    void appendInBytes(const Snapshot &pages, qsizetype textsBegin, qsizetype dateBegin, qsizetype end);
    // Takes `bytes` as the file's bytes for the snapshots added by appendInBytes(); the list
    // shares them with the loaded file's.
    void setBytes(QByteArray bytes) { m_bytes = std::move(bytes); }
    // Removes snapshot `x` and its lines.
    void remove(qsizetype x);
    // Makes room for `count` snapshots.
    void reserve(qsizetype count) { m_entries.reserve(std::size_t(count)); }

private:
    // A snapshot's page counts and where its texts lie in bytes().
    struct Entry
    {
        Snapshot pages;
        qsizetype textsBegin;
        qsizetype dateBegin;
        qsizetype end;
    };

    std::vector<Entry> m_entries;
    QByteArray m_bytes;
};
