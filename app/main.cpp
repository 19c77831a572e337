// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "app/history_export.h"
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

// Standard output or the error output, unbuffered, so that a write that fails says so at once.
struct StandardFile : QFile
{
    // A QFile opened on a FILE* leaves that stream open when it is closed or destroyed, so a
    // short-lived object here does not shut standard output.
    explicit StandardFile(FILE *stream) { open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered); }
};

void print(FILE *stream, const QString &text)
{
    StandardFile(stream).write(text.toUtf8());
}

} // namespace

int main(int argc, char *argv[])
{
    letWritesFailPastTheFileSizeLimit();
    const CommandLine command(argumentsOf(argc, argv));
    if (command.action() != CommandLine::Action::OpenWindow) {
        // What prints or exports needs no display.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"brevikon"_s);
        QCoreApplication::setApplicationVersion(QString::fromLatin1(Version::kText));
        // Must come before refusal() and helpText(), which build their texts when called and would
        // otherwise carry Qt's untranslated words.
        installQtTranslations(QLocale::system());
        switch (command.action()) {
        case CommandLine::Action::Refuse:
            print(stderr, command.refusal() + u'\n');
            return 2;
        case CommandLine::Action::ShowHelp:
            print(stdout, command.helpText());
            return 0;
        case CommandLine::Action::ShowVersion:
            print(stdout, u"Brevikon %1\n"_s.arg(QCoreApplication::applicationVersion()));
            return 0;
        case CommandLine::Action::ExportCsv: {
            StandardFile out(stdout);
            StandardFile errors(stderr);
            return exportHistoryCsv(out, errors, QLocale::system());
        }
        // The condition around the switch rules this case out; it is listed so that the switch
        // names every action.
        case CommandLine::Action::OpenWindow:
            break;
        }
    }
    // Asked before QApplication is made, because its constructor ends the process when no platform
    // can be started, and this message would not be seen.
    if (!command.displayReachable(QProcessEnvironment::systemEnvironment())) {
        print(stderr, u"brevikon: Brevikon — программа для графического рабочего стола, а дисплея нет: не заданы "
                      u"ни DISPLAY, ни WAYLAND_DISPLAY. Запустите её в сеансе рабочего стола; историю и без "
                      u"дисплея выводит brevikon --export-csv.\n"_s);
        return 1;
    }
    // QApplication removes the options it recognises from argc and argv, so `command` had to take
    // its copy earlier.
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(Version::kText));
    ProgramIdentity::apply();
    // The system's own error texts follow the C library's locale, which QApplication has set
    // from the environment; Qt's texts need its translations.
    installQtTranslations(QLocale::system());
    // Declared after `app` so that it is destroyed first: widgets must not outlive the application
    // object.
    HistoryForm history;
    history.show();
    return app.exec();
}
