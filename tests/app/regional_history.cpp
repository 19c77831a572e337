// SPDX-License-Identifier: GPL-3.0-or-later
// Writes and reads the history in the current folder under the session's own regional settings,
// as the program does, for the tests that run it under a mix of them.
//   regional_history add MOMENT PAGES   appends a snapshot taken at MOMENT ("2003-04-29T13:02:03"),
//                                       with PAGES more read of the first book than in the last one
//   regional_history pace FROM TO       prints the pace from snapshot FROM to TO, as the period
//                                       window shows it
// The clock stands at 21 December 2026, for a two-digit year.

#include "history/history_store.h"
#include "report/period_pace.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

int add(HistoryStore &store, const QDateTime &moment, int morePages, QTextStream &out)
{
    const qint16 last = qint16(store.quantity() - 1);
    const Snapshot snapshot = store.snapshot(last);
    bool filled = store.AddDataToArray(u"histtime"_s, 0, moment).ok();
    for (qint16 book = 0; book < kBookCount; ++book) {
        const int read = snapshot.pagesRead[book] + (book == 0 ? morePages : 0);
        filled = filled && store.AddDataToArray(u"PagesRead"_s, book, read).ok()
                 && store.AddDataToArray(u"PagesTotal"_s, book, snapshot.pagesTotal[book]).ok()
                 && store.AddDataToArray(u"Rating"_s, book, store.GetDataFromArray(u"Rating", last, book).value()).ok();
    }
    if (!filled) {
        out << "pending entry refused\n";
        return 2;
    }
    if (const auto written = store.WriteToFile(); !written) {
        out << "failed: " << written.text() << '\n';
        return 1;
    }
    out << "ok\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QTextStream out(stdout);

    HistoryStore store(QLocale::system(), [] { return QDateTime(QDate(2026, 12, 21), QTime(23, 15)); });
    if (!store.ReadFromFile() || store.quantity() == 0) {
        out << "load failed\n";
        return 2;
    }
    if (arguments.size() == 3 && arguments[0] == u"add") {
        const QDateTime moment = QDateTime::fromString(arguments[1], Qt::ISODate);
        return add(store, moment, arguments[2].toInt(), out);
    }
    if (arguments.size() == 3 && arguments[0] == u"pace") {
        out << periodPace(store, qint16(arguments[1].toInt()), qint16(arguments[2].toInt())).rate << '\n';
        return 0;
    }
    out << "usage: regional_history add MOMENT PAGES | pace FROM TO\n";
    return 2;
}
