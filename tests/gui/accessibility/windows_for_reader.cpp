// SPDX-License-Identifier: GPL-3.0-or-later
// The program's windows for the screen reader test, which reads them over the accessibility bus:
// the main window over the History.ini of the current folder, worked step by step as the test
// asks. Each line on the standard input is a step; "ready" on the standard output says it is done.
//   analyse      presses "Проанализировать"
//   choose       chooses the first period start, the last end and the first snapshot to delete
//   statistics   presses "Показать"
//   entry        presses "Добавить запись"
//   chart KEY    gives the chart the focus and presses KEY there (Left, Right, Home or End)
#include "driver/window_driver.h"
#include "ui/history_form.h"

#include <QApplication>
#include <QComboBox>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

namespace {

void chooseLast(QComboBox *list)
{
    choose(list, list->count() - 1);
}

bool pressInChart(HistoryForm &form, const QString &keyName)
{
    static const QHash<QString, Qt::Key> keys{
        {u"Left"_s, Qt::Key_Left}, {u"Right"_s, Qt::Key_Right}, {u"Home"_s, Qt::Key_Home}, {u"End"_s, Qt::Key_End}};
    QWidget *chart = control(&form, u"HistoryChart"_s);
    if (!chart || !keys.contains(keyName))
        return false;
    form.activateWindow();
    chart->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chart, keys.value(keyName));
    return true;
}

bool take(HistoryForm &form, const QString &step)
{
    if (step == u"analyse"_s)
        return click(&form, u"AnalyzeStart"_s);
    if (step == u"choose"_s) {
        choose(control<QComboBox>(&form, u"PeriodList1"_s), 0);
        chooseLast(control<QComboBox>(&form, u"PeriodList2"_s));
        choose(control<QComboBox>(&form, u"DateList"_s), 0);
        return true;
    }
    if (step == u"statistics"_s)
        return click(&form, u"PeriodStatsShow"_s);
    if (step == u"entry"_s)
        return click(&form, u"AddFormShow"_s);
    if (step.startsWith(u"chart "_s))
        return pressInChart(form, step.sliced(6));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setFailureHandler([](const QString &what, const std::source_location &) {
        std::fprintf(stderr, "%s\n", qPrintable(what));
        QCoreApplication::exit(1);
    });
    HistoryForm form(QLocale(QLocale::Russian, QLocale::Russia));
    form.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QObject::connect(&input, &QSocketNotifier::activated, &form, [&] {
        const QString step = in.readLine();
        if (step.isNull()) {
            QCoreApplication::quit();
            return;
        }
        if (!take(form, step.trimmed())) {
            std::fprintf(stderr, "no step %s\n", qPrintable(step));
            QCoreApplication::exit(1);
            return;
        }
        out << "ready" << Qt::endl;
    });
    out << "ready" << Qt::endl;
    return app.exec();
}
