// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

// The six books of the history, numbered 0 to 5.
inline constexpr int kBookCount = 6;

// One recorded moment of the history. Its rating and date-time texts are kept by the list it
// belongs to, as the file's bytes, so a rewrite gives them back unchanged.
struct Snapshot
{
    std::array<qint16, kBookCount> pagesRead{};
    std::array<qint16, kBookCount> pagesTotal{};
    // Where the snapshot's texts begin in its list's text bytes.
    qsizetype textsBegin = 0;
};

// The snapshots of a history in file order, with their texts: six ratings and the date-time
// each, held back to back as the file's lines with CR LF. A text apiece would cost an allocation
// and a header of its own; the largest history has 229,369 of them.
class SnapshotList
{
public:
    qsizetype size() const { return qsizetype(m_snapshots.size()); }
    bool empty() const { return m_snapshots.empty(); }
    const Snapshot &operator[](qsizetype x) const { return m_snapshots[std::size_t(x)]; }

    // The rating of `book`, and the date-time, of snapshot `x`: bytes of the file, line ends left off.
    QByteArrayView rating(qsizetype x, int book) const { return textLine(x, book); }
    QByteArrayView histtime(qsizetype x) const { return textLine(x, kBookCount); }
    // Snapshot x's seven text lines with their CR LF line ends, as the program writes them.
    QByteArrayView textLines(qsizetype x) const;

    // Adds a snapshot whose texts are `textLines`: seven lines, each ending with CR LF.
    void append(const std::array<qint16, kBookCount> &pagesRead, const std::array<qint16, kBookCount> &pagesTotal,
                QByteArrayView textLines);
    // Removes snapshot `x` and its texts.
    void remove(qsizetype x);
    // Makes room for `count` snapshots with `textBytes` bytes of texts in all.
    void reserve(qsizetype count, qsizetype textBytes);
    // Removes every snapshot; the list keeps its memory for the next ones.
    void clear();
    // The bytes of every snapshot's texts together.
    qsizetype textBytes() const { return m_texts.size(); }

private:
    QByteArrayView textLine(qsizetype x, int line) const;

    std::vector<Snapshot> m_snapshots;
    QByteArray m_texts;
};
