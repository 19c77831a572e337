// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the command line asks of the program. It is read before Qt's application object is made,
// since the options that print and the export need no display; Qt's own options (-platform,
// -style ...) are taken and left for QApplication, which reads them again.
class CommandLine
{
public:
    enum class Action { OpenWindow, ShowHelp, ShowVersion, ExportCsv, PrintSummary, Refuse };

    // `arguments` as main() has them, the program's name first.
    explicit CommandLine(const QStringList &arguments);

    Action action() const { return m_action; }
    // Why the line is refused, for the error output; empty unless the action is Refuse. Qt's
    // own words in it follow the translations installed by then.
    QString refusal() const;
    // The options and what they do; Qt's words ("Usage:") follow its installed translations.
    QString helpText() const { return m_parser.helpText(); }
    // Whether the window has a display to open on in `environment`: false when Qt would reach
    // for an X or Wayland server that the session does not name.
    bool displayReachable(const QProcessEnvironment &environment) const;

private:
    QStringList m_arguments;
    // Parsed again for the refusal's text, which Qt's parser translates as it parses.
    mutable QCommandLineParser m_parser;
    Action m_action = Action::OpenWindow;
};
