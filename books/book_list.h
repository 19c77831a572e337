// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/snapshot.h"

#include <QString>

#include <array>

// The six books, fixed in the design of the entry and period statistics windows. The entry
// window's design texts are the values of the very first snapshot.
namespace BookList {

// One book as the windows first show it, each field in the text of its box.
struct Book
{
    QString title;
    QString pagesRead;
    QString pagesTotal;
    QString rating;
};

const std::array<Book, kBookCount> &books();

// "Книжка 1" to "Книжка 6".
QString frameCaption(int book);

} // namespace BookList
