// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QDateTime>
#include <QRandomGenerator>

// Histories as History.ini holds them, for the tests.
namespace Fixtures {

// The moment the tests' clocks stand at.
inline QDateTime lateEvening()
{
    return QDateTime(QDate(2026, 12, 21), QTime(23, 15, 40));
}

inline QByteArray lines(const QByteArrayList &texts)
{
    QByteArray bytes;
    for (const QByteArray &text : texts)
        bytes += text + "\r\n";
    return bytes;
}

// Two snapshots of the six books: 176 bytes.
inline QByteArray twoSnapshots()
{
    return lines({"73", "0", "0", "65", "21", "0", "261", "654", "984", "403", "523", "1",
                  "9", "8", "*", "9", "8", "*", "19.04.2003 0:03:56",
                  "98", "0", "12", "65", "40", "0", "261", "654", "984", "403", "523", "1",
                  "9", "8", "7", "9", "8", "*", "20.04.2003 21:15:02"});
}

// One snapshot whose books have read `read` + book pages of 1000, dated by `date`.
inline QByteArray snapshot(int read, const QByteArray &date)
{
    QByteArrayList texts;
    for (int book = 0; book < 6; ++book)
        texts << QByteArray::number(read + book);
    for (int book = 0; book < 6; ++book)
        texts << "1000";
    texts << "9" << "8" << "7" << "*" << "10" << "0" << date;
    return lines(texts);
}

// One snapshot with these pages read and totals of the six books, dated by `date`.
inline QByteArray snapshotOf(const QList<int> &read, const QList<int> &total, const QByteArray &date)
{
    QByteArrayList texts;
    for (const int pages : read + total)
        texts << QByteArray::number(pages);
    texts << "9" << "8" << "7" << "*" << "10" << "0" << date;
    return lines(texts);
}

// A history in which book 3 changes: "Энциклопедия Linux", read to its end on 09.05.2024, gives
// way on 10.05.2024 to a book of 241 pages (booksWithChange()), begun at 0.
inline QByteArray changeOfBook()
{
    const QList<int> before{261, 654, 984, 403, 523, 1};
    const QList<int> after{261, 654, 241, 403, 523, 1};
    return snapshotOf({73, 0, 900, 65, 21, 0}, before, "08.05.2024 20:00:00")
           + snapshotOf({80, 0, 984, 65, 30, 0}, before, "09.05.2024 21:00:00")
           + snapshotOf({90, 0, 40, 70, 30, 0}, after, "11.05.2024 22:00:00")
           + snapshotOf({100, 0, 120, 80, 40, 0}, after, "14.05.2024 10:00:00");
}

// The Books.ini of changeOfBook(), in UTF-8: a title with the marks of HTML and a letter that
// Windows-1251 has no place for.
inline QByteArray booksWithChange()
{
    return QStringLiteral("# Мои книжки\r\n3: Энциклопедия Linux; 984\r\n"
                          "3 с 10.05.2024: Пикник «на обочине» & <Ω>; 241\r\n").toUtf8();
}

// Six books of the greatest size, each read from its first page to its last: 196,602 pages read,
// 0 remaining.
inline QByteArray sixBiggestBooks()
{
    const QList<int> total(6, 32767);
    return snapshotOf(QList<int>(6, 0), total, "01.01.2024 0:00:00")
           + snapshotOf(total, total, "02.01.2024 0:00:00");
}

// Book 1 read whole three times over, a new book of the greatest size begun on each of the next
// two days (biggestBooksReplaced()), the other books of 100 pages untouched: 98,301 pages read,
// 500 remaining.
inline QByteArray biggestBooksReplaced()
{
    const QList<int> total{32767, 100, 100, 100, 100, 100};
    const QList<int> whole{32767, 0, 0, 0, 0, 0};
    return snapshotOf(QList<int>(6, 0), total, "01.01.2024 10:00:00")
           + snapshotOf(whole, total, "01.01.2024 20:00:00") + snapshotOf(whole, total, "02.01.2024 20:00:00")
           + snapshotOf(whole, total, "03.01.2024 20:00:00");
}

// The Books.ini of biggestBooksReplaced(), in UTF-8.
inline QByteArray biggestBooksOfSlot1()
{
    return QStringLiteral("1: Аз; 32767\r\n1 с 02.01.2024: Буки; 32767\r\n1 с 03.01.2024: Веди; 32767\r\n").toUtf8();
}

// `count` snapshots dated "d0", "d1", ..., one page more in each (up to a thousand).
inline QByteArray history(int count)
{
    QByteArray bytes;
    bytes.reserve(count * 70);
    for (int index = 0; index < count; ++index)
        bytes += snapshot(index % 1000, "d" + QByteArray::number(index));
    return bytes;
}

// The line of a file at `index`, counting from 0, without its line end: every line ends with
// CR LF, and a LF alone is one of its characters.
inline QByteArray lineAt(const QByteArray &bytes, int index)
{
    qsizetype begin = 0;
    for (int line = 0; line < index && begin >= 0; ++line) {
        const qsizetype end = bytes.indexOf("\r\n", begin);
        begin = end < 0 ? -1 : end + 2;
    }
    if (begin < 0)
        return {};
    const qsizetype end = bytes.indexOf("\r\n", begin);
    return bytes.mid(begin, end < 0 ? -1 : end - begin);
}

inline int lineCount(const QByteArray &bytes)
{
    return int(bytes.count("\r\n"));
}

// The first `count` lines of a file in the program's own form, each with its line end.
inline QByteArray firstLines(const QByteArray &bytes, int count)
{
    qsizetype end = 0;
    for (int line = 0; line < count; ++line)
        end = bytes.indexOf("\r\n", end) + 2;
    return bytes.left(end);
}

// Bytes without meaning, the same for the same seed.
inline QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace Fixtures
