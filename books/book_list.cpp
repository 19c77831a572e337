// SPDX-License-Identifier: GPL-3.0-or-later
#include "books/book_list.h"

using namespace Qt::StringLiterals;

namespace BookList {

const std::array<Book, kBookCount> &books()
{
    // Built at the first call and kept for the rest of the run, so references to it stay valid.
    // The order is that of the slots: index 3 is the book of slot 4.
    static const std::array<Book, kBookCount> list{{
        {u"JavaScript 1.5 - Учебный курс"_s, u"73"_s, u"261"_s, u"9"_s},
        {u"Война и Мир, книга 2"_s, u"0"_s, u"654"_s, u"8"_s},
        {u"Энциклопедия Linux"_s, u"0"_s, u"984"_s, u"*"_s},
        {u"Эффективная работа с PHP4"_s, u"65"_s, u"403"_s, u"9"_s},
        {u"Социология"_s, u"21"_s, u"523"_s, u"8"_s},
        {u"Мастер и Маргарита"_s, u"0"_s, u"1"_s, u"*"_s},
    }};
    return list;
}

QString frameCaption(int book)
{
    // `book` counts from 0, the caption from 1.
    return u"Книжка "_s + QString::number(book + 1);
}

} // namespace BookList
