// SPDX-License-Identifier: GPL-3.0-or-later
#include "books/book_shelf.h"

#include "books/book_list.h"
#include "history/codepage.h"
#include "history/date_text.h"
#include "history/history_write.h"
#include "history/regular_file.h"
#include "history/save_file.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kMaxTotal = 32767;

// The file's text: UTF-8, with or without its mark, else Windows-1251, in which any bytes are text.
struct FileText
{
    QString text;
    bool utf8 = true;
};

FileText textOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {text, true};
    return {Codepage::decode(bytes), false};
}

// `bytes` with `line` after them, in their text form and with their line ends (CR LF for a new
// file). A title that Windows-1251 cannot hold turns such a file into UTF-8, which holds all it held.
QByteArray withLine(QByteArray bytes, const QString &line)
{
    const QByteArray lineEnd = bytes.contains('\n') && !bytes.contains("\r\n") ? "\n" : "\r\n";
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += lineEnd;
    const FileText read = textOf(bytes);
    if (read.utf8)
        return bytes + line.toUtf8() + lineEnd;
    if (const std::optional<QByteArray> encoded = Codepage::encode(line))
        return bytes + *encoded + lineEnd;
    return read.text.toUtf8() + line.toUtf8() + lineEnd;
}

// What stands at Books.ini: its bytes, null when there is nothing, or why it cannot be read. What
// is not a regular file (a pipe would block the read for good) is never opened.
Result<QByteArray> fileBytes()
{
    const FileRead found = readRegularFile(BookShelf::kFileName);
    if (!found)
        return plainFailure(found.text());
    if (found->kind == EntryKind::Missing)
        return QByteArray();
    if (found->kind != EntryKind::File)
        return plainFailure(u"на его месте не файл, а %1"_s.arg(entryKindName(found->kind)));
    // An empty file is there, and holds no book.
    return found->bytes.isNull() ? QByteArray("") : found->bytes;
}

Failure<> badLine(qsizetype line, const QString &why)
{
    return plainFailure(u"строка %1: %2"_s.arg(line).arg(why));
}

} // namespace

std::optional<qint16> BookShelf::readTotal(QStringView text)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar digit : text) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        value = value * 10 + (digit.unicode() - u'0');
    }
    if (value < 1 || value > kMaxTotal)
        return std::nullopt;
    return qint16(value);
}

namespace {

// A book line taken apart: its slot, its date when it has one, its title and total.
struct BookLine
{
    int slot = 0;
    ShelfBook book;
};

// The slot part of a book line, "N" or "N с <date>" with an optional time after the date: the
// slot's index and the moment its book begins, if it has one.
Result<std::pair<int, std::optional<qint64>>> readSlotPart(QStringView slotPart, const DateReader &reader)
{
    qsizetype digits = 0;
    while (digits < slotPart.size() && slotPart[digits] >= u'0' && slotPart[digits] <= u'9')
        ++digits;
    const int slot = digits == 1 ? slotPart[0].unicode() - u'0' : 0;
    if (slot < 1 || slot > kBookCount)
        return plainFailure(u"номер книжки — не число от 1 до 6"_s);
    const QStringView datePart = slotPart.sliced(digits).trimmed();
    if (datePart.isEmpty())
        return std::pair{slot - 1, std::optional<qint64>()};
    if (!datePart.startsWith(u'с'))
        return plainFailure(u"после номера книжки ожидается «с» и дата"_s);
    const QStringView date = datePart.sliced(1).trimmed();
    const std::optional<qint64> from = reader.seconds(date);
    if (!from)
        return plainFailure(u"«%1» не читается как дата"_s.arg(date));
    return std::pair{slot - 1, from};
}

// A failure's text says why the line cannot be read.
Result<BookLine> readLine(QStringView line, const DateReader &reader)
{
    // The slot part ends at the first ":" after its date and time, and the title at the last ";",
    // so a title may hold both: of the colons, the last one before which the slot part still reads.
    qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return plainFailure(u"нет двоеточия после номера книжки (ожидается «N: название; страниц» или "
                            u"«N с дата: название; страниц»)"_s);
    for (qsizetype next = line.indexOf(u':', colon + 1); next >= 0; next = line.indexOf(u':', next + 1)) {
        if (readSlotPart(line.first(next).trimmed(), reader))
            colon = next;
    }
    const QStringView rest = line.sliced(colon + 1);
    const qsizetype semicolon = rest.lastIndexOf(u';');
    if (semicolon < 0)
        return plainFailure(u"нет точки с запятой перед числом страниц"_s);
    const auto slotPart = readSlotPart(line.first(colon).trimmed(), reader);
    if (!slotPart)
        return slotPart.failure();

    BookLine read{slotPart->first, {}};
    read.book.from = slotPart->second;
    read.book.title = rest.first(semicolon).trimmed().toString();
    if (read.book.title.isEmpty())
        return plainFailure(u"у книжки нет названия"_s);
    const QStringView totalText = rest.sliced(semicolon + 1).trimmed();
    const std::optional<qint16> total = BookShelf::readTotal(totalText);
    if (!total)
        return plainFailure(u"число страниц «%1» — не целое число от 1 до 32767"_s.arg(totalText));
    read.book.total = *total;
    read.book.named = true;
    return read;
}

} // namespace

BookShelf::BookShelf()
{
    const auto &design = BookList::books();
    for (int slot = 0; slot < kBookCount; ++slot)
        m_slots[slot] = {ShelfBook{design[slot].title, design[slot].pagesTotal.toShort(), false, std::nullopt}};
}

int BookShelf::bookAt(int slot, qint64 seconds) const
{
    const std::vector<ShelfBook> &list = books(slot);
    // The first book has no date: it holds from the start.
    const auto after = std::upper_bound(list.begin() + 1, list.end(), seconds,
                                        [](qint64 moment, const ShelfBook &book) { return moment < *book.from; });
    return int(after - list.begin()) - 1;
}

int BookShelf::bookAt(int slot, const QDateTime &moment) const
{
    return bookAt(slot, DateReader::secondsOf(moment));
}

bool BookShelf::hasChanges() const
{
    return std::any_of(m_slots.begin(), m_slots.end(), [](const auto &list) { return list.size() > 1; });
}

Result<BookShelf> BookShelf::parse(QByteArrayView bytes, const DateReader &reader)
{
    BookShelf shelf;
    // The line of each slot's undated book and of its latest dated one, 0 for none yet.
    std::array<qsizetype, kBookCount> undatedLine{};
    std::array<qsizetype, kBookCount> datedLine{};
    std::array<std::vector<ShelfBook>, kBookCount> dated;

    const QString text = textOf(bytes).text;
    qsizetype number = 0;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView content = line.trimmed();
        if (content.isEmpty() || content.startsWith(u'#') || content.startsWith(u';'))
            continue;
        Result<BookLine> taken = readLine(content, reader);
        if (!taken)
            return badLine(number, taken.text());
        BookLine &read = *taken;
        const int slot = read.slot;
        if (!read.book.from) {
            if (undatedLine[slot] != 0)
                return badLine(number, u"у книжки %1 уже есть строка без даты, строка %2"_s.arg(slot + 1).arg(undatedLine[slot]));
            undatedLine[slot] = number;
            shelf.m_slots[slot].front() = std::move(read.book);
            continue;
        }
        // Books of one day follow each other in the file's order: the later line holds from then.
        if (!dated[slot].empty() && *read.book.from < *dated[slot].back().from)
            return badLine(number, u"дата раньше, чем у той же книжки %1 в строке %2"_s.arg(slot + 1).arg(datedLine[slot]));
        datedLine[slot] = number;
        dated[slot].push_back(std::move(read.book));
    }
    for (int slot = 0; slot < kBookCount; ++slot)
        shelf.m_slots[slot].insert(shelf.m_slots[slot].end(), dated[slot].begin(), dated[slot].end());
    return shelf;
}

Result<BookShelf> BookShelf::load(const QLocale &locale, const Clock &clock)
{
    const Result<QByteArray> bytes = fileBytes();
    if (!bytes)
        return bytes.failure();
    // Without the file no date is read: the design's books need no reader.
    if (bytes->isNull())
        return BookShelf();
    return parse(*bytes, DateReader(locale, clock));
}

QByteArray BookShelf::withLinesOf(QByteArray bytes, QByteArrayView other, QStringList &added)
{
    const auto linesOf = [](const QString &text) {
        QStringList lines;
        for (QStringView line : QStringTokenizer(text, u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            lines << line.toString();
        }
        return lines;
    };
    const QStringList own = linesOf(textOf(bytes).text);
    QSet<QString> held(own.begin(), own.end());
    for (const QString &line : linesOf(textOf(other).text)) {
        if (line.trimmed().isEmpty() || held.contains(line))
            continue;
        held.insert(line);
        added << line;
        bytes = withLine(std::move(bytes), line);
    }
    return bytes;
}

Result<BegunBook> BookShelf::beginBook(int slot, const QDateTime &moment, const QString &title, qint16 total,
                                       const QLocale &locale, const Clock &clock)
{
    // One change of Books.ini at a time among the copies of the program, from its read to its write.
    WriteLock lock(kFileName);
    if (const Result<void> locked = lock.lock(); !locked)
        return locked.failure();
    const Result<QByteArray> before = fileBytes();
    if (!before)
        return before.failure();
    const DateReader reader(locale, clock);
    if (const Result<BookShelf> shelf = parse(*before, reader); !shelf)
        return shelf.failure();
    const QString line = u"%1 с %2: %3; %4"_s.arg(slot + 1)
                             .arg(moment.toString(u"yyyy-MM-dd HH:mm:ss"_s), title.trimmed())
                             .arg(total);
    const QByteArray bytes = withLine(*before, line);
    Result<BookShelf> shelf = parse(bytes, reader);
    if (!shelf)
        return shelf.failure();
    const Result<Saved> saved = saveFile(kFileName, {bytes});
    if (!saved)
        return saved.failure();
    return BegunBook{std::move(shelf).value(), saved->notices(kFileTitle)};
}
