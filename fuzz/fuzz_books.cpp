// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the reading of Books.ini on arbitrary bytes. A crash, a sanitizer report or
// an abort() below is a fault; the promises checked are those the windows rely on: every slot
// has its first book without a date and its later ones in date order, each with a title and a
// total of 1 to 32767, and the book of a moment is one of the slot's.

#include "books/book_shelf.h"
#include "history/date_text.h"

#include <QDateTime>

#include <cstdint>
#include <limits>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const DateReader reader(QLocale(QLocale::Russian, QLocale::Russia),
                                   [] { return QDateTime(QDate(2026, 12, 21), QTime(23, 15, 40)); });
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto shelf = BookShelf::parse(bytes, reader);
    if (!shelf) {
        if (shelf.text().isEmpty())
            std::abort();
        return 0;
    }
    for (int slot = 0; slot < kBookCount; ++slot) {
        const std::vector<ShelfBook> &books = shelf->books(slot);
        if (books.empty() || books.front().from)
            std::abort();
        for (std::size_t index = 0; index < books.size(); ++index) {
            const ShelfBook &book = books[index];
            if (book.title.isEmpty() || book.title != book.title.trimmed() || book.total < 1)
                std::abort();
            if (index > 0 && (!book.from || (index > 1 && *book.from < *books[index - 1].from)))
                std::abort();
        }
        const int atEnd = shelf->bookAt(slot, std::numeric_limits<qint64>::max());
        if (atEnd != int(books.size()) - 1 || shelf->bookAt(slot, std::numeric_limits<qint64>::min()) != 0)
            std::abort();
    }
    return 0;
}
