// SPDX-License-Identifier: GPL-3.0-or-later
// A new snapshot and a deletion over every state that the folder can be in by the time of the
// write: History.ini as the analysis loaded it or changed since, its backup, and its lock. Each row
// says what every entry of the folder holds afterwards, byte for byte, and what the user is told.
#include "history/history_write.h"
#include "history/save_file.h"
#include "history_fixtures.h"
#include "reliability.h"
#include "root_powers.h"
#include "test_folder.h"
#include "ui/history_form.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

namespace {

const QString kHistory = u"History.ini"_s;
const QString kBackup = u"History.ini.bak"_s;
const QString kLock = u"History.ini.lock"_s;
const QString kAside = u"History.ini.unreadable-20261221-2315"_s;
const QString kBackupKept = u"History.ini.bak-20261221-2315"_s;
const QString kSaved = u"History.ini.saved-20261221-2315"_s;
const QString kClosed = u"closed"_s;
// Another user, who owns what the program may not remove.
constexpr uid_t kNobody = 65534;

enum class FileState {
    AsLoaded, EmptyAtAnalysis, GarbageAtAnalysis, Appended, Emptied, Cut, Garbage, LfLineEnds, Unreadable, Gone, Pipe,
    Folder, Device, LinkToNowhere,
    LinkIntoClosedFolder,  // a link into a folder that may not be entered
    LinkLoop,              // a link that leads to itself
};
enum class BackupState { None, Good, Folder, NotWritable };
enum class LockState {
    None, DeadCopy, ReadOnlyDeadCopy, LiveCopy, Folder, Pipe, NotRemovable, PipeAtRemovalMark,
    OtherComputer,       // a lock another computer's copy made, come through a sync engine
    OtherComputerStale,  // the same, older than a write can take
};
enum class Operation { Add, AddTwice, Delete };
// The folder the program works in: its name, and how deep it lies.
enum class FolderState {
    Plain,
    NotUtf8,  // a name whose bytes are no UTF-8
    Long,     // a path longer than the system's limit of a path's length (PATH_MAX)
    WriteOnly,  // a folder that takes new files but may not be read, nor synced to the disk
};

// Every entry of a folder: a file's bytes, "<pipe>", or "<folder: ...>" with the folder's entries.
using FolderContents = QMap<QString, QByteArray>;
// In an expected folder: the bytes that the entry held before the write.
const QByteArray kAsBefore = "<as before>";

const QByteArray kBase = Fixtures::history(4);
// One snapshot shorter than kBase, so that a row can tell a backup left alone (kOlder) from one
// replaced by the former file (kBase).
const QByteArray kOlder = Fixtures::history(3);
// What "Добавить" stores from the entry window as the analysis of kBase filled it.
const QByteArray kAdded = Fixtures::snapshot(3, "21.12.2026 23:15:40");
// Without snapshot 2, the one at row 1 of the deletion's list.
const QByteArray kDeleted =
    Fixtures::snapshot(0, "d0") + Fixtures::snapshot(1, "d1") + Fixtures::snapshot(3, "d3");
const QByteArray kAppended = kBase + Fixtures::snapshot(50, "by hand");
const QByteArray kCut = kBase.left(100);
const QByteArray kGarbage = "\x89PNG\r\n\x1a\n" + Fixtures::noise(300, 19);
// The replacement works in place, hence the copy of kBase. The lines keep their text, so the line
// ends alone make this file unacceptable.
const QByteArray kLfLineEnds = QByteArray(kBase).replace("\r\n", "\n");

// What an addition stores when the analysis found an empty file: with no snapshot to start from,
// the entry window offers its initial values. The stamp is the same as in kAdded.
QByteArray designSnapshot()
{
    return Fixtures::lines({"73", "0", "0", "65", "21", "0", "261", "654", "984", "403", "523", "1", "9", "8", "*",
                            "9", "8", "*", "21.12.2026 23:15:40"});
}

// The text promises that the former file is unchanged, so a row that expects it must also expect
// History.ini as it was. A "%pid" or "%host" in the reason passes through arg(), which replaces
// numbered places only, and is filled in by the test.
QString refused(const QString &reason)
{
    return u"Не удалось записать файл истории History.ini: %1. Прежний файл истории остался без изменений."_s.arg(
        reason);
}

// The ending that emptied() and damaged() share: it names the change made to the history
// remembered from the analysis.
QString written(Operation operation)
{
    return operation == Operation::Add ? u"с новой записью"_s : u"без удалённой записи"_s;
}

QString emptied(Operation operation)
{
    return u"Файл истории History.ini после анализа стал пустым. В него записана история, прочитанная при анализе, "
           u"%1."_s.arg(written(operation));
}

// The three texts go in with one arg() call, so a percent sign inside the problem's text cannot be
// taken for a later place.
QString damaged(const QString &problem, Operation operation)
{
    return u"Файл истории History.ini изменился после анализа и больше не читается: %1. Он сохранён под именем %2, "
           u"а в History.ini записана история, прочитанная при анализе, %3."_s.arg(problem, kAside, written(operation));
}

QString writtenBeside(const QString &what, Operation operation)
{
    return u"Не удалось записать файл истории History.ini: на его месте не файл, а %1. История %2 сохранена под "
           u"именем %3."_s.arg(what, written(operation), kSaved);
}

QString backupKept()
{
    return u"Резервная копия History.ini.bak сохранена также под именем %1, и следующие записи её не заменят."_s.arg(
        kBackupKept);
}

// Here the write itself has succeeded, so the row expects the new history together with this
// message. The reason comes from strerror() at run time and follows the wording of the system's C
// library.
QString backupNotKept(int error)
{
    return u"Запись сделана, но прежний файл истории не сохранён под именем History.ini.bak: %1."_s.arg(
        QString::fromLocal8Bit(std::strerror(error)));
}

// A file that has changed but still reads is handled differently by the two operations: an
// addition goes on top of the new contents and gives this message, while a deletion is dropped
// with the one below and the file and its backup stay as they are.
const QString kReread = u"Файл истории History.ini изменился после анализа и прочитан заново."_s;
const QString kNotDeleted =
    u"Файл истории History.ini изменился после анализа, поэтому запись не удалена. Выберите её заново."_s;

// Names the entries without opening them. Hidden and System are needed to list dot files and pipes
// too, so that a stray entry shows up in the comparison. The folder from makeFolder() gives
// "<folder: inside>".
QByteArray folderMark(const QString &path)
{
    return "<folder: " + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                             .join(u' ')
                             .toUtf8()
           + ">";
}

// The names in the current folder, read by names relative to it: the folder's own may not be
// text, nor fit in a path.
QStringList currentFolderNames()
{
    QStringList names;
    DIR *folder = ::opendir(".");
    if (!folder)
        return names;
    while (const dirent *entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

// Removes `name` in the folder `parent`, with all that it holds, at any depth.
void removeTree(int parent, const char *name)
{
    if (::unlinkat(parent, name, 0) == 0)
        return;
    const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (DIR *folder = descriptor >= 0 ? ::fdopendir(descriptor) : nullptr) {
        std::vector<std::string> names;
        while (const dirent *entry = ::readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        for (const std::string &inside : names)
            removeTree(::dirfd(folder), inside.c_str());
        ::closedir(folder);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// What the current folder holds; nothing but regular files is opened.
FolderContents folderContents()
{
    FolderContents contents;
    for (const QString &name : currentFolderNames()) {
        struct stat status;
        if (::lstat(QFile::encodeName(name).constData(), &status) != 0)
            contents[name] = "<gone>";
        else if (S_ISREG(status.st_mode))
            contents[name] = TestFolder::read(name);
        else if (S_ISDIR(status.st_mode))
            contents[name] = folderMark(name);
        else if (S_ISFIFO(status.st_mode))
            contents[name] = "<pipe>";
        else if (S_ISLNK(status.st_mode))
            contents[name] = "<link>";
        else
            contents[name] = "<other>";
    }
    return contents;
}

// The file inside keeps the folder from being removed by a plain rmdir and shows in folderMark()
// whether the user's entry is still there.
void makeFolder(const QString &name)
{
    QVERIFY(QDir().mkdir(name));
    QVERIFY(TestFolder::write(name + u"/inside"_s, "the user's"));
}

// Needs the right to chown, which root keeps after giveUpTheOverridesOfRoot(). Other users never
// get here, as the test skips such rows for them.
void giveToAnotherUser(const QString &name)
{
    QVERIFY2(::chown(QFile::encodeName(name).constData(), kNobody, kNobody) == 0, std::strerror(errno));
}

// The folder of one row, inside the test's own: a sticky folder of another user where a row needs
// files that the program may not remove, and given back before it goes.
class RowFolder
{
public:
    explicit RowFolder(bool othersSticky, FolderState state = FolderState::Plain)
        : m_path(m_root.path() + u"/work"_s)
    {
        QVERIFY(QDir().mkdir(m_path));
        if (othersSticky) {
            QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), 01777), 0);
            giveToAnotherUser(m_path);
        }
        QDir::setCurrent(m_path);
        // Made and entered by names relative to the folder above, as a shell's cd does.
        if (state == FolderState::NotUtf8)
            enter("\xc7\xe0\xef\xe8\xf1\xe8");  // "Записи" in Windows-1251
        for (int depth = 0; state == FolderState::Long && depth < 20; ++depth)
            enter(QByteArray(250, char('a' + depth)));
    }
    ~RowFolder()
    {
        // Back to this process, which may then remove all of it.
        QDir::setCurrent(m_root.path());
        ::chown(QFile::encodeName(m_path).constData(), ::geteuid(), ::getegid());
        ::chmod(QFile::encodeName(m_path + u"/History.ini"_s).constData(), 0644);
        // Deeper than a path can name, or named in no text: taken apart by the names inside.
        removeTree(AT_FDCWD, "work");
    }
    RowFolder(const RowFolder &) = delete;
    RowFolder &operator=(const RowFolder &) = delete;

    QString path() const { return m_path; }

private:
    static void enter(const QByteArray &name)
    {
        QVERIFY2(::mkdir(name.constData(), 0755) == 0 && ::chdir(name.constData()) == 0, std::strerror(errno));
    }

    // Declared before m_path, whose initial value is made from its path.
    TestFolder m_root;
    QString m_path;
};

// Another copy of the program holding the lock, or killed while holding it.
class LockHolder
{
public:
    // The checks return from the constructor on failure but do not stop the caller, which has to
    // ask QTest::currentTestFailed() afterwards.
    LockHolder(const QString &folder, bool killed)
    {
        m_process.setWorkingDirectory(folder);
        m_process.start(QStringLiteral(LOCK_HOLDER), {});
        // The line "locked" is the sign to go on. Without waiting for it, the write could run
        // before there is a lock.
        QVERIFY(m_process.waitForReadyRead());
        QCOMPARE(m_process.readLine(), QByteArray("locked\n"));
        // Taken before the kill, because QProcess reports 0 once the process has ended, and the
        // expected messages still need the number.
        m_pid = m_process.processId();
        if (killed) {
            // kill() gives the process no chance to tidy up, so its lock file stays behind.
            // Waiting for the end also reaps it; until then its process number would still count
            // as existing.
            m_process.kill();
            QVERIFY(m_process.waitForFinished());
        }
    }
    // A live holder waits for a line of input before it ends. Waiting for that end keeps it from
    // working in the row's folder while the folder is being removed.
    ~LockHolder()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("\n");
            m_process.waitForFinished();
        }
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    qint64 pid() const { return m_pid; }

private:
    QProcess m_process;
    qint64 m_pid = 0;
};

void putFile(FileState state)
{
    switch (state) {
    case FileState::AsLoaded:
    case FileState::EmptyAtAnalysis:
    case FileState::GarbageAtAnalysis:
        break;
    case FileState::Appended:
        QVERIFY(TestFolder::write(kHistory, kAppended));
        break;
    case FileState::Emptied:
        QVERIFY(TestFolder::write(kHistory, {}));
        break;
    case FileState::Cut:
        QVERIFY(TestFolder::write(kHistory, kCut));
        break;
    case FileState::Garbage:
        QVERIFY(TestFolder::write(kHistory, kGarbage));
        break;
    case FileState::LfLineEnds:
        QVERIFY(TestFolder::write(kHistory, kLfLineEnds));
        break;
    case FileState::Unreadable:
        QCOMPARE(::chmod(QFile::encodeName(kHistory).constData(), 0), 0);
        break;
    case FileState::Gone:
        QVERIFY(QFile::remove(kHistory));
        break;
    case FileState::Pipe:
        QVERIFY(QFile::remove(kHistory));
        QCOMPARE(::mkfifo(QFile::encodeName(kHistory).constData(), 0600), 0);
        break;
    case FileState::Folder:
        QVERIFY(QFile::remove(kHistory));
        makeFolder(kHistory);
        break;
    case FileState::Device:
        QVERIFY(QFile::remove(kHistory));
        QVERIFY(QFile::link(u"/dev/null"_s, kHistory));
        break;
    case FileState::LinkToNowhere:
        QVERIFY(QFile::remove(kHistory));
        QVERIFY(QFile::link(u"nowhere/History.ini"_s, kHistory));
        break;
    case FileState::LinkIntoClosedFolder:
        QVERIFY(QFile::remove(kHistory));
        makeFolder(kClosed);
        QVERIFY(TestFolder::write(kClosed + u"/History.ini"_s, kBase));
        QVERIFY(QFile::link(kClosed + u"/History.ini"_s, kHistory));
        QCOMPARE(::chmod(QFile::encodeName(kClosed).constData(), 0), 0);
        break;
    case FileState::LinkLoop:
        QVERIFY(QFile::remove(kHistory));
        QVERIFY(QFile::link(kHistory, kHistory));
        break;
    }
}

QByteArray fileAtAnalysis(FileState state)
{
    switch (state) {
    case FileState::EmptyAtAnalysis:
        return {};
    case FileState::GarbageAtAnalysis:
        return kGarbage;
    default:
        return kBase;
    }
}

// Runs before the analysis, in a folder that already belongs to another user if the state is
// NotWritable: giving away the backup alone would not stop the folder's owner from replacing it.
void putBackup(BackupState state)
{
    switch (state) {
    case BackupState::None:
        break;
    case BackupState::Good:
        QVERIFY(TestFolder::write(kBackup, kOlder));
        break;
    case BackupState::Folder:
        makeFolder(kBackup);
        break;
    case BackupState::NotWritable:
        QVERIFY(TestFolder::write(kBackup, kOlder));
        giveToAnotherUser(kBackup);
        break;
    }
}

std::unique_ptr<LockHolder> putLock(LockState state, const QString &folder)
{
    switch (state) {
    case LockState::None:
        break;
    case LockState::DeadCopy:
        return std::make_unique<LockHolder>(folder, true);
    case LockState::ReadOnlyDeadCopy: {
        // Qt opens a stale lock for writing before it removes it, which this one refuses.
        auto holder = std::make_unique<LockHolder>(folder, true);
        [&] { QCOMPARE(::chmod(QFile::encodeName(kLock).constData(), 0444), 0); }();
        return holder;
    }
    case LockState::LiveCopy:
        return std::make_unique<LockHolder>(folder, false);
    case LockState::Folder:
        makeFolder(kLock);
        break;
    case LockState::Pipe:
        [&] { QCOMPARE(::mkfifo(QFile::encodeName(kLock).constData(), 0600), 0); }();
        break;
    case LockState::NotRemovable: {
        auto holder = std::make_unique<LockHolder>(folder, true);
        giveToAnotherUser(kLock);
        return holder;
    }
    case LockState::OtherComputer:
    case LockState::OtherComputerStale:
        // As Qt writes a lock: the process, the program, the computer.
        [&] {
            QVERIFY(TestFolder::write(kLock, "4321\nbrevikon\nfar-away\n"));
            if (state == LockState::OtherComputerStale) {
                const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(kLock).constData(), anHourAgo, 0), 0);
            }
        }();
        break;
    case LockState::PipeAtRemovalMark: {
        // Qt reads its mark of a stale lock's removal before it takes one: a pipe there would
        // hold the read for good.
        auto holder = std::make_unique<LockHolder>(folder, true);
        [&] { QCOMPARE(::mkfifo(QFile::encodeName(kLock + u".rmlock"_s).constData(), 0600), 0); }();
        return holder;
    }
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(FileState)
Q_DECLARE_METATYPE(BackupState)
Q_DECLARE_METATYPE(LockState)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(FolderState)
Q_DECLARE_METATYPE(FolderContents)

class WriteStatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void writeKeepsEverySnapshot_data();
    void writeKeepsEverySnapshot();
    void fileUnreadableAtTheAnalysisIsLeftAlone();
    void twoCopiesNeverTakeOverTheSameDeadLock();
};

void WriteStatesTest::initTestCase()
{
    letWritesFailPastTheFileSizeLimit();
    failTheTestOnAFailedStep();
}

void WriteStatesTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

void WriteStatesTest::writeKeepsEverySnapshot_data()
{
    QTest::addColumn<FileState>("file");
    QTest::addColumn<BackupState>("backup");
    QTest::addColumn<LockState>("lock");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<FolderContents>("expected");
    // What the user is told after pressing the button; "%pid" and "%host" are the lock holder's.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<FolderState>("folder");

    using enum Operation;
    const QByteArray bakFolder = "<folder: inside>";
    const auto row = [](const char *name, FileState file, BackupState backup, LockState lock, Operation operation,
                        const FolderContents &expected, const QStringList &told,
                        FolderState folder = FolderState::Plain) {
        QTest::newRow(name) << file << backup << lock << operation << expected << told << folder;
    };

    row("as loaded, no backup: add", FileState::AsLoaded, BackupState::None, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kBase}}, {});
    row("as loaded, good backup: delete", FileState::AsLoaded, BackupState::Good, LockState::None, Delete,
        {{kHistory, kDeleted}, {kBackup, kBase}}, {});
    // An empty file holds no history, so it never takes the backup's place.
    // The backup is kept under a dated name too, so that the backups of the writes that follow
    // never take its place.
    row("empty since before the analysis: add", FileState::EmptyAtAnalysis, BackupState::Good, LockState::None, Add,
        {{kHistory, designSnapshot()}, {kBackup, kOlder}, {kBackupKept, kOlder}}, {backupKept()});
    row("appended: add", FileState::Appended, BackupState::Good, LockState::None, Add,
        {{kHistory, kAppended + kAdded}, {kBackup, kAppended}}, {kReread});
    row("appended: delete", FileState::Appended, BackupState::Good, LockState::None, Delete,
        {{kHistory, kAppended}, {kBackup, kOlder}}, {kNotDeleted});
    row("emptied: add", FileState::Emptied, BackupState::Good, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kOlder}}, {emptied(Add)});
    row("emptied, no backup: delete", FileState::Emptied, BackupState::None, LockState::None, Delete,
        {{kHistory, kDeleted}}, {emptied(Delete)});
    const QString cutAt = u"файл обрывается на середине записи, строки 27 в нём нет"_s;
    row("cut: add", FileState::Cut, BackupState::Good, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kAside, kCut}, {kBackup, kOlder}}, {damaged(cutAt, Add)});
    row("cut: delete", FileState::Cut, BackupState::Good, LockState::None, Delete,
        {{kHistory, kDeleted}, {kAside, kCut}, {kBackup, kOlder}}, {damaged(cutAt, Delete)});
    row("garbage: add", FileState::Garbage, BackupState::Good, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kAside, kGarbage}, {kBackup, kOlder}},
        {damaged(u"строка 1 — не число от -32768 до 32767"_s, Add)});
    row("LF line ends: add", FileState::LfLineEnds, BackupState::Good, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kAside, kLfLineEnds}, {kBackup, kOlder}},
        {damaged(u"строка 1 кончается одним LF, а строки файла истории должны кончаться CR LF"_s, Add)});
    // A file that cannot be read is no change: nothing is set aside, nothing written.
    const QString unreadable = refused(u"его нельзя прочитать (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(EACCES))));
    row("unreadable: add", FileState::Unreadable, BackupState::Good, LockState::None, Add,
        {{kHistory, kBase}, {kBackup, kOlder}}, {unreadable});
    row("unreadable: delete", FileState::Unreadable, BackupState::Good, LockState::None, Delete,
        {{kHistory, kBase}, {kBackup, kOlder}}, {unreadable});
    row("gone: add", FileState::Gone, BackupState::Good, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kOlder}}, {});
    row("gone: delete", FileState::Gone, BackupState::Good, LockState::None, Delete,
        {{kHistory, kDeleted}, {kBackup, kOlder}}, {});
    // What stands in the file's place is never replaced: the history goes beside it.
    row("a pipe: add", FileState::Pipe, BackupState::Good, LockState::None, Add,
        {{kHistory, "<pipe>"}, {kBackup, kOlder}, {kSaved, kBase + kAdded}},
        {writtenBeside(u"именованный канал"_s, Add)});
    row("a device through a link: add", FileState::Device, BackupState::Good, LockState::None, Add,
        {{kHistory, "<link>"}, {kBackup, kOlder}, {kSaved, kBase + kAdded}}, {writtenBeside(u"устройство"_s, Add)});
    row("a link to nowhere: add", FileState::LinkToNowhere, BackupState::Good, LockState::None, Add,
        {{kHistory, "<link>"}, {kBackup, kOlder}, {kSaved, kBase + kAdded}},
        {writtenBeside(u"ссылка, которая никуда не ведёт"_s, Add)});
    // What stands there cannot be told: nothing is written, and the system's reason is given. No
    // file is known to be there, so none is said to be as it was.
    const auto notLookedAt = [](int error) {
        return u"Не удалось записать файл истории History.ini: его нельзя прочитать (%1)."_s.arg(
            QString::fromLocal8Bit(std::strerror(error)));
    };
    row("a link into a folder that may not be entered: add", FileState::LinkIntoClosedFolder, BackupState::Good,
        LockState::None, Add, {{kHistory, "<link>"}, {kBackup, kOlder}, {kClosed, "<folder: History.ini inside>"}},
        {notLookedAt(EACCES)});
    row("a link to itself: add", FileState::LinkLoop, BackupState::Good, LockState::None, Add,
        {{kHistory, "<link>"}, {kBackup, kOlder}}, {notLookedAt(ELOOP)});
    row("a folder: delete", FileState::Folder, BackupState::Good, LockState::None, Delete,
        {{kHistory, "<folder: inside>"}, {kBackup, kOlder}, {kSaved, kDeleted}}, {writtenBeside(u"папка"_s, Delete)});
    row("backup a folder: add", FileState::AsLoaded, BackupState::Folder, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kBackup, bakFolder}}, {backupNotKept(EISDIR)});
    row("backup a folder: delete", FileState::AsLoaded, BackupState::Folder, LockState::None, Delete,
        {{kHistory, kDeleted}, {kBackup, bakFolder}}, {backupNotKept(EISDIR)});
    row("backup not writable: add", FileState::AsLoaded, BackupState::NotWritable, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kOlder}}, {backupNotKept(EPERM)});
    row("emptied, backup not writable: add", FileState::Emptied, BackupState::NotWritable, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kOlder}}, {emptied(Add)});
    row("dead copy's lock: add", FileState::AsLoaded, BackupState::Good, LockState::DeadCopy, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kBase}}, {});
    row("dead copy's lock of mode 444: add", FileState::AsLoaded, BackupState::Good, LockState::ReadOnlyDeadCopy, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kBase}}, {});
    row("dead copy's lock, cut: delete", FileState::Cut, BackupState::None, LockState::DeadCopy, Delete,
        {{kHistory, kDeleted}, {kAside, kCut}}, {damaged(cutAt, Delete)});
    row("live copy's lock: add", FileState::AsLoaded, BackupState::Good, LockState::LiveCopy, Add,
        {{kHistory, kBase}, {kBackup, kOlder}, {kLock, kAsBefore}},
        {refused(u"его сейчас записывает другая копия Brevikon (процесс %pid на компьютере %host)"_s)});
    const QString lockNotAFile = u"на месте файла блокировки History.ini.lock не файл, а %1; если Brevikon больше "
                                 u"нигде не запущен, удалите или переименуйте History.ini.lock и повторите запись"_s;
    row("lock a folder: add", FileState::AsLoaded, BackupState::Good, LockState::Folder, Add,
        {{kHistory, kBase}, {kBackup, kOlder}, {kLock, "<folder: inside>"}}, {refused(lockNotAFile.arg(u"папка"_s))});
    row("lock a pipe: delete", FileState::AsLoaded, BackupState::Good, LockState::Pipe, Delete,
        {{kHistory, kBase}, {kBackup, kOlder}, {kLock, "<pipe>"}},
        {refused(lockNotAFile.arg(u"именованный канал"_s))});
    row("dead copy's lock, a pipe at Qt's mark of its removal: add", FileState::AsLoaded, BackupState::Good,
        LockState::PipeAtRemovalMark, Add,
        {{kHistory, kBase}, {kBackup, kOlder}, {kLock, kAsBefore}, {kLock + u".rmlock"_s, "<pipe>"}},
        {refused(u"на месте файла блокировки History.ini.lock.rmlock не файл, а именованный канал; если Brevikon "
                 u"больше нигде не запущен, удалите или переименуйте History.ini.lock.rmlock и повторите запись"_s)});
    row("another computer's lock: add", FileState::AsLoaded, BackupState::Good, LockState::OtherComputer, Add,
        {{kHistory, kBase}, {kBackup, kOlder}, {kLock, kAsBefore}},
        {refused(u"его сейчас записывает копия Brevikon на другом компьютере, far-away (процесс 4321): файл "
                 u"блокировки History.ini.lock мог прийти оттуда через программу синхронизации (Syncthing, Nextcloud, "
                 u"Dropbox). Если на компьютере far-away Brevikon больше не запущен, удалите History.ini.lock и "
                 u"повторите запись"_s)});
    row("another computer's lock, an hour old: add", FileState::AsLoaded, BackupState::Good,
        LockState::OtherComputerStale, Add, {{kHistory, kBase + kAdded}, {kBackup, kBase}}, {});
    // A start that could not use History.ini, beside a backup that loads, and the user goes on
    // without it: the first write sets the damaged file aside and keeps the backup under a dated
    // name too; the second makes the first write's history the backup, and the dated one stays.
    row("broken start, good backup: add twice", FileState::GarbageAtAnalysis, BackupState::Good, LockState::None,
        AddTwice,
        {{kHistory, designSnapshot() + designSnapshot()}, {kAside, kGarbage}, {kBackup, designSnapshot()},
         {kBackupKept, kOlder}},
        {u"Прежний файл истории History.ini не удалось прочитать. Он сохранён под именем %1."_s.arg(kAside),
         backupKept()});
    // Every name is relative to the current folder, so its own name and depth do not matter.
    row("a folder named in Windows-1251: add", FileState::AsLoaded, BackupState::Good, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kBase}}, {}, FolderState::NotUtf8);
    row("a folder deeper than a path can name: delete", FileState::AsLoaded, BackupState::Good, LockState::None,
        Delete, {{kHistory, kDeleted}, {kBackup, kBase}}, {}, FolderState::Long);
    // The file is written; that it may not survive a power cut is said.
    row("a folder that cannot be synced: add", FileState::AsLoaded, BackupState::Good, LockState::None, Add,
        {{kHistory, kBase + kAdded}, {kBackup, kBase}},
        {u"Файл истории History.ini записан, но система не подтвердила, что его новое место в папке сохранено на "
         u"диске (%1): если сейчас отключится питание, файл может вернуться к прежнему виду."_s.arg(
             QString::fromLocal8Bit(std::strerror(EACCES)))},
        FolderState::WriteOnly);
    row("lock not removable: add", FileState::AsLoaded, BackupState::Good, LockState::NotRemovable, Add,
        {{kHistory, kBase}, {kBackup, kOlder}, {kLock, kAsBefore}},
        {refused(u"файл блокировки History.ini.lock остался от копии Brevikon, которой больше нет (процесс %pid), "
                 u"но удалить его нельзя (%1); удалите History.ini.lock и повторите запись"_s.arg(
                     QString::fromLocal8Bit(std::strerror(EPERM))))});
}

void WriteStatesTest::writeKeepsEverySnapshot()
{
    QFETCH(FileState, file);
    QFETCH(BackupState, backup);
    QFETCH(LockState, lock);
    QFETCH(Operation, operation);
    QFETCH(FolderContents, expected);
    QFETCH(QStringList, told);
    QFETCH(FolderState, folder);

    const bool othersFiles = backup == BackupState::NotWritable || lock == LockState::NotRemovable;
    if ((othersFiles || file == FileState::Unreadable || file == FileState::LinkIntoClosedFolder
         || lock == LockState::ReadOnlyDeadCopy || folder == FolderState::WriteOnly)
        && !canBeDeniedAccess)
        QSKIP("this process passes every permission check");
    if (othersFiles && ::geteuid() != 0)
        QSKIP("only root may give a file to another user");

    RowFolder rowFolder(othersFiles, folder);
    QVERIFY(TestFolder::write(kHistory, fileAtAnalysis(file)));
    putBackup(backup);
    // A state that could not be put in place has failed the row: what follows would test another.
    if (QTest::currentTestFailed())
        return;
    Fixtures::AnalysedHistory windows;
    putFile(file);
    const std::unique_ptr<LockHolder> holder = putLock(lock, rowFolder.path());
    if (QTest::currentTestFailed())
        return;
    const FolderContents before = folderContents();
    windows.messages.shown.clear();

    if (folder == FolderState::WriteOnly)
        QCOMPARE(::chmod(".", 0300), 0);
    if (operation != Operation::Delete)
        click(windows.openEntry(), u"AddEntry"_s);
    if (operation == Operation::AddTwice) {
        // The entry window goes once it has stored its snapshot; "Добавить запись" opens a new one.
        QTRY_VERIFY(!leftOverWindows().contains(u"AddForm"_s));
        click(windows.openEntry(), u"AddEntry"_s);
    } else if (operation == Operation::Delete) {
        choose(control<QComboBox>(&windows.form, u"DateList"_s), 1);
        click(&windows.form, u"PeriodStatsDelete"_s);
    }

    if (file == FileState::Unreadable)
        QCOMPARE(::chmod(QFile::encodeName(kHistory).constData(), 0644), 0);
    if (file == FileState::LinkIntoClosedFolder)
        QCOMPARE(::chmod(QFile::encodeName(kClosed).constData(), 0755), 0);
    if (folder == FolderState::WriteOnly)
        QCOMPARE(::chmod(".", 0755), 0);
    for (auto entry = expected.begin(); entry != expected.end(); ++entry) {
        if (*entry == kAsBefore)
            *entry = before.value(entry.key());
    }
    QCOMPARE(folderContents(), expected);
    const QString pid = holder ? QString::number(holder->pid()) : QString();
    for (QString &text : told)
        text.replace(u"%pid"_s, pid).replace(u"%host"_s, QSysInfo::machineHostName());
    QCOMPARE(windows.messages.texts(), told);
    Reliability::count("write-states");
}

// A file that cannot be read at the analysis is no history to set aside: the write that follows is
// refused for the same reason, and the folder stays as it was.
void WriteStatesTest::fileUnreadableAtTheAnalysisIsLeftAlone()
{
    if (!canBeDeniedAccess)
        QSKIP("this process passes every permission check");
    RowFolder folder(false);
    QVERIFY(TestFolder::write(kHistory, kBase));
    QVERIFY(TestFolder::write(kBackup, kOlder));
    // Done before the analysis, unlike the Unreadable rows of the table: here the program has no
    // remembered history at all.
    QCOMPARE(::chmod(QFile::encodeName(kHistory).constData(), 0), 0);
    const QString reason = QString::fromLocal8Bit(std::strerror(EACCES));
    Fixtures::AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(),
             QStringList{u"Файл истории History.ini есть, но прочитать его нельзя: %1. Brevikon его не трогает: запись "
                         u"станет возможна, когда файл снова будет читаться. Введите начальные значения."_s.arg(reason)});
    windows.messages.shown.clear();

    // Adding is still offered after the failed reading. The refusal has to come at the write,
    // since writing the initial values would replace a history that merely cannot be read now.
    click(windows.openEntry(), u"AddEntry"_s);
    QCOMPARE(windows.messages.texts(), QStringList{refused(u"его нельзя прочитать (%1)"_s.arg(reason))});
    QCOMPARE(::chmod(QFile::encodeName(kHistory).constData(), 0644), 0);
    QCOMPARE(folderContents(), (FolderContents{{kHistory, kBase}, {kBackup, kOlder}}));
}

// Two copies find the same dead copy's lock, which Qt cannot remove (mode 444), and both go to
// remove it. The second comes in between the first's reading of the lock and its removal, and
// takes the lock: the first then finds it live and does not remove it, so never both write.
void WriteStatesTest::twoCopiesNeverTakeOverTheSameDeadLock()
{
    if (!canBeDeniedAccess)
        QSKIP("this process passes every permission check");
    RowFolder folder(false);
    const std::unique_ptr<LockHolder> holder = putLock(LockState::ReadOnlyDeadCopy, folder.path());
    WriteLock first(kHistory);
    WriteLock second(kHistory);
    std::optional<Result<void>> secondTook;
    WriteLock::pauseBeforeRemovingADeadLock([&] { secondTook = second.lock(); });
    const Result<void> firstTook = first.lock();

    QVERIFY(secondTook);
    QVERIFY2(secondTook->ok(), qPrintable(secondTook->text()));
    QVERIFY(!firstTook.ok());
    QCOMPARE(firstTook.text(), u"его сейчас записывает другая копия Brevikon"_s);
}

// Written out instead of using QTEST_MAIN, which leaves no place for a step before the application
// object is made.
int main(int argc, char *argv[])
{
    // Before Qt starts a thread: each thread has capabilities of its own, and later ones inherit them.
    if (::geteuid() == 0)
        giveUpTheOverridesOfRoot();
    QApplication app(argc, argv);
    WriteStatesTest test;
    // QTEST_MAIN would do this as well: it tells QtTest where the source lies, for finding test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_write_states.moc"
