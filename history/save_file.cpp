// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/save_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Writes all of `bytes`, or up to the first write that fails, whose error number goes to `error`.
// A short write is followed by another for the rest: that one fails with the system's reason (a
// full disk, a file-size limit), which the short write alone does not tell.
qint64 writeAll(QSaveFile &file, QByteArrayView bytes, int &error)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        errno = 0;
        const qint64 count = file.write(bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            error = errno;
            break;
        }
        written += count;
    }
    return written;
}

// Why the file could not be opened. A folder removed while the program runs still answers to
// its name, with no link left to it, and the system's words for the failure ("Operation not
// permitted") would send the user the wrong way.
QString openErrorText(const QString &path, const QSaveFile &file)
{
    struct stat folder;
    if (::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder) == 0 && folder.st_nlink == 0)
        return u"папки, в которой он должен лежать, больше нет"_s;
    return file.errorString();
}

// Gives the new file the owner and group of the file it replaces, before it takes its place, so
// that a page in the web server's group stays readable to it. A user who is not root may only
// give a group of their own, and what cannot be kept is no error. QSaveFile keeps the mode.
void keepOwnership(const QString &path, const QSaveFile &file)
{
    struct stat old;
    if (::stat(QFile::encodeName(path).constData(), &old) != 0)
        return;
    // Where the owner may not be given, the group alone; where neither, the new file stays the
    // writer's.
    const bool kept = ::fchown(file.handle(), old.st_uid, old.st_gid) == 0
                      || (errno == EPERM && ::fchown(file.handle(), uid_t(-1), old.st_gid) == 0);
    Q_UNUSED(kept);
}

// The rename is an entry in the folder, which reaches the disk only when the folder does: without
// this, a power cut just after the write can bring the old file back.
void syncFolder(const QString &path)
{
    // QSaveFile replaces a symbolic link's target, in the target's folder.
    const QString target = QFileInfo(path).canonicalFilePath();
    const int folder = ::open(QFile::encodeName(QFileInfo(target.isEmpty() ? path : target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

Result<void, SaveFailure> saveFile(const QString &path, const QList<QByteArrayView> &pieces)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a file-size limit) shows in write()'s count;
    // a buffered flush can pass one over and commit a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure<SaveFailure>{SaveFailure::CannotCreate, openErrorText(path, file)};
    qint64 size = 0;
    for (const QByteArrayView piece : pieces)
        size += piece.size();
    qint64 written = 0;
    int writeError = 0;
    for (const QByteArrayView piece : pieces) {
        const qint64 count = writeAll(file, piece, writeError);
        written += count;
        if (count != piece.size())
            break;
    }
    if (written != size) {
        // The C library's words, in the user's language, as every other reason the messages
        // carry: Qt has words of its own for a full disk, which its translations put otherwise.
        const QString error = writeError != 0                      ? systemErrorText(writeError)
                              : file.error() != QFileDevice::NoError ? file.errorString()
                                                                     : u"записано %1 байт из %2"_s.arg(written).arg(size);
        file.cancelWriting();
        return Failure<SaveFailure>{SaveFailure::CannotWrite, error};
    }
    keepOwnership(path, file);
    if (!file.commit())
        return Failure<SaveFailure>{SaveFailure::CannotReplace, file.errorString()};
    syncFolder(path);
    return {};
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void letWritesFailPastTheFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
