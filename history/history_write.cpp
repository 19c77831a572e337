// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_write.h"

#include "history/history_file.h"
#include "history/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A write takes well under a second even at the largest history; a copy that holds the lock for
// longer has hung, and its lock no longer counts.
constexpr int kStaleLockMilliseconds = 10000;
// Long enough for another copy's write to end, short enough for a user waiting on a button.
constexpr int kLockWaitMilliseconds = 2000;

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

} // namespace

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

namespace {

// A write of History.ini in progress: it holds the lock, knows whether the file is still what the
// last load found, and replaces the file keeping the old one as History.ini.bak.
class HistoryWrite
{
public:
    // Takes the lock, finishes what a write killed before it left, and compares what stands at
    // `path` now with the bytes the last load found there; without them (no file was there, or it
    // could not be read) any file that stands there now is a change. A failure's text is the
    // reason alone, for the caller's sentence: the lock is another copy's or cannot be taken,
    // something other than a file or a folder stands in the file's place, or the file cannot be
    // read.
    static Result<HistoryWrite, WriteFailure> begin(const QString &path, std::optional<QByteArrayView> loadedBytes);

    // The file as it stands now when it is another than the last load found; nothing when it is
    // the same, or gone (the loaded history is then the only copy, and writing it loses nothing),
    // or a folder (left to the write, which names it). Taken once, so that its bytes do not stay
    // in memory beside the new file's.
    std::optional<FileContent> takeChange() { return std::exchange(m_change, std::nullopt); }

    // Replaces the file by `pieces`, one after another. With `keepBackup`, given only when the file
    // that stands at the path is a history that loads, that file becomes History.ini.bak in place
    // of an earlier one, but only once the new file is in place: a failed write leaves the folder
    // as it was.
    Result<void, SaveFailure> replace(const QList<QByteArrayView> &pieces, bool keepBackup);
    // After a replace() that came off: why the old file could not become the backup, or the empty
    // text.
    QString backupProblem() const { return m_backupProblem; }

private:
    explicit HistoryWrite(const QString &path);
    // Takes the lock and finishes a killed write.
    Result<void, WriteFailure> lock();
    // Takes what stands at the path now, compared with the last load.
    Result<HistoryWrite, WriteFailure> look(FileRead current) &&;

    QString m_path;
    std::unique_ptr<WriteLock> m_lock;
    std::optional<FileContent> m_change;
    QString m_backupProblem;
};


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


// A write that failed for `reason`, and where the old history is: it stays as it was unless it was
// set aside before the write.
Failure<WriteFailure> writeFailure(WriteFailure kind, const QString &reason, const QString &setAsideName = {})
{
    const QString kept = setAsideName.isEmpty()
                             ? u"Прежний файл истории остался без изменений."_s
                             : u"Прежний файл истории сохранён под именем %1."_s.arg(setAsideName);
    return {kind, u"Не удалось записать файл истории %1: %2. %3"_s.arg(kHistoryFileName, reason, kept)};
}

const QString kChangedAndReread = u"Файл истории %1 изменился после анализа и прочитан заново."_s;

QString backupNotKeptText(const QString &reason)
{
    return u"Запись сделана, но прежний файл истории не сохранён под именем %1: %2."_s.arg(
        backupName(kHistoryFileName), reason);
}

QString freeSetAsideName(const QDateTime &now)
{
    const QString base = kHistoryFileName + u".unreadable-"_s + now.toString(u"yyyyMMdd-HHmm"_s);
    QString name = base;
    for (int suffix = 2; QFileInfo::exists(name); ++suffix)
        name = base + u'-' + QString::number(suffix);
    return name;
}

// One write of History.ini over the history it builds on.
class Writer
{
public:
    Writer(LoadedHistory &history, const QLocale &locale, const QDateTime &now)
        : m_history(history), m_locale(locale), m_now(now)
    {
    }

    Result<Written, WriteFailure> withEntry(const SnapshotList &entry);
    Result<Written, WriteFailure> without(qint16 x);

private:
    // Starts a write of History.ini: takes the lock and checks the file against the last load.
    Result<HistoryWrite, WriteFailure> begin();
    // Brings a changed file into the write: its snapshots when it loads; otherwise the loaded ones
    // stay, `damage` tells what is wrong with the file (empty for an empty file), and a damaged
    // file is set aside. Gives whether the write may keep the file at the path as the backup.
    Result<bool, WriteFailure> takeUpChange(FileContent change, Written &report, std::optional<QString> &damage);
    // The end of a write that `write` made and `saved` tells of: on success the snapshots are
    // brought to what the file now holds by `change`, and the user is told what the write did
    // besides (`afterWrite`: "с новой записью", "без удалённой записи").
    Result<Written, WriteFailure> finish(const HistoryWrite &write, const Result<void, SaveFailure> &saved,
                                         Written report, const std::optional<QString> &damage,
                                         const QString &afterWrite,
                                         const std::function<void(SnapshotList &)> &change);
    // After a write that put the snapshots changed by `change` into the file.
    void written(const std::function<void(SnapshotList &)> &change);
    // Moves a History.ini that could not be loaded out of the way of a new write; gives the
    // name it now has, or the empty text when there was nothing to move.
    Result<QString, WriteFailure> setAsideUnusableFile() const;
    // Moves History.ini to a free name of its own, which it gives.
    Result<QString, WriteFailure> setAside() const;

    LoadedHistory &m_history;
    const QLocale &m_locale;
    QDateTime m_now;
};

Result<Written, WriteFailure> Writer::withEntry(const SnapshotList &entry)
{
    Result<HistoryWrite, WriteFailure> write = begin();
    if (!write)
        return write.failure();
    Written report;
    bool keepBackup = !m_history.snapshots.empty();
    std::optional<QString> damage;
    if (std::optional<FileContent> change = write->takeChange()) {
        const Result<bool, WriteFailure> taken = takeUpChange(std::move(*change), report, damage);
        if (!taken)
            return taken.failure();
        keepBackup = *taken;
    }
    if (m_history.snapshots.size() >= HistoryFile::kMaxSnapshots) {
        return Failure<WriteFailure>{
            WriteFailure::Full,
            u"В истории уже %1 записей — больше файл истории вместить не может."_s.arg(HistoryFile::kMaxSnapshots)};
    }
    const Result<QString, WriteFailure> setAside = setAsideUnusableFile();
    if (!setAside)
        return setAside.failure();
    if (!setAside->isEmpty()) {
        report.setAsideName = *setAside;
        report.notices << u"Прежний файл истории %1 не удалось прочитать. Он сохранён под именем %2."_s.arg(
            kHistoryFileName, *setAside);
    }

    const Result<void, SaveFailure> saved = write->replace({m_history.snapshots.bytes(), entry.bytes()}, keepBackup);
    return finish(*write, saved, std::move(report), damage, u"с новой записью"_s,
                  [&entry](SnapshotList &snapshots) { snapshots.append(entry); });
}

Result<Written, WriteFailure> Writer::without(qint16 x)
{
    Result<HistoryWrite, WriteFailure> write = begin();
    if (!write)
        return write.failure();
    Written report;
    bool keepBackup = true;
    std::optional<QString> damage;
    if (std::optional<FileContent> change = write->takeChange()) {
        // A changed file that loads would be read again, and the chosen snapshot may then be
        // another: nothing is deleted, and the user chooses anew.
        if (!change->bytes.isEmpty() && HistoryFile::parse(change->bytes, m_locale)) {
            return Failure<WriteFailure>{
                WriteFailure::Changed,
                u"Файл истории %1 изменился после анализа, поэтому запись не удалена. Выберите её заново."_s.arg(
                    kHistoryFileName)};
        }
        const Result<bool, WriteFailure> taken = takeUpChange(std::move(*change), report, damage);
        if (!taken)
            return taken.failure();
        keepBackup = *taken;
    }
    const QByteArrayView bytes = m_history.snapshots.bytes();
    const auto [begin, length] = m_history.snapshots.linesOf(x);
    const Result<void, SaveFailure> saved =
        write->replace({bytes.first(begin), bytes.sliced(begin + length)}, keepBackup);
    return finish(*write, saved, std::move(report), damage, u"без удалённой записи"_s,
                  [x](SnapshotList &snapshots) { snapshots.remove(x); });
}

Result<bool, WriteFailure> Writer::takeUpChange(FileContent change, Written &report, std::optional<QString> &damage)
{
    report.historyChanged = true;
    if (change.bytes.isEmpty()) {
        damage = QString();
        return false;
    }
    Result<SnapshotList, HistoryFile::LoadFailure> parsed = HistoryFile::parse(change.bytes, m_locale);
    if (parsed) {
        m_history.snapshots = std::move(parsed).value();
        m_history.file = std::move(change);
        report.notices << kChangedAndReread.arg(kHistoryFileName);
        return true;
    }
    damage = parsed.text();
    const Result<QString, WriteFailure> setAside = this->setAside();
    if (!setAside)
        return setAside.failure();
    report.setAsideName = *setAside;
    return false;
}

Result<Written, WriteFailure> Writer::finish(const HistoryWrite &write, const Result<void, SaveFailure> &saved,
                                             Written report, const std::optional<QString> &damage,
                                             const QString &afterWrite,
                                             const std::function<void(SnapshotList &)> &change)
{
    if (!saved) {
        // A file read again before the failure is told with it; the failure says where a file
        // set aside now is.
        Failure<WriteFailure> failed = writeFailure(WriteFailure::NotWritten, saved.text(), report.setAsideName);
        if (report.historyChanged && !damage)
            failed.text = kChangedAndReread.arg(kHistoryFileName) + u' ' + failed.text;
        return failed;
    }
    written(change);
    if (damage && damage->isEmpty()) {
        report.notices << u"Файл истории %1 после анализа стал пустым. В него записана история, прочитанная при "
                          u"анализе, %2."_s.arg(kHistoryFileName, afterWrite);
    } else if (damage) {
        report.notices << u"Файл истории %1 изменился после анализа и больше не читается: %2. Он сохранён под именем "
                          u"%3, а в %1 записана история, прочитанная при анализе, %4."_s.arg(
                              kHistoryFileName, *damage, report.setAsideName, afterWrite);
    }
    if (!write.backupProblem().isEmpty())
        report.notices << backupNotKeptText(write.backupProblem());
    return report;
}

void Writer::written(const std::function<void(SnapshotList &)> &change)
{
    // The file's old bytes are let go first, so that the snapshots' bytes change in their own
    // memory rather than in a copy beside them.
    m_history.file = FileContent{};
    change(m_history.snapshots);
    m_history.file->kind = EntryKind::File;
    m_history.file->bytes = m_history.snapshots.bytes();
}

Result<HistoryWrite, WriteFailure> Writer::begin()
{
    const bool fileLoaded = m_history.file && m_history.file->kind == EntryKind::File;
    Result<HistoryWrite, WriteFailure> write = HistoryWrite::begin(
        kHistoryFileName, fileLoaded ? std::optional<QByteArrayView>(m_history.file->bytes) : std::nullopt);
    if (!write)
        return writeFailure(write.kind(), write.text());
    return write;
}

Result<QString, WriteFailure> Writer::setAsideUnusableFile() const
{
    // With no snapshot loaded, a non-empty History.ini holds a history that could not be used;
    // the write must not replace it.
    if (!m_history.snapshots.empty())
        return QString();
    const QFileInfo existing(kHistoryFileName);
    if (!existing.isFile() || existing.size() == 0)
        return QString();
    return setAside();
}

Result<QString, WriteFailure> Writer::setAside() const
{
    const QString name = freeSetAsideName(m_now);
    if (::rename(nativeName(kHistoryFileName).constData(), nativeName(name).constData()) != 0) {
        return Failure<WriteFailure>{
            WriteFailure::CannotSetAside,
            u"Не удалось переименовать %1 в %2: %3"_s.arg(kHistoryFileName, name, systemErrorText(errno))};
    }
    return name;
}

} // namespace

Result<Written, WriteFailure> writeWithEntry(LoadedHistory &history, const SnapshotList &entry,
                                             const QLocale &locale, const QDateTime &now)
{
    return Writer(history, locale, now).withEntry(entry);
}

Result<Written, WriteFailure> writeWithout(LoadedHistory &history, qint16 x, const QLocale &locale,
                                           const QDateTime &now)
{
    return Writer(history, locale, now).without(x);
}

QString backupName(const QString &path)
{
    return path + u".bak"_s;
}

QString stagedBackupName(const QString &path)
{
    return backupName(path) + u".new"_s;
}
