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

void StandardOutput::keepClosedOutputClosed()
{
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)
        return;
    // Opened for reading only: a write to it fails with the closed output's own EBADF.
    const int placeholder = ::open("/dev/null", O_RDONLY);
    if (placeholder > STDOUT_FILENO) {
        ::dup2(placeholder, STDOUT_FILENO);
        ::close(placeholder);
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
