// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the history in the current folder the way the program does, for the tests that run the
// write in a process of its own (under a file-size limit, or killed half-way).
//   history_writer add [T]    loads History.ini and appends one snapshot, taken at the ISO
//                             date-time T (22.12.2026 1:02:03 without it)
//   history_writer delete K   loads History.ini and rewrites it without snapshot K
// It says "writing" on stderr once the history is loaded and the write begins, so that a test can
// aim its kill at the write; stdout ends with "ok" once the write is done.

#include "history/history_store.h"
#include "history/save_file.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // As the program does at start.
    letWritesFailPastTheFileSizeLimit();
    const QStringList arguments = app.arguments().mid(1);
    QTextStream out(stdout);

    HistoryStore store(QLocale(QLocale::Russian, QLocale::Russia),
                       [] { return QDateTime(QDate(2026, 12, 21), QTime(23, 15)); });
    const HistoryFile::LoadResult loaded = store.ReadFromFile();
    // As after an analysis that could not use the file: the write starts a history of its own,
    // with the file set aside. Only what is no file is never written over.
    if (!loaded && loaded.kind() == HistoryFile::LoadFailure::NotAFile) {
        out << "load failed\n";
        return 2;
    }

    const auto announce = [] {
        std::fputs("writing\n", stderr);
        std::fflush(stderr);
    };
    std::optional<Result<Written, WriteFailure>> result;
    if (arguments.value(0) == u"add") {
        const QDateTime taken = arguments.size() > 1 ? QDateTime::fromString(arguments.at(1), Qt::ISODate)
                                                     : QDateTime(QDate(2026, 12, 22), QTime(1, 2, 3));
        bool filled = store.AddDataToArray(u"histtime"_s, 0, taken).ok();
        for (qint16 book = 0; book < kBookCount; ++book) {
            filled = filled && store.AddDataToArray(u"PagesRead"_s, book, store.quantity() + book).ok()
                     && store.AddDataToArray(u"PagesTotal"_s, book, 1000).ok()
                     && store.AddDataToArray(u"Rating"_s, book, u"*"_s).ok();
        }
        if (!filled) {
            out << "pending entry refused\n";
            return 2;
        }
        announce();
        result = store.WriteToFile();
    } else if (arguments.value(0) == u"delete" && arguments.size() == 2) {
        announce();
        result = store.WriteWithout(qint16(arguments.at(1).toInt()));
    } else {
        out << "usage: history_writer add [T] | delete K\n";
        return 2;
    }
    if (!*result) {
        out << "failed: " << result->text() << '\n';
        return 1;
    }
    out << "ok" << Qt::endl;
    return 0;
}
