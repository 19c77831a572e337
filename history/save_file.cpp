// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/save_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Writes all of `bytes`, or up to the first write that fails. A short write is followed by another
// for the rest: that one fails with the system's reason (a full disk, a file-size limit), which
// the short write alone does not tell.
qint64 writeAll(QSaveFile &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            break;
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

} // namespace

SaveResult saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a file-size limit) shows in write()'s count;
    // a buffered flush can pass one over and commit a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, openErrorText(path, file)};
    const qint64 written = writeAll(file, bytes);
    if (written != bytes.size()) {
        const QString error = file.error() != QFileDevice::NoError
                                  ? file.errorString()
                                  : u"записано %1 байт из %2"_s.arg(qMax<qint64>(written, 0)).arg(bytes.size());
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {};
}

void letWritesFailPastTheFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
