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
    // A short write is followed by another for the rest, which fails with the system's reason.
    qint64 written = 0;
    while (written < size) {
        const ssize_t count = ::write(STDOUT_FILENO, data + written, size_t(size - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            fail(count < 0 ? errno : EIO);
            return -1;
        }
        written += count;
    }
    return written;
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
