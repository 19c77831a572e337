// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_store.h"
#include "history_fixtures.h"
#include "reliability.h"
#include "test_folder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);

constexpr int kKills = 200;
constexpr quint32 kSeed = 20030420;
// Some 300 KB of history, eleven years of a snapshot a day: its write, flushed to the disk, lasts
// long enough for the kills to land inside it.
constexpr int kSnapshots = 4000;

// The snapshot that "history_writer add" appends to a history of `count` snapshots.
QByteArray addedSnapshot(int count)
{
    QByteArrayList texts;
    for (int book = 0; book < kBookCount; ++book)
        texts << QByteArray::number(count + book);
    for (int book = 0; book < kBookCount; ++book)
        texts << "1000";
    for (int book = 0; book < kBookCount; ++book)
        texts << "*";
    texts << "22.12.2026 1:02:03";
    return Fixtures::lines(texts);
}

// Where line `line` (from 0) of a history in the program's own form begins.
qsizetype lineStart(const QByteArray &bytes, qsizetype line)
{
    qsizetype at = 0;
    for (; line > 0; --line)
        at = bytes.indexOf("\r\n", at) + 2;
    return at;
}

// The history with the 19 lines of snapshot `index` cut out.
QByteArray withoutSnapshot(const QByteArray &bytes, int index)
{
    const qsizetype begin = lineStart(bytes, qsizetype(index) * 19);
    const qsizetype end = begin + lineStart(bytes.mid(begin), 19);
    return bytes.left(begin) + bytes.mid(end);
}

int snapshotCount(const QByteArray &bytes)
{
    return Fixtures::lineCount(bytes) / 19; // 19 lines a snapshot
}

// What became of one run of history_writer in the current folder.
struct WriterRun
{
    bool began = false;             // it announced its write
    bool done = false;              // it reported the write done before it was killed
    qint64 microseconds = 0;        // from the announcement to the end of the process
};

// Runs history_writer and, given a delay, kills it with SIGKILL that long after it began to write;
// given a size in KiB, under that file-size limit.
WriterRun runWriter(const QStringList &arguments, std::optional<std::chrono::microseconds> killAfter,
                    std::optional<int> sizeLimit = std::nullopt)
{
    QProcess writer;
    if (sizeLimit) {
        writer.setProgram(u"bash"_s);
        writer.setArguments(QStringList{u"-c"_s, u"ulimit -f %1 && exec \"$0\" \"$@\""_s.arg(*sizeLimit),
                                        QStringLiteral(HISTORY_WRITER)}
                            + arguments);
    } else {
        writer.setProgram(QStringLiteral(HISTORY_WRITER));
        writer.setArguments(arguments);
    }
    writer.setReadChannel(QProcess::StandardError);
    writer.start();
    WriterRun run;
    QByteArray said;
    while (!said.contains("writing\n") && writer.waitForReadyRead(60000))
        said += writer.readAllStandardError();
    run.began = said.contains("writing\n");
    QElapsedTimer sinceBegin;
    sinceBegin.start();
    if (run.began && killAfter) {
        std::this_thread::sleep_for(*killAfter);
        writer.kill();
    }
    writer.waitForFinished(60000);
    run.microseconds = sinceBegin.nsecsElapsed() / 1000;
    run.done = writer.readAllStandardOutput().contains("ok\n");
    return run;
}

// The new file is written under a temporary name beside History.ini and then renamed over it. A
// kill between the two steps leaves it under that name, whole, beside the old history.
QStringList strayCopies()
{
    return QDir::current().entryList({kHistoryFileName + u".??????"_s},
                                     QDir::Files | QDir::Hidden, QDir::Name);
}

// The system calls by which a write changes the folder or brings it to the disk, for strace.
const QString kFolderCalls = u"linkat,fdatasync,fsync,rename,renameat,renameat2"_s;

// Runs "history_writer add" under strace with `options`; its standard output.
QByteArray runTracedWriter(const QStringList &options)
{
    QProcess writer;
    // LeakSanitizer cannot work under ptrace.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    writer.setProcessEnvironment(environment);
    writer.start(u"strace"_s, options + QStringList{QStringLiteral(HISTORY_WRITER), u"add"_s});
    writer.waitForFinished(60000);
    return writer.readAllStandardOutput();
}

QStringList folderEntries()
{
    return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class CrashConsistencyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWritesLeaveTheOldOrTheNewHistory();
    void killAtEachStepOfSettingAside();
    void nextWriteFinishesAKilledOne_data();
    void nextWriteFinishesAKilledOne();
    void nextWriteRemovesAKilledOnesNewFile();
};

void CrashConsistencyTest::killedWritesLeaveTheOldOrTheNewHistory()
{
    TestFolder folder;
    QByteArray history = Fixtures::history(kSnapshots);
    QVERIFY(TestFolder::write(kHistoryFileName, history));

    // Uninterrupted writes show how long one lasts on this machine; the kills spread over that.
    qint64 longestWrite = 0;
    for (int run = 0; run < 3; ++run) {
        const WriterRun writer = runWriter({u"add"_s}, std::nullopt);
        QVERIFY(writer.done);
        longestWrite = std::max(longestWrite, writer.microseconds);
        history += addedSnapshot(snapshotCount(history));
        QCOMPARE(TestFolder::read(kHistoryFileName), history);
    }

    QRandomGenerator random(kSeed);
    int inTheWrite = 0;
    int oldKept = 0;
    int strays = 0;
    int betweenRenameAndBackup = 0;
    QStringList strayBefore;
    for (int kill = 0; kill < kKills; ++kill) {
        const int count = snapshotCount(history);
        const bool adding = random.bounded(2) == 0;
        const int index = int(random.bounded(count));
        const QByteArray after = adding ? history + addedSnapshot(count) : withoutSnapshot(history, index);
        const std::chrono::microseconds delay(random.bounded(quint64(longestWrite + longestWrite / 4)));

        const WriterRun writer =
            runWriter(adding ? QStringList{u"add"_s} : QStringList{u"delete"_s, QString::number(index)}, delay);
        QVERIFY2(writer.began, "the writer did not come to its write");
        const QByteArray left = TestFolder::read(kHistoryFileName);
        if (left != history && left != after) {
            QFAIL(qPrintable(u"kill %1 of seed %2, %3 µs into the write, left %4 bytes: neither the %5 before "
                             u"nor the %6 after"_s.arg(kill).arg(kSeed).arg(delay.count())
                                 .arg(left.size()).arg(history.size()).arg(after.size())));
        }
        if (writer.done)
            QCOMPARE(left.size(), after.size());
        // A write that comes off removes what killed writes left under a temporary name; one
        // killed may leave its own, whole, beside the old history, and those of earlier writes
        // that it did not get to remove.
        const QStringList strayNow = strayCopies();
        if (writer.done)
            QCOMPARE(strayNow, QStringList());
        for (const QString &stray : strayNow) {
            if (strayBefore.contains(stray))
                continue;
            QCOMPARE(left, history);
            QCOMPARE(TestFolder::read(stray), after);
            ++strays;
        }
        strayBefore = strayNow;
        // A finished write keeps the history from before it as the backup; a killed one may leave
        // its lock (or Qt's marks of a stale lock being removed, ".lock.rmlock"...) and the backup it
        // had begun, which the next write takes over.
        // Killed after the rename, before the old file took the backup's name: it waits under the
        // staged name, whole, and the next write makes it the backup.
        const QString staged = kHistoryFileName + u".bak.new"_s;
        if (!writer.done && left == after && QFileInfo::exists(staged)) {
            QCOMPARE(TestFolder::read(staged), history);
            ++betweenRenameAndBackup;
        }
        QStringList entries = folderEntries();
        if (!writer.done) {
            entries.removeIf([](const QString &entry) { return entry.startsWith(kHistoryFileName + u".lock"_s); });
            entries.removeOne(kHistoryFileName + u".bak.new"_s);
            for (const QString &stray : strayNow)
                entries.removeOne(stray);
        }
        QCOMPARE(entries, (QStringList{kHistoryFileName, kHistoryFileName + u".bak"_s}));
        if (writer.done)
            QCOMPARE(TestFolder::read(kHistoryFileName + u".bak"_s), history);
        HistoryStore store(russian);
        QVERIFY(store.ReadFromFile().ok());
        QCOMPARE(int(store.quantity()), snapshotCount(left));

        inTheWrite += !writer.done;
        oldKept += left == history;
        history = left;
    }
    // Kills that all came too late would prove nothing.
    QVERIFY2(inTheWrite > 0, "no kill landed inside a write");
    Reliability::count("kills", kKills);
    Reliability::count("kills-inside-the-write", inTheWrite);
    Reliability::count("kills-that-left-the-old-history", oldKept);
    Reliability::count("kills-that-left-the-new-history", kKills - oldKept);
    Reliability::count("kills-that-left-a-whole-stray-copy", strays);
    Reliability::count("kills-between-the-rename-and-the-backup", betweenRenameAndBackup);
}

// A History.ini that does not load is set aside by the first write after the analysis, beside a
// backup that loads. The write is killed before each of its calls that change the folder or
// bring it to the disk in turn: every kill leaves History.ini as the damaged bytes or as the new
// history, the damaged bytes under their set-aside name once they are no longer History.ini, and
// the backup as it was. The next write then comes off.
void CrashConsistencyTest::killAtEachStepOfSettingAside()
{
    if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
        QFAIL("strace is not installed; scripts/test installs it");
    const QByteArray damaged = Fixtures::history(4).left(300);
    const QByteArray backup = Fixtures::history(3);
    const QByteArray written = addedSnapshot(0);
    const QString aside = kHistoryFileName + u".unreadable-20261221-2315"_s;
    const QString backupName = kHistoryFileName + u".bak"_s;
    const auto prepare = [&] {
        QVERIFY(TestFolder::write(kHistoryFileName, damaged));
        QVERIFY(TestFolder::write(backupName, backup));
    };

    // The calls of a whole write, in their order.
    QStringList steps;
    {
        TestFolder folder;
        prepare();
        const QString trace = folder.path() + u".trace"_s;
        if (runTracedWriter({u"-f"_s, u"-o"_s, trace, u"-e"_s, u"trace="_s + kFolderCalls}) != "ok\n")
            QSKIP("strace cannot trace here: ptrace is not permitted");
        const QString calls = QString::fromLocal8Bit(TestFolder::read(trace));
        QFile::remove(trace);
        const QRegularExpression call(u"^\\d+ +(\\w+)\\("_s, QRegularExpression::MultilineOption);
        for (auto match = call.globalMatch(calls); match.hasNext();)
            steps << match.next().captured(1);
        QCOMPARE(TestFolder::read(aside), damaged);
        QCOMPARE(TestFolder::read(kHistoryFileName), written);
    }
    QVERIFY2(steps.count(u"linkat"_s) >= 2 && steps.contains(u"fdatasync"_s) && steps.contains(u"rename"_s),
             qPrintable(steps.join(u' ')));

    QMap<QString, int> seen;
    int killsThatLeftANewFile = 0;
    for (const QString &step : steps) {
        const int when = ++seen[step];
        TestFolder folder;
        prepare();
        const QByteArray said = runTracedWriter(
            {u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s, u"trace="_s + step,
             u"-e"_s, u"inject=%1:signal=KILL:when=%2"_s.arg(step).arg(when)});
        const QString where = u"killed at %1 number %2 of %3"_s.arg(step).arg(when).arg(steps.join(u' '));
        QVERIFY2(!said.contains("ok"), qPrintable(where));
        const QByteArray left = TestFolder::read(kHistoryFileName);
        QVERIFY2(left == damaged || left == written, qPrintable(where));
        if (left == written)
            QVERIFY2(TestFolder::read(aside) == damaged, qPrintable(where));
        QVERIFY2(TestFolder::read(backupName) == backup, qPrintable(where));
        const QStringList strays = strayCopies();
        for (const QString &stray : strays)
            QVERIFY2(TestFolder::read(stray) == written, qPrintable(where));
        killsThatLeftANewFile += !strays.isEmpty();

        // The next write finds the folder as the kill left it, and comes off; the new file that the
        // killed one left under its temporary name goes.
        QCOMPARE(runWriter({u"add"_s}, std::nullopt).done, true);
        QVERIFY2(strayCopies().isEmpty(), qPrintable(where));
        QStringList keptDamaged = QDir::current().entryList({kHistoryFileName + u".unreadable-*"_s});
        QVERIFY2(!keptDamaged.isEmpty() && TestFolder::read(keptDamaged.first()) == damaged, qPrintable(where));
        Reliability::count("kills-while-setting-aside");
    }
    // The kill before the rename leaves the new file under its temporary name.
    QVERIFY(killsThatLeftANewFile > 0);
}

void CrashConsistencyTest::nextWriteFinishesAKilledOne_data()
{
    QTest::addColumn<bool>("renamed");  // the killed write's new file had taken History.ini's place
    QTest::newRow("killed before the rename") << false;
    QTest::newRow("killed between the rename and the backup") << true;
}

// What a write killed on either side of its rename leaves: History.ini, the old file under the
// staged backup name, the backup of the write before. The next write, even one that fails, leaves
// the backup the history from before the last write that came in place.
void CrashConsistencyTest::nextWriteFinishesAKilledOne()
{
    QFETCH(bool, renamed);
    TestFolder folder;
    const QByteArray older = Fixtures::history(99);
    const QByteArray previous = Fixtures::history(100);
    const QByteArray current = renamed ? previous + addedSnapshot(100) : previous;
    QVERIFY(TestFolder::write(kHistoryFileName + u".bak"_s, older));
    QVERIFY(TestFolder::write(kHistoryFileName + u".bak.new"_s, previous));
    QVERIFY(TestFolder::write(kHistoryFileName, current));

    // Below the size of the new file, so that the write fails once it has begun.
    const WriterRun writer = runWriter({u"add"_s}, std::nullopt, 4);
    QVERIFY(writer.began);
    QVERIFY(!writer.done);

    QCOMPARE(folderEntries(), (QStringList{kHistoryFileName, kHistoryFileName + u".bak"_s}));
    QCOMPARE(TestFolder::read(kHistoryFileName), current);
    QCOMPARE(TestFolder::read(kHistoryFileName + u".bak"_s), renamed ? previous : older);
}

// A write killed between naming its new file and the rename leaves it under a temporary name,
// History.ini.k3Xz9Q. The next write, holding the lock, removes every regular file of exactly that
// form and nothing else: not a folder or a link of that form, not a name of another form.
void CrashConsistencyTest::nextWriteRemovesAKilledOnesNewFile()
{
    TestFolder folder;
    const QByteArray previous = Fixtures::history(100);
    QVERIFY(TestFolder::write(kHistoryFileName, previous));
    QVERIFY(TestFolder::write(u"History.ini.k3Xz9Q"_s, previous + addedSnapshot(100)));
    QVERIFY(TestFolder::write(u"History.ini.000000"_s, "a killed write's"));
    QVERIFY(TestFolder::write(u"History.ini.k3Xz9Qa"_s, "the user's"));
    QVERIFY(TestFolder::write(u"History.ini.k3-z9Q"_s, "the user's"));
    QVERIFY(TestFolder::write(u"History.ini.bak-20261221-2315"_s, "the user's"));
    QVERIFY(QDir().mkdir(u"History.ini.folder"_s));
    QVERIFY(QFile::link(u"History.ini.k3Xz9Qa"_s, u"History.ini.linked"_s));

    const WriterRun writer = runWriter({u"add"_s}, std::nullopt);
    QVERIFY(writer.done);

    QCOMPARE(folderEntries(),
             (QStringList{u"History.ini"_s, u"History.ini.bak"_s, u"History.ini.bak-20261221-2315"_s,
                          u"History.ini.folder"_s, u"History.ini.k3-z9Q"_s, u"History.ini.k3Xz9Qa"_s,
                          u"History.ini.linked"_s}));
    QCOMPARE(TestFolder::read(kHistoryFileName), previous + addedSnapshot(100));
    QCOMPARE(TestFolder::read(u"History.ini.k3Xz9Qa"_s), QByteArray("the user's"));
}

QTEST_GUILESS_MAIN(CrashConsistencyTest)
#include "tst_crash_consistency.moc"
