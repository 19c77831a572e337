// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "app/history_export.h"
#include "app/standard_output.h"
#include "forms/program_identity.h"
#include "forms/translations.h"
#include "history/save_file.h"
#include "ui/history_form.h"
#include "version/version.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Decides from the command line whether to print, export or open the window, and makes the
// application object that suits the choice. The arguments are copied and parsed before Qt sees
// them. Printing and exporting run under a QCoreApplication and return from inside its block, so
// it never coexists with the QApplication made for the window. The exit code is 2 for a refused
// line and 1 for a failed export or an absent display.
QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The error output, unbuffered, so that what it is told is there at once.
struct ErrorOutput : QFile
{
    ErrorOutput() { open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered); }
};

void printError(const QString &text)
{
    ErrorOutput().write(text.toUtf8());
}

// Ends standard output, on which `print` wrote (and gave 0) or did not (and told why): the exit
// code, 1 when any of it, the end included, failed.
int endOutput(StandardOutput &out, const QString &what, int printed)
{
    if (printed != 0)
        return printed;
    if (out.finish())
        return 0;
    printError(outputFailureText(what, out.errorString()));
    return 1;
}

// Prints `text` on standard output, `what` naming it for a failure: the exit code.
int printAll(const QString &what, const QString &text)
{
    StandardOutput out;
    out.write(text.toUtf8());
    return endOutput(out, what, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    StandardOutput::keepClosedOutputsClosed();
    letWritesFailPastTheFileSizeLimit();
    const CommandLine command(argumentsOf(argc, argv));
    if (command.action() != CommandLine::Action::OpenWindow) {
        // What prints or exports needs no display.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"brevikon"_s);
        QCoreApplication::setApplicationVersion(QString::fromLatin1(Version::kText));
        installQtTranslations(QLocale::system());
        switch (command.action()) {
        case CommandLine::Action::Refuse:
            printError(command.refusal() + u'\n');
            return 2;
        case CommandLine::Action::ShowHelp:
            return printAll(u"справку"_s, command.helpText());
        case CommandLine::Action::ShowVersion:
            return printAll(u"версию"_s, u"Brevikon %1\n"_s.arg(QCoreApplication::applicationVersion()));
        case CommandLine::Action::ExportCsv: {
            StandardOutput out;
            ErrorOutput errors;
            return endOutput(out, u"CSV"_s, exportHistoryCsv(out, errors, QLocale::system()));
        }
        case CommandLine::Action::PrintSummary: {
            StandardOutput out;
            ErrorOutput errors;
            return endOutput(out, u"сводку"_s, printHistorySummary(out, errors, QLocale::system()));
        }
        case CommandLine::Action::OpenWindow:
            break;
        }
    }
    if (!command.displayReachable(QProcessEnvironment::systemEnvironment())) {
        printError(u"brevikon: Brevikon — программа для графического рабочего стола, а дисплея нет: не заданы "
                   u"ни DISPLAY, ни WAYLAND_DISPLAY. Запустите её в сеансе рабочего стола; и без дисплея то, что "
                   u"показывает главное окно, выводит brevikon --summary, а историю — brevikon --export-csv.\n"_s);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(Version::kText));
    ProgramIdentity::apply();
    // The system's own error texts follow the C library's locale, which QApplication has set
    // from the environment; Qt's texts need its translations.
    installQtTranslations(QLocale::system());
    HistoryForm history;
    history.show();
    return app.exec();
}
