// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The program as a shell starts it, BREVIKON_PROGRAM being its file, by the test that defines it.
namespace ProgramRun {

struct Outcome
{
    int exitCode = -1;
    QByteArray out;
    QByteArray errors;
};

// A session without a display: no X or Wayland server, no platform chosen for Qt; the regional
// settings `locale`, in UTF-8, and no language list, which would choose Qt's and the C library's
// translations over LC_ALL.
inline QProcessEnvironment sessionWithoutDisplay(const QString &locale = QStringLiteral("C.UTF-8"))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    return environment;
}

inline QProcess *start(QProcess &program, const QStringList &arguments, const QProcessEnvironment &environment,
                       const QString &command = QStringLiteral(BREVIKON_PROGRAM))
{
    program.setProcessEnvironment(environment);
    program.start(command, arguments);
    return &program;
}

// Runs the program (or the command that starts it) to its end, in the current folder, which it
// takes from this process: the folder's name need not be text, nor fit in a path.
inline Outcome run(const QStringList &arguments, const QProcessEnvironment &environment = sessionWithoutDisplay(),
                   const QString &command = QStringLiteral(BREVIKON_PROGRAM))
{
    QProcess program;
    start(program, arguments, environment, command);
    if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit)
        return {};
    return {program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
}

} // namespace ProgramRun
