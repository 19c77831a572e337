// SPDX-License-Identifier: GPL-3.0-or-later
// What the system keeps of a write of History.ini and books.html: the folder synced after the
// rename, so that a power cut cannot bring the old file back, and the owner, group and mode of
// the file replaced. Each write runs in a process of its own, as the program does it.
#include "history_fixtures.h"
#include "reliability.h"
#include "test_folder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the writer for `file` in the current folder, under `wrapper` when given.
QByteArray runWriter(const QString &file, const QStringList &wrapper = {})
{
    QStringList command = wrapper;
    if (file == u"History.ini"_s)
        command << QStringLiteral(HISTORY_WRITER) << u"add"_s;
    else
        command << QStringLiteral(PAGE_WRITER);
    QProcess writer;
    if (!wrapper.isEmpty()) {
        // LeakSanitizer cannot work under ptrace; the untraced runs of the same writers check leaks.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
        writer.setProcessEnvironment(environment);
    }
    writer.start(command.takeFirst(), command);
    if (!writer.waitForFinished(60000) || writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return "failed: " + writer.readAllStandardError();
    return writer.readAllStandardOutput();
}

// Whether strace can follow a process here: containers often forbid ptrace.
bool straceCanTrace()
{
    QProcess probe;
    probe.start(u"strace"_s, {u"-o"_s, u"/dev/null"_s, u"true"_s});
    return probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

gid_t groupId(const char *name)
{
    if (const group *found = ::getgrnam(name))
        return found->gr_gid;
    QProcess::execute(u"groupadd"_s, {QString::fromLatin1(name)});
    const group *made = ::getgrnam(name);
    return made ? made->gr_gid : gid_t(-1);
}

} // namespace

class SystemWritesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderIsSyncedAfterTheRename_data();
    void folderIsSyncedAfterTheRename();
    void ownerGroupAndModeAreKept_data();
    void ownerGroupAndModeAreKept();
};

void SystemWritesTest::folderIsSyncedAfterTheRename_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("replaced");  // an earlier file is there, or the file is new
    // Where the file is a symbolic link to: the file replaced is that one, in its own folder.
    QTest::addColumn<QString>("linkedTo");
    QTest::newRow("the history replaced") << u"History.ini"_s << true << QString();
    QTest::newRow("the history through a link") << u"History.ini"_s << true << u"kept/History.ini"_s;
    QTest::newRow("the page replaced") << u"books.html"_s << true << QString();
    QTest::newRow("the first page") << u"books.html"_s << false << QString();
}

void SystemWritesTest::folderIsSyncedAfterTheRename()
{
    QFETCH(QString, file);
    QFETCH(bool, replaced);
    QFETCH(QString, linkedTo);
    if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
        QFAIL("strace is not installed; scripts/test installs it");
    if (!straceCanTrace())
        QSKIP("strace cannot trace here: ptrace is not permitted");
    TestFolder folder;
    if (linkedTo.isEmpty()) {
        QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    } else {
        QVERIFY(QDir().mkdir(QFileInfo(linkedTo).path()));
        QVERIFY(TestFolder::write(linkedTo, Fixtures::twoSnapshots()));
        QVERIFY(QFile::link(linkedTo, u"History.ini"_s));
    }
    if (replaced && file != u"History.ini"_s)
        QVERIFY(TestFolder::write(file, "the earlier page"));
    const QString trace = folder.path() + u"/../"_s + QFileInfo(folder.path()).fileName() + u".trace"_s;
    QCOMPARE(runWriter(file, {u"strace"_s, u"-f"_s, u"-o"_s, trace, u"-e"_s,
                              u"trace=openat,fsync,fdatasync,rename,renameat,renameat2,linkat"_s}),
             QByteArray("ok\n"));
    const QString calls = QString::fromLocal8Bit(TestFolder::read(trace));
    QFile::remove(trace);

    // The new file is renamed into place (or, where there was none, linked there from an unnamed
    // one), then the folder is opened and synced: the folder of the file replaced, which for a
    // link is the folder of the file it leads to. Names are relative to the current folder.
    const QString replacedFile = linkedTo.isEmpty() ? file : linkedTo;
    const QString replacedFolder = linkedTo.isEmpty() ? u"."_s : QFileInfo(linkedTo).path();
    const QString target = u"(\\./)?%1"_s.arg(QRegularExpression::escape(replacedFile));
    const QRegularExpressionMatch renamed =
        QRegularExpression(u"(rename(at2?)?|linkat)\\([^\\n]*, \""_s + target + u"\"[^\\n]*\\) = 0"_s).match(calls);
    QVERIFY2(renamed.hasMatch(), qPrintable(calls));
    const QString afterRename = calls.mid(renamed.capturedEnd());
    const QRegularExpressionMatch opened =
        QRegularExpression(u"openat\\(AT_FDCWD, \""_s + QRegularExpression::escape(replacedFolder)
                           + u"\", [^)]*O_DIRECTORY[^)]*\\) = (\\d+)"_s)
            .match(afterRename);
    QVERIFY2(opened.hasMatch(), qPrintable(afterRename));
    const QRegularExpression synced(u"fsync\\(%1\\) += 0"_s.arg(opened.captured(1)));
    QVERIFY2(afterRename.mid(opened.capturedEnd()).contains(synced), qPrintable(afterRename));
    Reliability::count("writes-traced-with-a-folder-sync");
}

void SystemWritesTest::ownerGroupAndModeAreKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("groupName");
    QTest::addColumn<int>("mode");
    QTest::newRow("the history, 0640 in users") << u"History.ini"_s << QByteArray("users") << 0640;
    QTest::newRow("the page, 0644 in www-data") << u"books.html"_s << QByteArray("www-data") << 0644;
}

void SystemWritesTest::ownerGroupAndModeAreKept()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, groupName);
    QFETCH(int, mode);
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user and group");
    const passwd *nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    const gid_t gid = groupId(groupName.constData());
    QVERIFY(gid != gid_t(-1));

    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    if (file != u"History.ini"_s)
        QVERIFY(TestFolder::write(file, "the earlier page"));
    const QByteArray path = QFile::encodeName(file);
    QCOMPARE(::chown(path.constData(), nobody->pw_uid, gid), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    const QByteArray before = TestFolder::read(file);
    QCOMPARE(runWriter(file), QByteArray("ok\n"));

    QVERIFY(TestFolder::read(file) != before);
    struct stat after;
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(after.st_uid, nobody->pw_uid);
    QCOMPARE(after.st_gid, gid);
    QCOMPARE(int(after.st_mode & 07777), mode);
    Reliability::count("ownerships-kept");
}

QTEST_GUILESS_MAIN(SystemWritesTest)
#include "tst_system_writes.moc"
