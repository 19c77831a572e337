// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <csignal>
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

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// Removes what stands at `path` when it is a regular file or a symbolic link: a file that an
// earlier write left. Anything else there is left alone, and the step that needs the name fails
// and names it.
void removeLeftFile(const QString &path)
{
    struct stat status;
    if (::lstat(nativeName(path).constData(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)))
        ::unlink(nativeName(path).constData());
}

// The old file under the staged backup name, ready to become the backup once the new file is in
// place: a hard link where the file system has them, a copy of the bytes otherwise. Taken back
// unless kept.
class StagedBackup
{
public:
    explicit StagedBackup(const QString &path) : m_name(backupName(path)), m_stagedName(stagedBackupName(path))
    {
        removeLeftFile(m_stagedName);
        // A History.ini that is a symbolic link is replaced where it points, so the backup is
        // of the file it points to.
        if (::linkat(AT_FDCWD, nativeName(path).constData(), AT_FDCWD, nativeName(m_stagedName).constData(),
                     AT_SYMLINK_FOLLOW)
            == 0) {
            m_staged = true;
            return;
        }
        const FileRead old = readRegularFile(path);
        const Result<void, SaveFailure> copied =
            !old ? Result<void, SaveFailure>(Failure<SaveFailure>{SaveFailure::CannotWrite, old.text()})
                 : saveFile(m_stagedName, {old->bytes});
        if (!copied) {
            m_errorText = u"не удалось сохранить прежний файл под именем %1: %2"_s.arg(m_stagedName, copied.text());
            return;
        }
        m_staged = true;
    }
    ~StagedBackup()
    {
        if (m_staged)
            ::unlink(nativeName(m_stagedName).constData());
    }
    StagedBackup(const StagedBackup &) = delete;
    StagedBackup &operator=(const StagedBackup &) = delete;

    QString errorText() const { return m_errorText; }

    // The new file is in place: the staged one becomes the backup. Gives the system's reason
    // when it cannot; the staged file then goes, so that no write leaves it behind.
    QString keep()
    {
        if (::rename(nativeName(m_stagedName).constData(), nativeName(m_name).constData()) != 0)
            return systemErrorText(errno);
        m_staged = false;
        return {};
    }

private:
    QString m_name;
    QString m_stagedName;
    bool m_staged = false;
    QString m_errorText;
};

// A write killed while it ran can leave the old file under the staged backup name. Killed before
// its new file took the old one's place, the staged file is History.ini itself (or a copy of it)
// and goes; killed after, it is the history from before that write, and becomes the backup that
// the write did not get to make.
void finishKilledWrite(const QString &path)
{
    const QString staged = stagedBackupName(path);
    struct stat stagedStatus;
    if (::lstat(nativeName(staged).constData(), &stagedStatus) != 0 || !S_ISREG(stagedStatus.st_mode))
        return;
    struct stat current;
    // A copy that cannot be read is not known to be the same, and is kept.
    const auto sameBytes = [&] {
        const FileRead stagedBytes = readRegularFile(staged);
        const FileRead currentBytes = readRegularFile(path);
        return stagedBytes && currentBytes && stagedBytes->bytes == currentBytes->bytes;
    };
    const bool isTheFile = ::stat(nativeName(path).constData(), &current) == 0 && S_ISREG(current.st_mode)
                           && ((current.st_dev == stagedStatus.st_dev && current.st_ino == stagedStatus.st_ino)
                               || sameBytes());
    if (isTheFile)
        ::unlink(nativeName(staged).constData());
    else
        ::rename(nativeName(staged).constData(), nativeName(backupName(path)).constData());
}

bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Why the regular file at `path` gives no lock information.
QString unreadableLockReason(const QString &path)
{
    const int descriptor = ::open(nativeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return systemErrorText(errno);
    ::close(descriptor);
    return u"в нём нет сведений о копии, которая его создала"_s;
}

// Opens the regular file at `path` for reading into `file`, and tells whether one stands there;
// anything else that stands there (a pipe, which would block the read for good, or a device) is
// never opened. `kind` is told what stands there.
Result<bool, ReadFailure> openRegularFile(const QString &path, QFile &file, EntryKind &kind)
{
    kind = entryKind(path);
    if (kind != EntryKind::File)
        return false;
    // Something else may take the file's place between the look and the open: the open does not
    // wait for a pipe's writer, and what it opened is looked at again.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        kind = entryKind(path);
        if (kind == EntryKind::File)
            return Failure<ReadFailure>{ReadFailure::CannotOpen, systemErrorText(error)};
        return false;
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        const QString reason = systemErrorText(errno);
        ::close(descriptor);
        return Failure<ReadFailure>{ReadFailure::CannotOpen, reason};
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        kind = kindOf(status.st_mode);
        return false;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return Failure<ReadFailure>{ReadFailure::CannotOpen, file.errorString()};
    }
    return true;
}

// The failure of a read of `file` that did not reach its end, or nothing.
std::optional<Failure<ReadFailure>> readFailure(const QFile &file)
{
    if (file.error() == QFileDevice::NoError)
        return std::nullopt;
    return Failure<ReadFailure>{ReadFailure::CannotRead, file.errorString()};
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

FileRead readRegularFile(const QString &path)
{
    FileContent content;
    QFile file;
    const Result<bool, ReadFailure> opened = openRegularFile(path, file, content.kind);
    if (!opened)
        return opened.failure();
    if (*opened) {
        content.bytes = file.readAll();
        if (const auto failure = readFailure(file))
            return *failure;
    }
    return content;
}

FileRead readChangedRegularFile(const QString &path, QByteArrayView expected)
{
    FileContent content;
    QFile file;
    const Result<bool, ReadFailure> opened = openRegularFile(path, file, content.kind);
    if (!opened)
        return opened.failure();
    if (*opened) {
        content.same = readUnlessSame(file, expected, content.bytes);
        if (const auto failure = readFailure(file))
            return *failure;
    }
    return content;
}

WriteLock::WriteLock(const QString &path) : m_file(path + u".lock"_s)
{
    m_file.setStaleLockTime(kStaleLockMilliseconds);
}

Result<void, LockFailure> WriteLock::lock()
{
    const QString name = m_file.fileName();
    // Qt would open a pipe there and wait in the open for good.
    if (const EntryKind kind = entryKind(name); kind != EntryKind::Missing && kind != EntryKind::File) {
        return Failure<LockFailure>{LockFailure::Blocked,
                       u"на месте файла блокировки %1 не файл, а %2; если Brevikon больше нигде не запущен, удалите "
                       u"или переименуйте %1 и повторите запись"_s.arg(name, entryKindName(kind))};
    }
    Result<void, LockFailure> taken;
    if (!m_file.tryLock(kLockWaitMilliseconds)) {
        if (m_file.error() != QLockFile::LockFailedError)
            return Failure<LockFailure>{LockFailure::CannotCreate, QString()};
        taken = takeOver();
    }
    if (taken)
        clearMarksOfKilledCopies();
    return taken;
}

Result<void, LockFailure> WriteLock::takeOver()
{
    const QString name = m_file.fileName();
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_file.getLockInfo(&pid, &host, &application)) {
        // Gone since the last try, or a file that holds no copy's mark.
        if (m_file.tryLock(0))
            return {};
        return Failure<LockFailure>{LockFailure::Blocked,
                       u"файл блокировки %1 нельзя прочитать (%2); если Brevikon больше нигде не запущен, удалите "
                       u"%1 и повторите запись"_s.arg(name, unreadableLockReason(name))};
    }
    if (host != QSysInfo::machineHostName() || processRuns(pid)) {
        return Failure<LockFailure>{LockFailure::HeldByAnother,
                       u"его сейчас записывает другая копия Brevikon (процесс %1 на компьютере %2)"_s.arg(pid).arg(host)};
    }
    // A dead copy's lock that Qt could not remove: it opens a lock for writing before it removes
    // it. Removed under Qt's own mark of a removal, and only while it is still the dead copy's,
    // so that no copy removes the lock that another has just taken.
    QLockFile removal(name + u".rmlock"_s);
    removal.setStaleLockTime(kStaleLockMilliseconds);
    qint64 holder = 0;
    if (removal.tryLock(0) && m_file.getLockInfo(&holder, &host, &application) && holder == pid
        && !processRuns(holder) && ::unlink(nativeName(name).constData()) != 0) {
        return Failure<LockFailure>{LockFailure::Blocked,
                       u"файл блокировки %1 остался от копии Brevikon, которой больше нет (процесс %2), но удалить его "
                       u"нельзя (%3); удалите %1 и повторите запись"_s.arg(name).arg(pid).arg(systemErrorText(errno))};
    }
    removal.unlock();
    if (m_file.tryLock(0))
        return {};
    return Failure<LockFailure>{LockFailure::HeldByAnother, u"его сейчас записывает другая копия Brevikon"_s};
}

void WriteLock::clearMarksOfKilledCopies()
{
    // Qt marks the removal of a stale lock with "<lock>.rmlock", itself a lock, and a copy killed
    // in that instant leaves it behind. While this copy holds the lock no live copy makes one, so
    // every mark left is an orphan.
    const QFileInfo lock(m_file.fileName());
    const QStringList marks = lock.dir().entryList({lock.fileName() + u".rmlock*"_s}, QDir::Files | QDir::Hidden);
    for (const QString &mark : marks)
        removeLeftFile(lock.dir().filePath(mark));
}

Result<HistoryWrite, WriteFailure> HistoryWrite::begin(const QString &path, std::optional<QByteArrayView> loadedBytes)
{
    HistoryWrite write(path);
    if (const Result<void, WriteFailure> locked = write.lock(); !locked)
        return locked.failure();
    return std::move(write).look(loadedBytes ? readChangedRegularFile(path, *loadedBytes) : readRegularFile(path));
}

HistoryWrite::HistoryWrite(const QString &path) : m_path(path), m_lock(std::make_unique<WriteLock>(path)) {}

Result<void, WriteFailure> HistoryWrite::lock()
{
    // A lock that cannot be made at all (a read-only or full folder, a folder gone) goes with a
    // write that cannot be made either: the write goes on, and its failure tells the reason.
    if (const Result<void, LockFailure> locked = m_lock->lock(); !locked) {
        switch (locked.kind()) {
        case LockFailure::HeldByAnother:
            return Failure<WriteFailure>{WriteFailure::HeldByAnother, locked.text()};
        case LockFailure::Blocked:
            return Failure<WriteFailure>{WriteFailure::Blocked, locked.text()};
        case LockFailure::CannotCreate:
            break;
        }
    }
    finishKilledWrite(m_path);
    return {};
}

Result<HistoryWrite, WriteFailure> HistoryWrite::look(FileRead current) &&
{
    if (!current)
        return Failure<WriteFailure>{WriteFailure::Unreadable, u"его нельзя прочитать (%1)"_s.arg(current.text())};
    if (current->kind == EntryKind::File) {
        if (!current->same)
            m_change = std::move(current).value();
    } else if (current->kind != EntryKind::Missing && current->kind != EntryKind::Folder) {
        return Failure<WriteFailure>{WriteFailure::NotAFile,
                                     u"на его месте не файл, а %1"_s.arg(entryKindName(current->kind))};
    }
    return std::move(*this);
}

Result<void, SaveFailure> HistoryWrite::replace(const QList<QByteArrayView> &pieces, bool keepBackup)
{
    std::optional<StagedBackup> backup;
    if (keepBackup && entryKind(m_path) == EntryKind::File) {
        backup.emplace(m_path);
        if (!backup->errorText().isEmpty())
            return Failure<SaveFailure>{SaveFailure::CannotCreate, backup->errorText()};
    }
    Result<void, SaveFailure> saved = saveFile(m_path, pieces);
    if (saved && backup)
        m_backupProblem = backup->keep();
    return saved;
}

QString backupName(const QString &path)
{
    return path + u".bak"_s;
}

QString stagedBackupName(const QString &path)
{
    return backupName(path) + u".new"_s;
}
