// SPDX-License-Identifier: GPL-3.0-or-later
// Writes books.html in the current folder the way "HTML" does, for the period from the first
// snapshot of History.ini to the second, for the tests that watch the write from outside the
// process. Stdout ends with "ok" once the page is written.
#include "books/book_list.h"
#include "history/history_store.h"
#include "report/books_page.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    HistoryStore store(QLocale(QLocale::Russian, QLocale::Russia));
    if (!store.ReadFromFile() || store.quantity() < 2)
        return 2;
    BooksPageInput input{.store = store, .per1_index = 0, .per2_index = 0, .titles = {}, .shownRatings = {}};
    for (int book = 0; book < kBookCount; ++book) {
        input.titles[book] = BookList::books()[book].title;
        input.shownRatings[book] = store.GetDataFromArray(u"Rating"_s, 1, qint16(book)).value();
    }
    if (!saveBooksPage(input))
        return 1;
    std::puts("ok");
    return 0;
}
