// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/regular_file.h"

#include "history/save_file.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The pieces in which a file is compared with bytes held in memory as it is read.
constexpr qint64 kPiece = 65536;
using Piece = std::array<char, kPiece>;

// Reads `file` in pieces for as long as they are the same as the bytes of `expected` at their
// place, and gives how many were. The first piece that was not stays in `piece`, `differing`
// bytes long; `differing` is 0 when the file or `expected` ended first.
qint64 readWhileSame(QFile &file, QByteArrayView expected, Piece &piece, qint64 &differing)
{
    qint64 same = 0;
    differing = 0;
    while (same < expected.size()) {
        const qint64 count = file.read(piece.data(), std::min(kPiece, expected.size() - same));
        if (count <= 0)
            break;
        if (std::memcmp(piece.data(), expected.data() + same, std::size_t(count)) != 0) {
            differing = count;
            break;
        }
        same += count;
    }
    return same;
}

// Reads `file` while it holds the same bytes as `expected`: a file that is as the program last read
// or wrote it, the usual case, is then known to be so without a second copy of it. From the first
// byte that differs it reads the rest into `bytes`, after the part that was the same. Tells whether
// the whole file was `expected`.
bool readUnlessSame(QFile &file, QByteArrayView expected, QByteArray &bytes)
{
    const qint64 size = file.size();
    Piece piece;
    qint64 differing = 0;
    const qint64 same = size == expected.size() ? readWhileSame(file, expected, piece, differing) : 0;
    // Read to its end: a file that has grown since its size was asked is not the same either.
    const QByteArray rest = file.readAll();
    if (size == expected.size() && same == size && rest.isEmpty())
        return true;
    bytes.reserve(same + differing + rest.size());
    bytes.append(expected.first(same)).append(piece.data(), differing).append(rest);
    return false;
}

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISFIFO(mode))
        return EntryKind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return EntryKind::Device;
    if (S_ISSOCK(mode))
        return EntryKind::Socket;
    return EntryKind::Other;
}

// Opens the regular file at `path` for reading into `file`, and tells what stands there; anything
// else that stands there (a pipe, which would block the read for good, or a device) is never
// opened.
Result<EntryKind> openRegularFile(const QString &path, QFile &file)
{
    const Result<Entry> entry = entryAt(path);
    if (!entry)
        return entry.failure();
    if (entry->kind != EntryKind::File)
        return entry->kind;
    // Something else may take the file's place between the look and the open: the open does not
    // wait for a pipe's writer, and what it opened is looked at again.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        const Result<Entry> now = entryAt(path);
        if (!now)
            return now.failure();
        if (now->kind == EntryKind::File)
            return plainFailure(systemErrorText(error));
        return now->kind;
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        const QString reason = systemErrorText(errno);
        ::close(descriptor);
        return plainFailure(reason);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return kindOf(status.st_mode);
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return plainFailure(file.errorString());
    }
    return EntryKind::File;
}

// Reads the regular file at `path` by `read`, which fills the content from the opened file.
template <typename Read>
FileRead readRegular(const QString &path, Read read)
{
    FileContent content;
    QFile file;
    const Result<EntryKind> opened = openRegularFile(path, file);
    if (!opened)
        return opened.failure();
    content.kind = *opened;
    if (content.kind == EntryKind::File) {
        read(file, content);
        if (file.error() != QFileDevice::NoError)
            return plainFailure(file.errorString());
    }
    return content;
}

} // namespace

Result<Entry> entryAt(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Entry{};
        return plainFailure(systemErrorText(errno));
    }
    const EntryKind kind = kindOf(status.st_mode);
    return Entry{kind, kind == EntryKind::File ? qint64(status.st_size) : 0};
}

QString entryKindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Missing:
        return u"ничего"_s;
    case EntryKind::File:
        return u"файл"_s;
    case EntryKind::Folder:
        return u"папка"_s;
    case EntryKind::Pipe:
        return u"именованный канал"_s;
    case EntryKind::Device:
        return u"устройство"_s;
    case EntryKind::Socket:
        return u"сокет"_s;
    case EntryKind::Other:
        break;
    }
    return u"объект неизвестного рода"_s;
}

FileRead readRegularFile(const QString &path)
{
    return readRegular(path, [](QFile &file, FileContent &content) { content.bytes = file.readAll(); });
}

FileRead readChangedRegularFile(const QString &path, QByteArrayView expected)
{
    return readRegular(path, [expected](QFile &file, FileContent &content) {
        content.same = readUnlessSame(file, expected, content.bytes);
    });
}
