// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

using namespace Qt::StringLiterals;

namespace {

// The constructor registers these names and later queries them with isSet(), so both uses go
// through one constant. A name spelled differently in the query would read as an option not given.
const QString kHelp = u"help"_s;
const QString kVersion = u"version"_s;
const QString kExportCsv = u"export-csv"_s;
const QString kSummary = u"summary"_s;
const QString kPlatform = u"platform"_s;
const QString kDisplay = u"display"_s;

// The options that QGuiApplication and QApplication take for themselves: with a value, and
// without. They are accepted here and not shown in the help.
const QStringList kQtOptionsWithValue = {
    kPlatform, u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s, u"qwindowgeometry"_s,
    u"qwindowicon"_s, u"qwindowtitle"_s, u"session"_s, kDisplay, u"geometry"_s, u"title"_s,
    u"icon"_s, u"name"_s, u"style"_s, u"stylesheet"_s, u"qmljsdebugger"_s, u"dialogs"_s,
    u"fontengine"_s,
};
// The two lists must stay apart. Were "platform" here, "-platform offscreen" would leave
// "offscreen" as a positional argument and the line would be refused; were "sync" in the list
// above, it would swallow the argument after it.
const QStringList kQtOptionsWithoutValue = {u"reverse"_s, u"widgetcount"_s, u"nograb"_s, u"dograb"_s, u"sync"_s};

// The option `name` as the command line has it, with its one or two dashes.
QString asWritten(const QString &name, const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        const qsizetype dashes = argument.startsWith(u"--"_s) ? 2 : argument.startsWith(u'-') ? 1 : 0;
        // The value is cut off before the comparison: for the name "foo", "--foo=3" gives two
        // dashes and "foo", and the result is "--foo".
        if (dashes > 0 && argument.sliced(dashes).section(u'=', 0, 0) == name)
            return argument.first(dashes) + name;
    }
    // Reached when no argument matches the name as typed.
    return u"--"_s + name;
}

// Starts with a space because it is appended directly to a finished sentence.
const QString kSeeHelp = u" Список ключей: brevikon --help"_s;

} // namespace

CommandLine::CommandLine(const QStringList &arguments) : m_arguments(arguments)
{
    // Qt's options are single words after a single dash, as "-platform offscreen".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.setApplicationDescription(
        u"Учёт чтения шести книжек: история снимков в файле History.ini текущей папки и страница books.html.\n"
        u"Без ключей открывает главное окно."_s);
    m_parser.addOption({{u"h"_s, kHelp}, u"Показать эту справку и выйти."_s});
    m_parser.addOption({{u"v"_s, kVersion}, u"Показать версию программы и выйти."_s});
    m_parser.addOption({kExportCsv,
                        u"Вывести историю из History.ini текущей папки в стандартный вывод в виде CSV "
                        u"(UTF-8, строки через CR LF) и выйти. Окно не открывается, файлы не меняются."_s});
    m_parser.addOption({kSummary,
                        u"Вывести то, что главное окно показывает после «Проанализировать»: число записей, период, "
                        u"страницы прочитанные и оставшиеся, — и темп за всю историю, и выйти. Окно не открывается, "
                        u"файлы не меняются."_s});
    for (const QString &name : kQtOptionsWithValue) {
        // The non-empty value name is what makes the parser expect a value after the option.
        QCommandLineOption option(name, QString(), u"value"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
    for (const QString &name : kQtOptionsWithoutValue) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }

    // parse() only reports its result, where process() would need an application object and would
    // exit by itself. The order of the tests below settles mixed lines: an error wins over
    // everything, help over version, and "--summary --export-csv" exports the CSV.
    const bool parsed = m_parser.parse(arguments);
    if (!parsed || !m_parser.positionalArguments().isEmpty())
        m_action = Action::Refuse;
    else if (m_parser.isSet(kHelp))
        m_action = Action::ShowHelp;
    else if (m_parser.isSet(kVersion))
        m_action = Action::ShowVersion;
    else if (m_parser.isSet(kExportCsv))
        m_action = Action::ExportCsv;
    else if (m_parser.isSet(kSummary))
        m_action = Action::PrintSummary;
}

QString CommandLine::refusal() const
{
    if (m_action != Action::Refuse)
        return {};
    // The same arguments give the same result, so the second parse leaves the options that
    // displayReachable() queries as they were.
    if (!m_parser.parse(m_arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return u"brevikon: неизвестный ключ «%1»."_s.arg(asWritten(unknown.first(), m_arguments)) + kSeeHelp;
        // Errors other than an unknown name end here, such as "-platform" with no value after it.
        return u"brevikon: "_s + m_parser.errorText() + kSeeHelp;
    }
    if (!m_parser.positionalArguments().isEmpty())
        return u"brevikon: лишний аргумент «%1»: программа принимает только ключи."_s.arg(
                   m_parser.positionalArguments().first())
               + kSeeHelp;
    return {};
}

bool CommandLine::displayReachable(const QProcessEnvironment &environment) const
{
    // value() gives an empty string for an unset variable, so unset and empty count alike.
    if (m_parser.isSet(kDisplay) || !environment.value(u"DISPLAY"_s).isEmpty()
        || !environment.value(u"WAYLAND_DISPLAY"_s).isEmpty())
        return true;
    // Qt's platform, with its own options after a colon; several may be named to be tried in turn.
    const QString platforms = m_parser.isSet(kPlatform) ? m_parser.value(kPlatform)
                                                        : environment.value(u"QT_QPA_PLATFORM"_s);
    // With no platform named, Qt would choose its default, which needs the display found missing
    // above.
    if (platforms.isEmpty())
        return false;
    // One platform that needs no server is enough: "xcb;offscreen" passes over xcb and returns
    // true at offscreen.
    for (const QString &platform : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = platform.section(u':', 0, 0);
        // Matching by prefix also covers variants such as "wayland-egl".
        if (!name.startsWith(u"xcb"_s) && !name.startsWith(u"wayland"_s))
            return true;
    }
    return false;
}
