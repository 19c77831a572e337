// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/save_file.h"
#include "history_fixtures.h"
#include "reliability.h"
#include "report/books_page.h"
#include "test_folder.h"
#include "ui/history_form.h"
#include "ui/period_stats.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

namespace {

const QString kHistory = kHistoryFileName;
const QString kPage = kBooksPageFileName;
const QByteArray kEarlierPage = "<HTML>the page published before</HTML>\r\n";
// Smaller than every file the operations below write.
constexpr rlim_t kFileSizeLimit = 4096;

bool writeWhole(const char *path, const char *text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text));
    ::close(fd);
    return written;
}

// Gives this process mounts of its own, so that it can make a small filesystem without touching
// the machine's: root needs only a mount namespace; anyone else needs a user namespace too, where
// the kernel allows one. Runs while the process has a single thread, before Qt starts any.
bool enterPrivateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const QByteArray uidMap = "0 " + QByteArray::number(::getuid()) + " 1";
        const QByteArray gidMap = "0 " + QByteArray::number(::getgid()) + " 1";
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeWhole("/proc/self/setgroups", "deny")
            || !writeWhole("/proc/self/uid_map", uidMap.constData())
            || !writeWhole("/proc/self/gid_map", gidMap.constData()))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool privateMounts = false;

enum class Fault {
    FileSizeLimit,  // RLIMIT_FSIZE below the size of the new file
    DiskFull,       // no room left on the filesystem of the folder
    PathIsAFolder,  // a folder stands where the new file must go
    FolderGone,     // the program's folder was removed under it
    ReadOnly,       // the folder's file system mounted read-only
};

enum class Operation { AddSnapshot, DeleteSnapshot, WritePage };

// The folder where the program runs, put under one fault of the file system and freed of it again.
// A full disk is a small filesystem of this process's own when one can be made, and is otherwise
// played by the file-size limit.
class FaultyFolder
{
public:
    FaultyFolder(Fault fault, const QString &target)
        : m_fault(fault), m_target(target), m_work(m_root.path() + u"/work"_s)
    {
        QVERIFY(QDir().mkdir(m_work));
        if ((m_fault == Fault::DiskFull || m_fault == Fault::ReadOnly) && privateMounts) {
            QVERIFY2(::mount("brevikon-small", m_work.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") == 0,
                     std::strerror(errno));
            m_mounted = true;
        }
        QDir::setCurrent(m_work);
    }

    ~FaultyFolder()
    {
        lift();
        QDir::setCurrent(m_root.path());
        if (m_mounted)
            ::umount2(m_work.toLocal8Bit().constData(), MNT_DETACH);
    }

    FaultyFolder(const FaultyFolder &) = delete;
    FaultyFolder &operator=(const FaultyFolder &) = delete;

    bool smallFilesystem() const { return m_mounted; }

    // The words for the fault, the system's or the program's, that the user's message must carry.
    QString reason() const
    {
        switch (m_fault) {
        case Fault::FileSizeLimit:
            return QString::fromLocal8Bit(std::strerror(EFBIG));
        case Fault::DiskFull:
            return QString::fromLocal8Bit(std::strerror(m_mounted ? ENOSPC : EFBIG));
        case Fault::PathIsAFolder:
            return m_target == kHistory ? u"на его месте не файл, а папка"_s
                                        : QString::fromLocal8Bit(std::strerror(EISDIR));
        case Fault::FolderGone:
            return u"папки, в которой он должен лежать, больше нет"_s;
        case Fault::ReadOnly:
            return QString::fromLocal8Bit(std::strerror(EROFS));
        }
        return {};
    }

    // Puts the fault in place; false when it could not be, which leaves nothing to test.
    [[nodiscard]] bool apply()
    {
        switch (m_fault) {
        case Fault::DiskFull:
            if (m_mounted) {
                if (!fillTheDisk())
                    return false;
                break;
            }
            [[fallthrough]];
        case Fault::FileSizeLimit: {
            if (::getrlimit(RLIMIT_FSIZE, &m_limit) != 0)
                return false;
            const rlimit lowered{kFileSizeLimit, m_limit.rlim_max};
            if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
                return false;
            m_limited = true;
            break;
        }
        case Fault::PathIsAFolder:
            if (!QFile::rename(m_target, m_root.path() + u"/kept-"_s + m_target) || !QDir().mkdir(m_target)
                || !TestFolder::write(m_target + u"/inside.txt"_s, "the user's"))
                return false;
            break;
        case Fault::ReadOnly:
            if (!m_mounted
                || ::mount(nullptr, m_work.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return false;
            break;
        case Fault::FolderGone:
            for (const QString &name : {kHistory, kPage}) {
                if (!QFile::rename(name, m_root.path() + u"/kept-"_s + name))
                    return false;
            }
            if (!QDir().rmdir(m_work))
                return false;
            break;
        }
        m_applied = true;
        return true;
    }

    // Takes the fault away; what it stood in place of stays lost (a moved file, a removed folder).
    void lift()
    {
        if (!m_applied)
            return;
        m_applied = false;
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
            m_limited = false;
        }
        if (m_fault == Fault::ReadOnly)
            ::mount(nullptr, m_work.toLocal8Bit().constData(), nullptr, MS_REMOUNT, nullptr);
        if (m_mounted)
            QFile::remove(u"filler"_s);
        if (m_fault == Fault::PathIsAFolder)
            QDir(m_target).removeRecursively();
        if (m_fault == Fault::FolderGone) {
            QDir().mkdir(m_work);
            QDir::setCurrent(m_work);
        }
    }

    // What the user kept of the file at `name` where the fault struck: the file, or the one that
    // was moved away for the fault.
    QByteArray kept(const QString &name) const
    {
        const bool movedAway = m_fault == Fault::FolderGone || (m_fault == Fault::PathIsAFolder && name == m_target);
        return TestFolder::read(movedAway ? m_root.path() + u"/kept-"_s + name : name);
    }

    // What the folder that took the file's place holds, when the fault put one there.
    QByteArray heldInItsPlace() const
    {
        return m_fault == Fault::PathIsAFolder ? TestFolder::read(m_target + u"/inside.txt"_s) : QByteArray();
    }

    // What a failed write left behind in the folder, a cut-off or a temporary file: nothing, but
    // the history that could not go where a folder stands, which is written beside it.
    QStringList leftBehind() const
    {
        QStringList left = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeOne(kHistory);
        left.removeOne(kPage);
        left.removeOne(u"filler"_s);
        if (m_fault == Fault::PathIsAFolder && m_target == kHistory)
            left.removeOne(kSavedBeside);
        return left;
    }

    // Where the history goes when a folder stands in its place.
    static inline const QString kSavedBeside = u"History.ini.saved-20261221-2315"_s;

private:
    // Takes every block that is left, so that no new file can get one.
    bool fillTheDisk()
    {
        QFile filler(u"filler"_s);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
        return true;
    }

    Fault m_fault;
    QString m_target;
    TestFolder m_root;
    QString m_work;
    bool m_mounted = false;
    bool m_applied = false;
    bool m_limited = false;
    rlimit m_limit{};
};

// A history of a hundred snapshots: some 7 KB, like its page.
QByteArray earlierHistory()
{
    return Fixtures::history(100);
}

// The snapshot that "Добавить" stores from the entry window as the newest snapshot filled it.
QByteArray addedSnapshot()
{
    return Fixtures::snapshot(99, "21.12.2026 23:15:40");
}

QByteArray historyWithoutSecondSnapshot()
{
    QByteArray bytes = Fixtures::snapshot(0, "d0");
    for (int index = 2; index < 100; ++index)
        bytes += Fixtures::snapshot(index, "d" + QByteArray::number(index));
    return bytes;
}

// The main window over the history of the current folder, analysed, made ready for one operation:
// the entry window open, a snapshot chosen for deletion, or a period shown.
class ReadyWindows : public Fixtures::AnalysedHistory
{
public:
    explicit ReadyWindows(Operation operation) : m_operation(operation)
    {
        switch (m_operation) {
        case Operation::AddSnapshot:
            openEntry();
            break;
        case Operation::DeleteSnapshot:
            choose(control<QComboBox>(&form, u"DateList"_s), 0);
            break;
        case Operation::WritePage:
            choose(control<QComboBox>(&form, u"PeriodList1"_s), 0);
            choose(control<QComboBox>(&form, u"PeriodList2"_s), 98);
            break;
        }
    }

    // Presses the button that writes, as the user would; false when its window did not open.
    [[nodiscard]] bool perform()
    {
        switch (m_operation) {
        case Operation::AddSnapshot:
            click(openWindow(u"AddForm"_s), u"AddEntry"_s);
            break;
        case Operation::DeleteSnapshot:
            click(&form, u"PeriodStatsDelete"_s);
            break;
        case Operation::WritePage: {
            click(&form, u"PeriodStatsShow"_s);
            auto *stats = openWindow<PeriodStats>(u"PeriodStats"_s);
            if (!stats)
                return false;
            stats->setPageOpener([this](const QString &file) {
                opened << file;
                return true;
            });
            click(stats, u"Command2"_s);
            break;
        }
        }
        return true;
    }

    QStringList opened;  // the files the "HTML" button opened for the user

private:
    Operation m_operation;
};

} // namespace

class IoFaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void faultKeepsHistoryAndPage_data();
    void faultKeepsHistoryAndPage();
    void backupCopyOnAFullDiskSaysWhy();
};

void IoFaultsTest::initTestCase()
{
    // As the program does at start.
    letWritesFailPastTheFileSizeLimit();
    failTheTestOnAFailedStep();
}

void IoFaultsTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

void IoFaultsTest::faultKeepsHistoryAndPage_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Operation>("operation");

    const std::pair<const char *, Fault> faults[] = {
        {"file-size limit", Fault::FileSizeLimit},
        {"disk full", Fault::DiskFull},
        {"a folder in the file's place", Fault::PathIsAFolder},
        {"folder gone", Fault::FolderGone},
        {"read-only file system", Fault::ReadOnly},
    };
    const std::pair<const char *, Operation> operations[] = {
        {"new snapshot", Operation::AddSnapshot},
        {"deletion", Operation::DeleteSnapshot},
        {"page", Operation::WritePage},
    };
    for (const auto &[faultName, fault] : faults) {
        for (const auto &[operationName, operation] : operations)
            QTest::addRow("%s, %s", faultName, operationName) << fault << operation;
    }
}

void IoFaultsTest::faultKeepsHistoryAndPage()
{
    QFETCH(Fault, fault);
    QFETCH(Operation, operation);
    const bool writesPage = operation == Operation::WritePage;
    if (fault == Fault::ReadOnly && !privateMounts)
        QSKIP("no file system of this process's own can be made here");
    FaultyFolder folder(fault, writesPage ? kPage : kHistory);
    QVERIFY(TestFolder::write(kHistory, earlierHistory()));
    QVERIFY(TestFolder::write(kPage, kEarlierPage));
    ReadyWindows windows(operation);
    QVERIFY(windows.messages.shown.isEmpty());

    QVERIFY2(folder.apply(), "the fault could not be put in place");
    QVERIFY(windows.perform());
    QCOMPARE(folder.kept(kHistory), earlierHistory());
    QCOMPARE(folder.kept(kPage), kEarlierPage);
    if (fault == Fault::PathIsAFolder)
        QCOMPARE(folder.heldInItsPlace(), QByteArray("the user's"));
    if (fault == Fault::PathIsAFolder && !writesPage) {
        QCOMPARE(TestFolder::read(FaultyFolder::kSavedBeside), operation == Operation::AddSnapshot
                                                                  ? earlierHistory() + addedSnapshot()
                                                                  : historyWithoutSecondSnapshot());
    }
    QCOMPARE(folder.leftBehind(), QStringList());
    folder.lift();

    // The user was told what failed, and why.
    QCOMPARE(windows.messages.shown.size(), 1);
    const ShownMessage &message = windows.messages.shown[0];
    QCOMPARE(message.title, u"Brevikon"_s);
    QCOMPARE(message.icon, QMessageBox::Warning);
    const QString lead = writesPage ? u"Не удалось записать books.html: "_s
                                    : u"Не удалось записать файл истории History.ini: "_s;
    QVERIFY2(message.text.startsWith(lead) && message.text.contains(folder.reason()), qPrintable(message.text));

    // The program goes on with all it had: the same press, with the fault gone, writes it whole.
    QVERIFY(windows.form.isVisible());
    QCOMPARE(control<QLabel>(&windows.form, u"TotalRec"_s)->text(), u"100"_s);
    switch (operation) {
    case Operation::AddSnapshot:
        QVERIFY(openWindow(u"AddForm"_s));
        QVERIFY(windows.perform());
        QCOMPARE(TestFolder::read(kHistory), earlierHistory() + addedSnapshot());
        QCOMPARE(control<QLabel>(&windows.form, u"TotalRec"_s)->text(), u"101"_s);
        break;
    case Operation::DeleteSnapshot:
        QVERIFY(windows.perform());
        QCOMPARE(TestFolder::read(kHistory), historyWithoutSecondSnapshot());
        QCOMPARE(control<QLabel>(&windows.form, u"TotalRec"_s)->text(), u"99"_s);
        break;
    case Operation::WritePage:
        // The window had closed after opening what books.html held: the earlier page.
        QCOMPARE(windows.opened, QStringList{kPage});
        QVERIFY(windows.perform());
        QCOMPARE(Fixtures::lineCount(TestFolder::read(kPage)), 93);
        break;
    }
    QCOMPARE(windows.messages.shown.size(), 1);
    Reliability::count("faults-tried");
    if (fault == Fault::DiskFull)
        Reliability::count(folder.smallFilesystem() ? "disk-full-on-a-small-filesystem" : "disk-full-played-by-the-size-limit");
}

// A History.ini that links to a file on another file system is backed up by a copy in the
// folder, which a full disk refuses: the write is not made, and the message gives the system's
// reason. With room again, the same press writes the history and its backup.
void IoFaultsTest::backupCopyOnAFullDiskSaysWhy()
{
    if (!privateMounts)
        QSKIP("no small file system can be made here");
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString target = elsewhere.filePath(kHistory);
    FaultyFolder folder(Fault::DiskFull, kHistory);
    QVERIFY(folder.smallFilesystem());
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlierHistory()) == earlierHistory().size());
    }
    QVERIFY(QFile::link(target, kHistory));
    ReadyWindows windows(Operation::AddSnapshot);

    QVERIFY2(folder.apply(), "the fault could not be put in place");
    QVERIFY(windows.perform());
    QCOMPARE(windows.messages.texts(),
             QStringList{u"Не удалось записать файл истории History.ini: не удалось сохранить прежний файл под именем "
                         u"History.ini.bak.new: %1. Прежний файл истории остался без изменений."_s.arg(
                             QString::fromLocal8Bit(std::strerror(ENOSPC)))});
    QCOMPARE(TestFolder::read(target), earlierHistory());
    QCOMPARE(folder.leftBehind(), QStringList());
    folder.lift();

    QVERIFY(windows.perform());
    QCOMPARE(TestFolder::read(target), earlierHistory() + addedSnapshot());
    QCOMPARE(TestFolder::read(kHistory + u".bak"_s), earlierHistory());
    QCOMPARE(windows.messages.shown.size(), 1);
}

int main(int argc, char *argv[])
{
    privateMounts = enterPrivateMounts();
    QApplication app(argc, argv);
    IoFaultsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_io_faults.moc"
