// SPDX-License-Identifier: GPL-3.0-or-later
// Presses "Проанализировать" on the main window over the history in the current folder, as the
// user does, and prints the text of every message box it shows, each followed by a line "----",
// for the tests that run the analysis in a process of its own beside other programs.

#include "driver/window_driver.h"
#include "ui/history_form.h"

#include <QApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    WindowDriver::MessageAnswerer messages;
    HistoryForm form(QLocale(QLocale::Russian, QLocale::Russia),
                     [] { return QDateTime(QDate(2027, 1, 6), QTime(12, 0)); });
    form.show();
    if (!WindowDriver::click(&form, u"AnalyzeStart"_s))
        return 2;
    for (const QString &text : messages.texts())
        std::printf("%s\n----\n", text.toUtf8().constData());
    std::printf("records %s\n", qPrintable(WindowDriver::labelText(&form, u"TotalRec"_s)));
    return 0;
}
