// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_write.h"

#include "history/history_file.h"
#include "history/save_file.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <csignal>
#include <dirent.h>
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

std::function<void()> &pauseBeforeRemoval()
{
    static std::function<void()> pause;
    return pause;
}

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// A regular file at `path` that is not empty.
bool holdsBytes(const QString &path)
{
    const Result<Entry> entry = entryAt(path);
    return entry && entry->kind == EntryKind::File && entry->size > 0;
}

bool isRegularFile(const QString &path)
{
    const Result<Entry> entry = entryAt(path);
    return entry && entry->kind == EntryKind::File;
}

// Whether nothing stands at `path`, not even a link; a failure's text is the system's reason why
// that cannot be told.
Result<bool> nameIsFree(const QString &path)
{
    struct stat status;
    if (::lstat(nativeName(path).constData(), &status) == 0)
        return false;
    if (errno == ENOENT)
        return true;
    return plainFailure(u"не удалось узнать, свободно ли имя %1: %2"_s.arg(path, systemErrorText(errno)));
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

// The names in the current folder that begin with `prefix`.
QStringList namesBeginningWith(const QString &prefix)
{
    QStringList names;
    DIR *folder = ::opendir(".");
    if (!folder)
        return names;
    const QByteArray start = nativeName(prefix);
    while (const dirent *entry = ::readdir(folder)) {
        if (QByteArrayView(entry->d_name).startsWith(start))
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

// How many files one kind of kept file may have in one minute: far more than a user makes, and a
// bound for a folder that a program fills with such names.
constexpr int kMostDatedNames = 100;

// A free name `base`-date-time, with a number after it when that one is taken: where a file is
// kept so that no later write goes over it. A failure's text says why none could be chosen.
Result<QString> datedName(const QString &base, const QDateTime &now)
{
    const QString dated = base + u'-' + now.toString(u"yyyyMMdd-HHmm"_s);
    for (int number = 1; number <= kMostDatedNames; ++number) {
        const QString name = number == 1 ? dated : dated + u'-' + QString::number(number);
        const Result<bool> free = nameIsFree(name);
        if (!free)
            return free.failure();
        if (*free)
            return name;
    }
    return plainFailure(
        u"имена %1 и %1-2 … %1-%2 уже заняты"_s.arg(dated).arg(kMostDatedNames));
}

// The name under which the old file waits, during a write, to become the backup.
QString stagedBackupName(const QString &path)
{
    return backupName(path) + u".new"_s;
}

// The file at `from`, or the one it leads to, also under the name `to`: a hard link where the
// file system has them, a whole copy where it refuses them. `from` is left as it is, so that a
// kill at any moment leaves its bytes under their own name.
Result<void> linkOrCopy(const QString &from, const QString &to)
{
    if (::linkat(AT_FDCWD, nativeName(from).constData(), AT_FDCWD, nativeName(to).constData(), AT_SYMLINK_FOLLOW)
        == 0)
        return {};
    // A file system without such names, one name in another file system, or too many names: a
    // copy does. Any other failure (a read-only or full file system) a copy would meet too.
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != EOPNOTSUPP)
        return plainFailure(systemErrorText(errno));
    const FileRead old = readRegularFile(from);
    if (!old)
        return old.failure();
    if (const Result<Saved> saved = saveFile(to, {old->bytes}); !saved)
        return saved.failure();
    return {};
}

// The old file under the staged backup name, ready to become the backup once the new file is in
// place. Taken back unless kept.
class StagedBackup
{
public:
    // Links or copies the file at `path` under the staged name.
    static Result<std::unique_ptr<StagedBackup>> stage(const QString &path)
    {
        const QString staged = stagedBackupName(path);
        removeLeftFile(staged);
        // A History.ini that is a symbolic link is replaced where it points, so the backup is
        // of the file it points to.
        if (const Result<void> made = linkOrCopy(path, staged); !made) {
            return plainFailure(u"не удалось сохранить прежний файл под именем %1: %2"_s.arg(staged, made.text()));
        }
        return std::unique_ptr<StagedBackup>(new StagedBackup(path));
    }
    ~StagedBackup()
    {
        if (m_staged)
            ::unlink(nativeName(m_stagedName).constData());
    }
    StagedBackup(const StagedBackup &) = delete;
    StagedBackup &operator=(const StagedBackup &) = delete;

    // The new file is in place: the staged one becomes the backup. A failure's text is the
    // system's reason; the staged file then goes, so that no write leaves it behind.
    Result<void> keep()
    {
        if (::rename(nativeName(m_stagedName).constData(), nativeName(m_name).constData()) != 0)
            return plainFailure(systemErrorText(errno));
        m_staged = false;
        return {};
    }

private:
    explicit StagedBackup(const QString &path) : m_name(backupName(path)), m_stagedName(stagedBackupName(path)) {}

    QString m_name;
    QString m_stagedName;
    bool m_staged = true;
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

// Whether a lock that could not be made for `error` tells that the folder takes no new file, or
// none of a file's size: the user may not write there, its file system is read-only or full, the
// folder was removed, or the file-size limit is below any file's. A write would meet the same
// refusal, and its own failure says it.
bool refusesEveryWrite(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT
           || error == EFBIG || error == ENOENT;
}

Failure<> notAFileAtLock(const QString &name, EntryKind kind)
{
    return plainFailure(u"на месте файла блокировки %1 не файл, а %2; если Brevikon больше нигде не запущен, удалите "
                        u"или переименуйте %1 и повторите запись"_s.arg(name, entryKindName(kind)));
}

} // namespace

WriteLock::WriteLock(const QString &path) : m_path(path), m_file(path + u".lock"_s)
{
    m_file.setStaleLockTime(kStaleLockMilliseconds);
}

void WriteLock::pauseBeforeRemovingADeadLock(std::function<void()> pause)
{
    pauseBeforeRemoval() = std::move(pause);
}

Result<void> WriteLock::lock()
{
    // Qt opens the lock and its own marks of a removal ("<lock>.rmlock", and so on) for reading,
    // and a pipe there would hold the open for good: none may be anything but a file.
    for (const QString &name : namesBeginningWith(m_file.fileName())) {
        const Result<Entry> entry = entryAt(name);
        if (!entry)
            return plainFailure(u"не удалось узнать, что стоит на месте %1: %2"_s.arg(name, entry.text()));
        if (entry->kind != EntryKind::Missing && entry->kind != EntryKind::File)
            return notAFileAtLock(name, entry->kind);
    }
    Result<void> taken;
    errno = 0;
    if (!m_file.tryLock(kLockWaitMilliseconds)) {
        const int error = errno;
        if (m_file.error() != QLockFile::LockFailedError) {
            // A folder that takes no new file holds no lock either, and no write: the write goes
            // on, and its own failure tells the reason. Any other failure to make the lock stops
            // the write, which would otherwise go on beside another copy's.
            if (refusesEveryWrite(error))
                return {};
            return plainFailure(u"не удалось создать файл блокировки %1: %2"_s.arg(
                m_file.fileName(), error != 0 ? systemErrorText(error) : u"причина неизвестна"_s));
        }
        taken = takeOver();
    }
    if (taken) {
        clearWhatKilledCopiesLeft();
    }
    return taken;
}

Result<void> WriteLock::takeOver()
{
    const QString name = m_file.fileName();
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_file.getLockInfo(&pid, &host, &application)) {
        // Gone since the last try, or a file that holds no copy's mark.
        if (m_file.tryLock(0))
            return {};
        return plainFailure(u"файл блокировки %1 нельзя прочитать (%2); если Brevikon больше нигде не запущен, удалите "
                            u"%1 и повторите запись"_s.arg(name, unreadableLockReason(name)));
    }
    if (host != QSysInfo::machineHostName()) {
        return plainFailure(
            u"его сейчас записывает копия Brevikon на другом компьютере, %1 (процесс %2): файл блокировки %3 мог "
            u"прийти оттуда через программу синхронизации (Syncthing, Nextcloud, Dropbox). Если на компьютере %1 "
            u"Brevikon больше не запущен, удалите %3 и повторите запись"_s.arg(host).arg(pid).arg(name));
    }
    if (processRuns(pid)) {
        return plainFailure(u"его сейчас записывает другая копия Brevikon (процесс %1 на компьютере %2)"_s.arg(pid).arg(host));
    }
    if (const std::function<void()> pause = std::exchange(pauseBeforeRemoval(), nullptr))
        pause();
    // A dead copy's lock that Qt could not remove: it opens a lock for writing before it removes
    // it. Removed under Qt's own mark of a removal, and only while it is still the dead copy's,
    // so that no copy removes the lock that another has just taken.
    QLockFile removal(name + u".rmlock"_s);
    removal.setStaleLockTime(kStaleLockMilliseconds);
    qint64 holder = 0;
    if (removal.tryLock(0) && m_file.getLockInfo(&holder, &host, &application) && holder == pid
        && !processRuns(holder) && ::unlink(nativeName(name).constData()) != 0) {
        return plainFailure(u"файл блокировки %1 остался от копии Brevikon, которой больше нет (процесс %2), но удалить его "
                            u"нельзя (%3); удалите %1 и повторите запись"_s.arg(name).arg(pid).arg(systemErrorText(errno)));
    }
    removal.unlock();
    if (m_file.tryLock(0))
        return {};
    return plainFailure(u"его сейчас записывает другая копия Brevikon"_s);
}

void WriteLock::clearWhatKilledCopiesLeft()
{
    // While this copy holds the lock no other copy marks a removal or writes, so what these names
    // hold is an orphan of a copy killed at work: Qt's marks of a lock's removal
    // ("<lock>.rmlock", and so on), and a new file that a write names "<file>." and six letters
    // and digits just before the rename that puts it in place.
    const QString prefix = m_path + u'.';
    const QString marks = m_file.fileName() + u".rmlock"_s;
    const auto isTemporaryName = [&prefix](const QString &name) {
        return name.size() == prefix.size() + 6
               && std::all_of(name.cbegin() + prefix.size(), name.cend(),
                              [](QChar letter) { return letter.unicode() < 128 && letter.isLetterOrNumber(); });
    };
    for (const QString &name : namesBeginningWith(prefix)) {
        if (name.startsWith(marks))
            removeLeftFile(name);
        else if (struct stat status; isTemporaryName(name) && ::lstat(nativeName(name).constData(), &status) == 0
                                     && S_ISREG(status.st_mode))
            ::unlink(nativeName(name).constData());
    }
}

namespace {

// A write of History.ini in progress: it holds the lock and knows what stands at the file's name
// now, against what the last load found.
class HistoryWrite
{
public:
    // Takes the lock, finishes what a write killed before it left, and compares what stands at
    // `path` now with the bytes the last load found there; without them (no file was there, or it
    // could not be read) any file that stands there now is a change. A failure's text is the
    // reason alone, for the caller's sentence: the lock is another copy's or cannot be taken, or
    // the file cannot be read.
    static Result<HistoryWrite> begin(const QString &path, std::optional<QByteArrayView> loadedBytes)
    {
        HistoryWrite write(path);
        if (const Result<void> locked = write.m_lock->lock(); !locked)
            return locked.failure();
        finishKilledWrite(path);
        return std::move(write).look(loadedBytes ? readChangedRegularFile(path, *loadedBytes)
                                                 : readRegularFile(path));
    }

    // The file as it stands now when it is another than the last load found; nothing when it is
    // the same, or gone (the loaded history is then the only copy, and writing it loses nothing).
    // Taken once, by the write that builds on it.
    std::optional<FileContent> takeChange() { return std::exchange(m_change, std::nullopt); }
    // What stands at the path when it is neither a regular file nor nothing: it is never replaced.
    std::optional<EntryKind> notAFile() const { return m_notAFile; }

private:
    explicit HistoryWrite(const QString &path) : m_lock(std::make_unique<WriteLock>(path)) {}

    Result<HistoryWrite> look(FileRead current) &&
    {
        if (!current)
            return plainFailure(u"его нельзя прочитать (%1)"_s.arg(current.text()));
        if (current->kind == EntryKind::File) {
            if (!current->same)
                m_change = std::move(current).value();
        } else if (current->kind != EntryKind::Missing) {
            m_notAFile = current->kind;
        }
        return std::move(*this);
    }

    std::unique_ptr<WriteLock> m_lock;
    std::optional<FileContent> m_change;
    std::optional<EntryKind> m_notAFile;
};

const QString kChangedAndReread = u"Файл истории %1 изменился после анализа и прочитан заново."_s;

// A write that failed for `reason`. It says that the old history stays as it was only when a
// file stands there to say it of.
Failure<WriteFailure> writeFailure(WriteFailure kind, const QString &reason)
{
    QString text = u"Не удалось записать файл истории %1: %2."_s.arg(kHistoryFileName, reason);
    if (isRegularFile(kHistoryFileName))
        text += u" Прежний файл истории остался без изменений."_s;
    return {kind, text};
}

QString backupNotKeptText(const QString &reason)
{
    return u"Запись сделана, но прежний файл истории не сохранён под именем %1: %2."_s.arg(
        backupName(kHistoryFileName), reason);
}

// A symbolic link at `path` that leads nowhere.
bool isBrokenLink(const QString &path)
{
    struct stat status;
    if (::lstat(nativeName(path).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return false;
    const Result<Entry> target = entryAt(path);
    return target && target->kind == EntryKind::Missing;
}

// What a write does to the history besides putting it in the file.
enum class Purpose {
    Add,      // a new snapshot after the loaded ones
    Delete,   // one snapshot fewer
    Restore,  // the backup in place of a file that could not be used
    Merge,    // the snapshots of a sync engine's conflict copies merged in
};

QString afterWriteText(Purpose purpose)
{
    switch (purpose) {
    case Purpose::Add:
        return u"с новой записью"_s;
    case Purpose::Delete:
        return u"без удалённой записи"_s;
    case Purpose::Merge:
        return u"вместе с записями её копий"_s;
    case Purpose::Restore:
        break;
    }
    return u"из резервной копии"_s;
}

// Why a write that would not build on a changed file that loads was not made.
QString changedFileKeptText(Purpose purpose)
{
    switch (purpose) {
    case Purpose::Delete:
        return u"Файл истории %1 изменился после анализа, поэтому запись не удалена. Выберите её заново."_s.arg(
            kHistoryFileName);
    case Purpose::Merge:
        return u"Файл истории %1 изменился, пока с ним объединялись копии, и записан не был."_s.arg(kHistoryFileName);
    case Purpose::Add:
    case Purpose::Restore:
        break;
    }
    return u"Файл истории %1 изменился после анализа и теперь читается, поэтому резервная копия не "
           u"восстановлена. Проанализируйте его заново."_s.arg(kHistoryFileName);
}

// Names made for a write, taken back when it fails, so that a failed write leaves the folder as it
// was: History.ini still holds the bytes they were made of.
class MadeNames
{
public:
    ~MadeNames()
    {
        for (const QString &name : m_names)
            ::unlink(nativeName(name).constData());
    }
    void add(const QString &name) { m_names << name; }
    void keep() { m_names.clear(); }

private:
    QStringList m_names;
};

// One write of History.ini over the history it builds on.
class Writer
{
public:
    Writer(LoadedHistory &history, const QLocale &locale, const Clock &clock)
        : m_history(history), m_locale(locale), m_clock(clock)
    {
    }

    // Writes `pieces`, made of the history as it stands once a changed file is taken up, and
    // then brings the history to what the file holds by `change`.
    Result<Written, WriteFailure> write(Purpose purpose,
                                        const std::function<QList<QByteArrayView>(const SnapshotList &)> &pieces,
                                        const std::function<void(SnapshotList &)> &change);

private:
    // Brings a changed file into the write: its snapshots when it loads, and the write may then
    // keep it as the backup. Otherwise the loaded snapshots stay, and the failure's text tells
    // what is wrong with the file (the empty text for an empty file).
    Result<void> takeUpChange(FileContent change, Written &report);
    // A backup that loads, left from before a start that could not use History.ini, is kept under a
    // dated name too, so that the backups of the writes that follow do not take its place.
    void keepTheBackupAside(Written &report, MadeNames &made) const;
    // Where something else than a file stands, `what`: the history is written beside it under a
    // dated name.
    Failure<WriteFailure> writeBeside(const QString &what, const QList<QByteArrayView> &pieces, Purpose purpose) const;

    LoadedHistory &m_history;
    const QLocale &m_locale;
    // Read only for a name with the date in it, when one is made.
    const Clock &m_clock;
};

Result<Written, WriteFailure> Writer::write(Purpose purpose,
                                            const std::function<QList<QByteArrayView>(const SnapshotList &)> &pieces,
                                            const std::function<void(SnapshotList &)> &change)
{
    const bool fileLoaded = m_history.file && m_history.file->kind == EntryKind::File;
    Result<HistoryWrite> write = HistoryWrite::begin(
        kHistoryFileName, fileLoaded ? std::optional<QByteArrayView>(m_history.file->bytes) : std::nullopt);
    if (!write)
        return writeFailure(WriteFailure::NotWritten, write.text());
    Written report;
    bool keepBackup = purpose != Purpose::Restore && !m_history.snapshots.empty();
    std::optional<QString> damage;
    if (std::optional<FileContent> changed = write->takeChange()) {
        // A changed file that loads would be read again, and the chosen snapshot, or the backup's
        // place, may then be another's: nothing is written, and the user chooses anew.
        if (purpose != Purpose::Add && !changed->bytes.isEmpty() && HistoryFile::parse(changed->bytes, m_locale)) {
            return Failure<WriteFailure>{WriteFailure::Changed, changedFileKeptText(purpose)};
        }
        const Result<void> taken = takeUpChange(std::move(*changed), report);
        if (!taken)
            damage = taken.text();
        keepBackup = taken && purpose != Purpose::Restore;
    }
    if (purpose == Purpose::Add && m_history.snapshots.size() >= HistoryFile::kMaxSnapshots) {
        return Failure<WriteFailure>{
            WriteFailure::NotWritten,
            u"В истории уже %1 записей — больше файл истории вместить не может."_s.arg(HistoryFile::kMaxSnapshots)};
    }
    const QList<QByteArrayView> bytes = pieces(m_history.snapshots);
    if (const std::optional<EntryKind> kind = write->notAFile())
        return writeBeside(entryKindName(*kind), bytes, purpose);

    MadeNames made;
    // A damaged file, or one that could not be used at the analysis, keeps its bytes under a name
    // of its own; History.ini holds them until the new file takes its place in one rename.
    const bool unusableAtAnalysis = m_history.snapshots.empty() && !damage;
    QString setAsideName;
    if ((damage && !damage->isEmpty()) || (unusableAtAnalysis && holdsBytes(kHistoryFileName))) {
        const Result<QString> aside = datedName(kHistoryFileName + u".unreadable"_s, m_clock());
        if (!aside) {
            return writeFailure(WriteFailure::NotWritten,
                                u"не удалось сохранить его под другим именем: %1"_s.arg(aside.text()));
        }
        setAsideName = *aside;
        if (const Result<void> aside = linkOrCopy(kHistoryFileName, setAsideName); !aside) {
            return writeFailure(WriteFailure::NotWritten, u"не удалось сохранить его под именем %1: %2"_s.arg(
                                                                  setAsideName, aside.text()));
        }
        made.add(setAsideName);
        if (unusableAtAnalysis) {
            report.notices << u"Прежний файл истории %1 не удалось прочитать. Он сохранён под именем %2."_s.arg(
                kHistoryFileName, setAsideName);
        }
    }
    if ((purpose == Purpose::Add || purpose == Purpose::Merge) && m_history.snapshots.empty())
        keepTheBackupAside(report, made);

    std::unique_ptr<StagedBackup> staged;
    if (keepBackup && isRegularFile(kHistoryFileName)) {
        Result<std::unique_ptr<StagedBackup>> stage = StagedBackup::stage(kHistoryFileName);
        if (!stage)
            return writeFailure(WriteFailure::NotWritten, stage.text());
        staged = std::move(stage).value();
    }
    const Result<Saved> saved = saveFile(kHistoryFileName, bytes);
    if (!saved) {
        if (isBrokenLink(kHistoryFileName))
            return writeBeside(u"ссылка, которая никуда не ведёт"_s, bytes, purpose);
        Failure<WriteFailure> failed = writeFailure(WriteFailure::NotWritten, saved.text());
        // A file read again before the failure is told with it.
        if (report.historyChanged && !damage)
            failed.text = kChangedAndReread.arg(kHistoryFileName) + u' ' + failed.text;
        return failed;
    }
    made.keep();
    // The loaded file's bytes are the snapshots' own, shared with them: they are let go first, so
    // that the change is made to the snapshots alone.
    m_history.file = FileContent{};
    change(m_history.snapshots);
    m_history.file->kind = EntryKind::File;
    m_history.file->bytes = m_history.snapshots.bytes();

    if (damage && damage->isEmpty()) {
        report.notices << u"Файл истории %1 после анализа стал пустым. В него записана история, прочитанная при "
                          u"анализе, %2."_s.arg(kHistoryFileName, afterWriteText(purpose));
    } else if (damage) {
        report.notices << u"Файл истории %1 изменился после анализа и больше не читается: %2. Он сохранён под именем "
                          u"%3, а в %1 записана история, прочитанная при анализе, %4."_s.arg(
                              kHistoryFileName, *damage, setAsideName, afterWriteText(purpose));
    }
    if (staged) {
        if (const Result<void> kept = staged->keep(); !kept)
            report.notices << backupNotKeptText(kept.text());
    }
    report.notices << saved->notices(u"истории "_s + kHistoryFileName);
    return report;
}

Result<void> Writer::takeUpChange(FileContent change, Written &report)
{
    report.historyChanged = true;
    if (change.bytes.isEmpty())
        return plainFailure(QString());
    Result<SnapshotList, HistoryFile::LoadFailure> parsed = HistoryFile::parse(change.bytes, m_locale);
    if (!parsed)
        return plainFailure(parsed.text());
    m_history.snapshots = std::move(parsed).value();
    m_history.file = std::move(change);
    report.notices << kChangedAndReread.arg(kHistoryFileName);
    return {};
}

void Writer::keepTheBackupAside(Written &report, MadeNames &made) const
{
    const QString backup = backupName(kHistoryFileName);
    const FileRead read = readRegularFile(backup);
    if (!read || read->kind != EntryKind::File || read->bytes.isEmpty()
        || !HistoryFile::parse(read->bytes, m_locale))
        return;
    const Result<QString> dated = datedName(backup, m_clock());
    if (!dated) {
        report.notices << u"Резервную копию %1 не удалось сохранить под другим именем: %2. Следующая запись заменит её."_s
                              .arg(backup, dated.text());
        return;
    }
    const QString &name = *dated;
    if (const Result<void> kept = linkOrCopy(backup, name); !kept) {
        report.notices << u"Резервную копию %1 не удалось сохранить под именем %2: %3. Следующая запись заменит её."_s
                              .arg(backup, name, kept.text());
        return;
    }
    made.add(name);
    report.notices << u"Резервная копия %1 сохранена также под именем %2, и следующие записи её не заменят."_s.arg(
        backup, name);
}

Failure<WriteFailure> Writer::writeBeside(const QString &what, const QList<QByteArrayView> &pieces,
                                          Purpose purpose) const
{
    const Result<QString> name = datedName(kHistoryFileName + u".saved"_s, m_clock());
    QString where;
    if (!name) {
        where = u"Сохранить историю %1 рядом с ним тоже не удалось: %2."_s.arg(afterWriteText(purpose), name.text());
    } else if (const Result<Saved> saved = saveFile(*name, pieces); !saved) {
        where = u"Сохранить историю %1 под именем %2 тоже не удалось: %3."_s.arg(afterWriteText(purpose), *name,
                                                                                   saved.text());
    } else {
        // That the file may not survive a power cut, when its folder could not be synced, follows.
        where = (QStringList{u"История %1 сохранена под именем %2."_s.arg(afterWriteText(purpose), *name)}
                 + saved->notices(*name))
                    .join(u' ');
    }
    return {WriteFailure::NotWritten,
            u"Не удалось записать файл истории %1: на его месте не файл, а %2. %3"_s.arg(kHistoryFileName, what, where)};
}

} // namespace

Result<Written, WriteFailure> writeWithEntry(LoadedHistory &history, const SnapshotList &entry,
                                             const QLocale &locale, const Clock &clock)
{
    return Writer(history, locale, clock)
        .write(
            Purpose::Add,
            [&entry](const SnapshotList &snapshots) { return QList<QByteArrayView>{snapshots.bytes(), entry.bytes()}; },
            [&entry](SnapshotList &snapshots) { snapshots.append(entry); });
}

Result<Written, WriteFailure> writeWithout(LoadedHistory &history, qint16 x, const QLocale &locale,
                                           const Clock &clock)
{
    return Writer(history, locale, clock)
        .write(
            Purpose::Delete,
            [x](const SnapshotList &snapshots) {
                const QByteArrayView bytes = snapshots.bytes();
                const auto [begin, length] = snapshots.linesOf(x);
                return QList<QByteArrayView>{bytes.first(begin), bytes.sliced(begin + length)};
            },
            [x](SnapshotList &snapshots) { snapshots.remove(x); });
}

Result<Written, WriteFailure> writeMerged(LoadedHistory &history, const SnapshotList &merged, const QLocale &locale,
                                          const Clock &clock)
{
    return Writer(history, locale, clock)
        .write(
            Purpose::Merge, [&merged](const SnapshotList &) { return QList<QByteArrayView>{merged.bytes()}; },
            [&merged](SnapshotList &snapshots) { snapshots = merged; });
}

Result<BackupContent> readBackup(const QLocale &locale)
{
    const QString name = backupName(kHistoryFileName);
    const FileRead read = readRegularFile(name);
    if (!read)
        return plainFailure(read.text());
    if (read->kind != EntryKind::File)
        return plainFailure(u"резервной копии %1 нет"_s.arg(name));
    Result<SnapshotList, HistoryFile::LoadFailure> parsed = HistoryFile::parse(read->bytes, locale);
    if (!parsed)
        return plainFailure(parsed.text());
    if (parsed->empty())
        return plainFailure(u"резервная копия %1 пуста"_s.arg(name));
    return BackupContent{std::move(parsed).value()};
}

Result<Written, WriteFailure> restoreBackup(LoadedHistory &history, const QLocale &locale, const Clock &clock)
{
    Result<BackupContent> backup = readBackup(locale);
    if (!backup) {
        return Failure<WriteFailure>{WriteFailure::NotWritten,
                                     u"Не удалось восстановить резервную копию: %1."_s.arg(backup.text())};
    }
    const SnapshotList restored = std::move(backup).value().snapshots;
    return Writer(history, locale, clock)
        .write(
            Purpose::Restore, [&restored](const SnapshotList &) { return QList<QByteArrayView>{restored.bytes()}; },
            [&restored](SnapshotList &snapshots) { snapshots = restored; });
}

QString backupName(const QString &path)
{
    return path + u".bak"_s;
}

