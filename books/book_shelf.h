// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/clock.h"
#include "history/result.h"
#include "history/snapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class DateReader;
struct BegunBook;

// One book of a slot as Books.ini names it, or as the design gives it.
struct ShelfBook
{
    QString title;
    qint16 total = 0;
    // Books.ini names it; the design's book of a slot without an undated line is not named.
    bool named = false;
    // The moment it begins at, in the date reader's seconds: the midnight of a line without a
    // time; nothing for the slot's first book.
    std::optional<qint64> from;
};

// The user's books, read from Books.ini beside History.ini: for each of the six slots its first
// book, from the start of the history, then the books that followed it, in date order. Without
// the file each slot holds the design's book throughout.
class BookShelf
{
public:
    static inline const QString kFileName = QStringLiteral("Books.ini");
    // The file as the messages of its writes name it, after their first word, "Файл".
    static inline const QString kFileTitle = QStringLiteral("списка книжек Books.ini");

    // The design's six books.
    BookShelf();

    // The books of `slot` (0 to 5), the first one first; never empty.
    const std::vector<ShelfBook> &books(int slot) const { return m_slots[std::size_t(slot)]; }
    const ShelfBook &book(int slot, int index) const { return books(slot)[std::size_t(index)]; }
    // The book of `slot` at `seconds`: the last one that begins at or before then.
    int bookAt(int slot, qint64 seconds) const;
    // The same at a moment of the clock.
    int bookAt(int slot, const QDateTime &moment) const;
    // Whether a slot changes its book at some date.
    bool hasChanges() const;
    // A book's total as Books.ini holds it: a whole number from 1 to 32767 in plain digits.
    static std::optional<qint16> readTotal(QStringView text);

    // Reads the text of Books.ini; the first of its faults is the failure, told with its line.
    static Result<BookShelf> parse(QByteArrayView bytes, const DateReader &reader);
    // Books.ini in the current folder, its dates read under `locale`; the design's books when
    // there is none.
    static Result<BookShelf> load(const QLocale &locale, const Clock &clock);
    // The bytes of a Books.ini with each line of `other` that they do not hold yet after their own,
    // in their text form and line ends, as beginBook() adds a line; `added` is given those lines.
    // Blank lines are not added.
    static QByteArray withLinesOf(QByteArray bytes, QByteArrayView other, QStringList &added);
    // Adds to Books.ini the line of a book of `total` pages that `slot` begins at `moment`, to the
    // second ("4 с 2027-01-03 18:40:05: Пикник; 250"), in the file's own text form and line ends,
    // and replaces the file as the history is replaced. Nothing is written when the file cannot be
    // read, or would not read with the line (a later book of the slot already there), or the
    // write fails.
    static Result<BegunBook> beginBook(int slot, const QDateTime &moment, const QString &title, qint16 total,
                                      const QLocale &locale, const Clock &clock);

private:
    std::array<std::vector<ShelfBook>, kBookCount> m_slots;
};

// A book begun in Books.ini: the shelf the file then holds, and what the user is told besides (a
// folder that may not have reached the disk).
struct BegunBook
{
    BookShelf shelf;
    QStringList notices;
};
