// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QString>

// The program's standard output, for what the command line prints. Each write goes straight to
// the system and is checked, and so is the close that ends the output, so that output that did
// not arrive (a full disk, a closed output, a file-size limit) is never taken for success: nothing
// waits in a buffer for an exit that would drop its failure. errorString() is the C library's
// reason, in the user's language.
class StandardOutput : public QIODevice
{
public:
    StandardOutput();

    // Ends the output by closing standard output, whose failure no write may have shown (a file
    // system that reports at the close). False when it, or any write before, failed.
    bool finish();

    // A standard input, output or error output that was closed when the program started is
    // given a file that every write fails on, as on the closed one, so that nothing the program
    // opens takes its number and receives the output: a file, or the event loop's own wake-up
    // descriptor, which takes every write. Called first thing at start.
    static void keepClosedOutputsClosed();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 size) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void fail(int error);

    bool m_failed = false;
};

// The error output's line of an output that did not arrive, `what` naming it ("CSV", "справку"),
// with the output's `reason`.
QString outputFailureText(const QString &what, const QString &reason);
