// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <array>
#include <cstring>
#include <optional>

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

// Reads `file` while it holds the same bytes as `expected`, which costs less than a hash of
// them; from the first that differs it reads the rest into `bytes`, after the
// part that was the same. Tells whether the whole file was `expected`.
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

// A write takes well under a second even at the largest history; a copy that holds the lock for
// longer has hung, and its lock no longer counts.
constexpr int kStaleLockMilliseconds = 10000;
// Long enough for another copy's write to end, short enough for a user waiting on a button.
constexpr int kLockWaitMilliseconds = 2000;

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

// The old file under its backup name, ready to take that name once the new file is in place: a
// hard link where the file system has them, a copy of the bytes otherwise.
class StagedBackup
{
public:
    explicit StagedBackup(const QString &path) : m_name(backupName(path)), m_linkName(m_name + u".new"_s)
    {
        const QByteArray link = QFile::encodeName(m_linkName);
        ::unlink(link.constData());
        // A History.ini that is a symbolic link is replaced where it points, so the backup is
        // of the file it points to.
        if (::linkat(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD, link.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            m_linked = true;
            return;
        }
        const FileContent old = readRegularFile(path);
        m_copy.emplace(m_name);
        if (old.readError || !m_copy->open(QIODevice::WriteOnly) || m_copy->write(old.bytes) != old.bytes.size())
            m_errorText = u"не удалось сохранить прежний файл под именем %1: %2"_s.arg(m_name, m_copy->errorString());
    }
    ~StagedBackup()
    {
        if (m_linked)
            ::unlink(QFile::encodeName(m_linkName).constData());
    }
    StagedBackup(const StagedBackup &) = delete;
    StagedBackup &operator=(const StagedBackup &) = delete;

    QString errorText() const { return m_errorText; }

    // The new file is in place: the staged one becomes the backup.
    void keep()
    {
        if (m_linked && ::rename(QFile::encodeName(m_linkName).constData(), QFile::encodeName(m_name).constData()) == 0)
            m_linked = false;
        else if (m_copy)
            m_copy->commit();
    }

private:
    QString m_name;
    QString m_linkName;
    bool m_linked = false;
    std::optional<QSaveFile> m_copy;  // cancelled by its destructor unless committed
    QString m_errorText;
};

// Opens the regular file at `path` for reading into `file`; anything else that stands there (a
// pipe, which would block the read for good, or a device) is never opened. `content` is told
// what stands there and whether it could not be opened.
bool openRegularFile(const QString &path, QFile &file, FileContent &content)
{
    content.kind = entryKind(path);
    if (content.kind != EntryKind::File)
        return false;
    // Something else may take the file's place between the look and the open: the open does not
    // wait for a pipe's writer, and what it opened is looked at again.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        content.kind = entryKind(path);
        content.readError = content.kind == EntryKind::File;
        return false;
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        content.readError = true;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        content.kind = kindOf(status.st_mode);
        return false;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        content.readError = true;
        return false;
    }
    return true;
}

} // namespace

EntryKind entryKind(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return EntryKind::Missing;
    return kindOf(status.st_mode);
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

FileContent readRegularFile(const QString &path)
{
    FileContent content;
    QFile file;
    if (openRegularFile(path, file, content)) {
        content.bytes = file.readAll();
        content.readError = file.error() != QFileDevice::NoError;
    }
    return content;
}

FileContent readChangedRegularFile(const QString &path, QByteArrayView expected)
{
    FileContent content;
    QFile file;
    if (openRegularFile(path, file, content)) {
        content.same = readUnlessSame(file, expected, content.bytes);
        content.readError = file.error() != QFileDevice::NoError;
        content.same = content.same && !content.readError;
    }
    return content;
}

FileFingerprint::FileFingerprint(const FileContent &content)
    : m_kind(content.readError ? EntryKind::Other : content.kind), m_size(content.bytes.size()),
      m_hash(qHash(QByteArrayView(content.bytes)))
{
}

WriteLock::WriteLock(const QString &path) : m_file(path + u".lock"_s)
{
    m_file.setStaleLockTime(kStaleLockMilliseconds);
}

WriteLock::Outcome WriteLock::lock()
{
    if (!m_file.tryLock(kLockWaitMilliseconds))
        return m_file.error() == QLockFile::LockFailedError ? Outcome::HeldByAnother : Outcome::CannotLock;
    clearMarksOfKilledCopies();
    return Outcome::Locked;
}

void WriteLock::clearMarksOfKilledCopies()
{
    // Qt marks the removal of a stale lock with "<lock>.rmlock", itself a lock; a copy killed in
    // that instant leaves it behind, and a mark left by a live copy is not stale and stays.
    const QFileInfo lock(m_file.fileName());
    const QStringList marks = lock.dir().entryList({lock.fileName() + u".rmlock*"_s}, QDir::Files | QDir::Hidden);
    for (const QString &mark : marks) {
        QLockFile orphan(lock.dir().filePath(mark));
        orphan.setStaleLockTime(kStaleLockMilliseconds);
        if (orphan.tryLock(0))
            orphan.unlock();
    }
}

HistoryWrite::HistoryWrite(const QString &path, QByteArrayView loadedBytes) : HistoryWrite(path)
{
    if (m_refusal.isEmpty())
        look(readChangedRegularFile(path, loadedBytes));
}

HistoryWrite::HistoryWrite(const QString &path, const FileFingerprint &loaded) : HistoryWrite(path)
{
    if (m_refusal.isEmpty()) {
        FileContent current = readRegularFile(path);
        current.same = current.kind == EntryKind::File && FileFingerprint(current) == loaded;
        look(std::move(current));
    }
}

HistoryWrite::HistoryWrite(const QString &path) : m_path(path), m_lock(std::make_unique<WriteLock>(path))
{
    // A lock that cannot be made at all (a read-only or full folder, a folder gone) goes with a
    // write that cannot be made either: the write goes on, and its failure tells the reason.
    if (m_lock->lock() == WriteLock::Outcome::HeldByAnother)
        m_refusal = u"его сейчас записывает другая копия Brevikon"_s;
}

void HistoryWrite::look(FileContent current)
{
    if (current.kind == EntryKind::File) {
        if (!current.same)
            m_change = std::move(current);
    } else if (current.kind != EntryKind::Missing && current.kind != EntryKind::Folder) {
        m_refusal = u"на его месте не файл, а %1"_s.arg(entryKindName(current.kind));
    }
}

SaveResult HistoryWrite::replace(const QList<QByteArrayView> &pieces)
{
    std::optional<StagedBackup> backup;
    if (entryKind(m_path) == EntryKind::File) {
        backup.emplace(m_path);
        if (!backup->errorText().isEmpty())
            return {false, backup->errorText()};
    }
    const SaveResult saved = saveFile(m_path, pieces);
    if (saved.ok && backup)
        backup->keep();
    return saved;
}

QString backupName(const QString &path)
{
    return path + u".bak"_s;
}
