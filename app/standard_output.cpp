// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/standard_output.h"

#include "history/save_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

StandardOutput::StandardOutput()
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool StandardOutput::finish()
{
    if (::close(STDOUT_FILENO) != 0 && !m_failed)
        fail(errno);
    return !m_failed;
}

void StandardOutput::keepClosedOutputsClosed()
{
    // The system gives each new file the lowest free number: placeholders are opened until one
    // lands past the standard three, so that every closed one of them is taken, whichever was
    // closed. Opened for reading only: a write to one fails with the closed output's own EBADF.
    for (;;) {
        const int placeholder = ::open("/dev/null", O_RDONLY);
        if (placeholder < 0)
            return;
        if (placeholder > STDERR_FILENO) {
            ::close(placeholder);
            return;
        }
    }
}

qint64 StandardOutput::readData(char *, qint64)
{
    return -1;
}

qint64 StandardOutput::writeData(const char *data, qint64 size)
{
    if (m_failed)
        return -1;
    if (const Result<void> written = writeAll(STDOUT_FILENO, QByteArrayView(data, size)); !written) {
        m_failed = true;
        setErrorString(written.text());
        return -1;
    }
    return size;
}

void StandardOutput::fail(int error)
{
    m_failed = true;
    setErrorString(systemErrorText(error));
}

QString outputFailureText(const QString &what, const QString &reason)
{
    return u"brevikon: %1 не удалось записать в стандартный вывод: %2\n"_s.arg(what, reason);
}
