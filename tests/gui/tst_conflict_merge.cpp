// SPDX-License-Identifier: GPL-3.0-or-later
// "Проанализировать" in a folder where a sync engine left conflict copies of History.ini: what
// every file of the folder holds afterwards, byte for byte, and the one message the user reads.
#include "history/conflict_merge.h"
#include "history_fixtures.h"
#include "root_powers.h"
#include "test_folder.h"
#include "ui/history_form.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

namespace {

using FolderFiles = QMap<QString, QByteArray>;

const QString kHistory = u"History.ini"_s;
const QString kBackup = u"History.ini.bak"_s;
// Three sync engines' ways of naming a copy. The expected messages quote the engine and a part of
// the name: device ABCDEFG, user alice, computer HOST. A change to a name here must be repeated in
// the messages below, which spell the names out.
const QString kSyncthing = u"History.sync-conflict-20270105-120000-ABCDEFG.ini"_s;
const QString kNextcloud = u"History (conflicted copy alice 2027-01-05 120000).ini"_s;
const QString kDropbox = u"History (HOST's conflicted copy 2027-01-05).ini"_s;

// The snapshot of a day of January 2027, at ten.
QByteArray day(int number)
{
    // The number is both the snapshot's index and its date, padded to two digits: day(3) is dated
    // "03.01.2027 10:00:00". The expected folders are built by calling this again, so equal
    // numbers must give equal bytes.
    return Fixtures::snapshot(number, QByteArray::number(number).rightJustified(2, '0') + ".01.2027 10:00:00");
}

// Day 3 is left out on purpose: a copy that brings it has to be merged between days 2 and 4, which
// a plain append would not do.
const QByteArray kHistoryBytes = day(1) + day(2) + day(4);

// Every file of the current folder and its bytes.
FolderFiles folderFiles()
{
    FolderFiles files;
    // Hidden files are listed too, so a temporary or lock file left behind would make the
    // comparison fail. Folders are not listed. The map is ordered by name, so the order of the
    // listing does not matter.
    for (const QString &name : QDir::current().entryList(QDir::Files | QDir::Hidden))
        files[name] = TestFolder::read(name);
    return files;
}

// For one merged copy; the row with two merged copies spells out the plural sentence itself.
const QString kMergedOne = u"Объединённая копия удалена: все её записи теперь в History.ini."_s;
// The leading space joins it to the sentence before, in the same paragraph. It is expected where
// History.ini held something and was rewritten.
const QString kBackupKept = u" Прежний файл истории сохранён под именем History.ini.bak."_s;

} // namespace

// QTest::addColumn and QFETCH pass the map through Qt's meta-type system. The alias gives the
// macro a name without the comma of QMap<QString, QByteArray>, which would split its argument.
Q_DECLARE_METATYPE(FolderFiles)

class ConflictMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    // Qt Test calls a slot ending in _data first, then runs the test of the same name once for
    // each row it added.
    void analysisMergesTheCopies_data();
    void analysisMergesTheCopies();
    void copiesAreFoundInAFolderNamedInWindows1251();
    void lockOfAnotherCopyLeavesEverything_data();
    void lockOfAnotherCopyLeavesEverything();
    void writeOfAnotherProgramDuringTheMergeIsKept();
    void writeOfAnotherProgramBeforeTheRemovalKeepsTheCopy();
    void booksCopiesAreMergedByTheirLines_data();
    void booksCopiesAreMergedByTheirLines();
    void booksCopiesBesideAFolderAreLeft();
    void refusedFilesStayAsTheyWere_data();
    void refusedFilesStayAsTheyWere();
};

void ConflictMergeTest::initTestCase()
{
    failTheTestOnAFailedStep();
}

// Qt Test runs this after each row. QTRY_COMPARE keeps processing events while it waits, so a
// window that is still closing gets time to go before it counts as left over.
void ConflictMergeTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

// "before" and "after" are the whole folder, so a file missing from "after" must have been
// removed. "told" has one string for each message window, with the paragraphs inside it parted by
// an empty line; "toldAgain" is the same for a second analysis.
void ConflictMergeTest::analysisMergesTheCopies_data()
{
    QTest::addColumn<FolderFiles>("before");
    QTest::addColumn<FolderFiles>("after");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("toldAgain");

    const QByteArray garbage = "garbage\r\n";
    // A copy that was refused stays in the folder, so the next analysis finds it and says the same
    // again.
    const QString kNextcloudLeft =
        u"Копия «History (conflicted copy alice 2027-01-05 120000).ini» (Nextcloud, пользователь alice) не "
        u"объединена с History.ini: строка 1 — не число от -32768 до 32767. Она оставлена как есть."_s;
    // Days 1, 2, 4 and the copy's 1, 2, 3 make 1, 2, 3, 4: one new record, put in its place by
    // date, and a total of 4. The backup holds the bytes from before the merge.
    QTest::newRow("a Syncthing copy with the other computer's snapshot")
        << FolderFiles{{kHistory, kHistoryBytes}, {kSyncthing, day(1) + day(2) + day(3)}}
        << FolderFiles{{kHistory, day(1) + day(2) + day(3) + day(4)}, {kBackup, kHistoryBytes}} << u"4"_s
        << QStringList{u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) "
                       u"объединена с History.ini, новых записей из неё — 1.\n\n"_s
                       + kMergedOne + kBackupKept} << QStringList{};
    // Day 2 lies between the copy's days 1 and 4, so its absence is told as a deletion, yet the
    // record is kept. In the row above the copy ends before day 4, and nothing is said of that.
    // With nothing new History.ini is not rewritten, so the older backup, day 1, must survive.
    QTest::newRow("a copy without a snapshot deleted on the other computer")
        << FolderFiles{{kHistory, kHistoryBytes}, {kBackup, day(1)}, {kDropbox, day(1) + day(4)}}
        << FolderFiles{{kHistory, kHistoryBytes}, {kBackup, day(1)}} << u"3"_s
        << QStringList{u"Копия «History (HOST's conflicted copy 2027-01-05).ini» (Dropbox, компьютер HOST) объединена "
                       u"с History.ini: новых записей в ней не было. В ней нет записей, которые есть в History.ini: от "
                       u"02.01.2027 10:00:00 — видимо, их удалили на другом компьютере. Они сохранены; если они не "
                       u"нужны, удалите их снова.\n\n"_s
                       + kMergedOne} << QStringList{};
    QTest::newRow("a copy that does not load is named and left")
        << FolderFiles{{kHistory, kHistoryBytes}, {kNextcloud, garbage}}
        << FolderFiles{{kHistory, kHistoryBytes}, {kNextcloud, garbage}} << u"3"_s
        << QStringList{u"Копия «History (conflicted copy alice 2027-01-05 120000).ini» (Nextcloud, пользователь alice) "
                       u"не объединена с History.ini: строка 1 — не число от -32768 до 32767. Она оставлена как есть."_s}
        << QStringList{kNextcloudLeft};
    // The paragraphs are expected in the case-sensitive order of the file names: "(" before ".",
    // and "H" before "c". Dropbox brings day 5 and Syncthing day 3, so 3 records become 5. Both
    // merges share one backup, of the history before either, and the unreadable copy does not hold
    // up the other two.
    QTest::newRow("two copies at once, one that does not load")
        << FolderFiles{{kHistory, kHistoryBytes},
                       {kSyncthing, day(1) + day(2) + day(3)},
                       {kDropbox, day(1) + day(2) + day(4) + day(5)},
                       {kNextcloud, garbage}}
        << FolderFiles{{kHistory, day(1) + day(2) + day(3) + day(4) + day(5)}, {kBackup, kHistoryBytes},
                       {kNextcloud, garbage}}
        << u"5"_s
        << QStringList{u"Копия «History (HOST's conflicted copy 2027-01-05).ini» (Dropbox, компьютер HOST) объединена "
                       u"с History.ini, новых записей из неё — 1.\n\n"
                       u"Копия «History (conflicted copy alice 2027-01-05 120000).ini» (Nextcloud, пользователь alice) "
                       u"не объединена с History.ini: строка 1 — не число от -32768 до 32767. Она оставлена как есть.\n\n"
                       u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) "
                       u"объединена с History.ini, новых записей из неё — 1.\n\n"
                       u"Объединённые копии удалены: все их записи теперь в History.ini."_s
                       + kBackupKept}
        << QStringList{kNextcloudLeft};
    // With no history to compare with, both snapshots count as new. There was no earlier file, so
    // neither a backup nor the sentence about one is expected.
    QTest::newRow("no History.ini: the copy's history becomes it")
        << FolderFiles{{kSyncthing, day(1) + day(2)}} << FolderFiles{{kHistory, day(1) + day(2)}} << u"2"_s
        << QStringList{u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) "
                       u"объединена с History.ini, новых записей из неё — 2.\n\n"_s
                       + kMergedOne} << QStringList{};
    // An empty file is handled like a missing one: a backup of it would hold nothing, and could
    // take the place of a useful one.
    QTest::newRow("an empty History.ini: the copy's history becomes it, and no empty backup")
        << FolderFiles{{kHistory, {}}, {kSyncthing, day(1) + day(2)}} << FolderFiles{{kHistory, day(1) + day(2)}}
        << u"2"_s
        << QStringList{u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) "
                       u"объединена с History.ini, новых записей из неё — 2.\n\n"_s
                       + kMergedOne} << QStringList{};
    // The copy itself would load, but it must not replace a History.ini that cannot be read. The
    // same map serves as "before" and "after", TotalRec stays empty, and both messages come again
    // at the second analysis.
    const FolderFiles damaged{{kHistory, garbage}, {kSyncthing, kHistoryBytes}};
    const QStringList toldOfDamage{u"Файл истории History.ini есть, но прочитать его нельзя: строка 1 — не число от -32768 до "
                       u"32767. Файл оставлен как есть; перед первой записью он будет целиком сохранён под другим "
                       u"именем. Введите начальные значения."_s,
                       u"Рядом с файлом истории History.ini лежат его копии, которые оставила программа синхронизации: "
                       u"«History.sync-conflict-20270105-120000-ABCDEFG.ini». Пока сам History.ini не читается, они "
                       u"не объединены с ним и оставлены как есть."_s};
    QTest::newRow("a History.ini that does not load takes no copy") << damaged << damaged << u""_s << toldOfDamage
                                                                      << toldOfDamage;
    // Names close to those of a conflict copy: a copy of the backup, a numbered duplicate and a
    // copy of another kind of file. "History (1).ini" holds day 3, so merging it by mistake would
    // raise the total from 3 to 4.
    const FolderFiles others{{kHistory, kHistoryBytes},
                             {u"History.ini.sync-conflict-20270105-120000-ABCDEFG.bak"_s, day(1)},
                             {u"History (1).ini"_s, day(3)},
                             {u"books.sync-conflict-20270105-120000-ABCDEFG.html"_s, "<html>"}};
    QTest::newRow("the backup's copy and other files are left alone, and nothing is said")
        << others << others << u"3"_s << QStringList{} << QStringList{};
}

// Runs the analysis twice over one folder: the first must give "after", and the second must leave
// it unchanged.
void ConflictMergeTest::analysisMergesTheCopies()
{
    QFETCH(FolderFiles, before);
    QFETCH(FolderFiles, after);
    QFETCH(QString, records);
    QFETCH(QStringList, told);
    QFETCH(QStringList, toldAgain);

    // Declared before the windows, so it is destroyed after them and the folder outlasts the form
    // that works in it.
    TestFolder folder;
    for (auto file = before.begin(); file != before.end(); ++file)
        QVERIFY(TestFolder::write(file.key(), file.value()));

    // Constructing this already runs the first analysis, so the folder must be filled before this
    // line.
    Fixtures::AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(), told);
    QCOMPARE(folderFiles(), after);
    QCOMPARE(labelText(&windows.form, u"TotalRec"_s), records);

    // The copies merged are gone: a second analysis tells only of those left, and changes nothing.
    windows.messages.shown.clear();
    click(&windows.form, u"AnalyzeStart"_s);
    QCOMPARE(windows.messages.texts(), toldAgain);
    QCOMPARE(folderFiles(), after);
}

// The copies are looked for by names relative to the current folder, whose own name need not be
// text.
void ConflictMergeTest::copiesAreFoundInAFolderNamedInWindows1251()
{
    TestFolder folder;
    // These bytes are not valid UTF-8, so a QString may be unable to carry the name unchanged.
    // That is why the folder is made, entered and removed with system calls that take the raw
    // bytes.
    const char *named = "\xc7\xe0\xef\xe8\xf1\xe8";  // "Записи" in Windows-1251
    QVERIFY2(::mkdir(named, 0755) == 0 && ::chdir(named) == 0, std::strerror(errno));
    QVERIFY(TestFolder::write(kHistory, kHistoryBytes));
    QVERIFY(TestFolder::write(kSyncthing, day(1) + day(2) + day(3)));
    {
        // The inner block destroys the form before the test leaves and removes the folder it
        // worked in.
        Fixtures::AnalysedHistory windows;
        QCOMPARE(labelText(&windows.form, u"TotalRec"_s), u"4"_s);
        windows.form.close();
    }
    QCOMPARE(TestFolder::read(kHistory), day(1) + day(2) + day(3) + day(4));
    QVERIFY(!QFile::exists(kSyncthing));
    // rmdir takes only an empty folder, so these two are removed first. Any other file the merge
    // left behind would make the rmdir below fail.
    for (const QString &name : {kHistory, kBackup})
        QFile::remove(name);
    QVERIFY(::chdir("..") == 0 && ::rmdir(named) == 0);
}

// The two rows meet the lock at different steps: a copy with something new at the write of
// History.ini, a copy with nothing new at the check before its removal.
void ConflictMergeTest::lockOfAnotherCopyLeavesEverything_data()
{
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<QString>("told");  // %1 the other copy's process, %2 this computer

    // Day 3 is new, so the merged history would have to be written. As that fails, no copy is
    // reported as merged; one message speaks for them all.
    QTest::newRow("a copy with a snapshot of its own")
        << day(1) + day(3)
        << u"Копии файла истории History.ini, которые оставила программа синхронизации, не объединены с ним и "
           u"оставлены как есть. Не удалось записать файл истории History.ini: его сейчас записывает другая копия "
           u"Brevikon (процесс %1 на компьютере %2). Прежний файл истории остался без изменений."_s;
    // History.ini already holds days 1 and 2, so the merge needs no write and is reported as done.
    // The removal still has to check History.ini under the lock, and so the copy stays.
    QTest::newRow("a copy with nothing new")
        << day(1) + day(2)
        << u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) объединена с "
           u"History.ini: новых записей в ней не было.\n\n"
           u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» не удалена: не удалось проверить файл истории "
           u"History.ini: его сейчас записывает другая копия Brevikon (процесс %1 на компьютере %2). Нажмите "
           u"«Проанализировать», чтобы удалить её."_s;
}

// Another copy of the program writing History.ini: the merge waits its turn, and while the lock is
// held nothing is written or removed.
void ConflictMergeTest::lockOfAnotherCopyLeavesEverything()
{
    QFETCH(QByteArray, copy);
    QFETCH(QString, told);

    TestFolder folder;
    const FolderFiles files{{kHistory, kHistoryBytes}, {kSyncthing, copy}};
    for (auto file = files.begin(); file != files.end(); ++file)
        QVERIFY(TestFolder::write(file.key(), file.value()));
    QProcess holder;
    // The process starts in the test's current folder, which is where History.ini lies.
    holder.start(QStringLiteral(LOCK_HOLDER), {});
    QVERIFY(holder.waitForReadyRead());
    // The analysis may start only once the holder has said that it has the lock; otherwise the two
    // would race and the merge could go through.
    QCOMPARE(holder.readLine(), QByteArray("locked\n"));

    Fixtures::AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(), QStringList{told.arg(holder.processId()).arg(QSysInfo::machineHostName())});
    // The line end tells the holder to finish. The folder is listed after it has exited, so
    // nothing of its lock may remain among the files either.
    holder.write("\n");
    QVERIFY(holder.waitForFinished());
    QCOMPARE(folderFiles(), files);
    // The refused merge does not stop the analysis: the form shows the three records of
    // History.ini itself.
    QCOMPARE(labelText(&windows.form, u"TotalRec"_s), u"3"_s);
}

// Another program writes History.ini after the merge read it and before the merged history is
// written: its history stays as it wrote it, the backup stays the one before it, and the copy waits
// for the next analysis, which merges it into the new history.
void ConflictMergeTest::writeOfAnotherProgramDuringTheMergeIsKept()
{
    TestFolder folder;
    const QByteArray othersHistory = kHistoryBytes + day(5);
    // The backup differs from both histories, so finding day 1 in it afterwards shows that the
    // abandoned merge made no backup.
    const FolderFiles files{{kHistory, kHistoryBytes}, {kBackup, day(1)}, {kSyncthing, day(1) + day(2) + day(3)}};
    for (auto file = files.begin(); file != files.end(); ++file)
        QVERIFY(TestFolder::write(file.key(), file.value()));
    // Must be set before the windows are constructed, as that runs the analysis. The lambda holds
    // othersHistory by reference, so the array has to outlive the merge.
    pauseAfterMergingCopies([&othersHistory] { QVERIFY(TestFolder::write(kHistory, othersHistory)); });

    Fixtures::AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(),
             QStringList{u"Копии файла истории History.ini, которые оставила программа синхронизации, не объединены "
                         u"с ним: пока они объединялись, History.ini записала другая программа. Копии оставлены как "
                         u"есть; нажмите «Проанализировать», чтобы объединить их снова."_s});
    QCOMPARE(folderFiles(),
             (FolderFiles{{kHistory, othersHistory}, {kBackup, day(1)}, {kSyncthing, day(1) + day(2) + day(3)}}));
    // Days 1, 2, 4 and 5: the form shows what the other program wrote, not the three records read
    // before it.
    QCOMPARE(labelText(&windows.form, u"TotalRec"_s), u"4"_s);

    // Without this the first analysis's message would still be in texts() and be compared with the
    // second's.
    windows.messages.shown.clear();
    click(&windows.form, u"AnalyzeStart"_s);
    QCOMPARE(windows.messages.texts(),
             QStringList{u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) "
                         u"объединена с History.ini, новых записей из неё — 1.\n\n"_s
                         + kMergedOne + kBackupKept});
    // The second merge adds day 3 to the other program's 1, 2, 4, 5. Its backup is that program's
    // file, which takes the place of day 1.
    QCOMPARE(folderFiles(),
             (FolderFiles{{kHistory, day(1) + day(2) + day(3) + day(4) + day(5)}, {kBackup, othersHistory}}));
    QCOMPARE(labelText(&windows.form, u"TotalRec"_s), u"5"_s);
}

// A copy that brought nothing new, and another program's write of History.ini before its removal
// that holds none of the copy's snapshots (a sync engine that brought the other computer's
// file): the copy stays, and the next analysis merges it into the new history.
void ConflictMergeTest::writeOfAnotherProgramBeforeTheRemovalKeepsTheCopy()
{
    TestFolder folder;
    // Neither day 1 nor day 2 is here, so after this write the copy is the one file that holds
    // them, and removing it on the strength of the earlier merge would lose both.
    const QByteArray othersHistory = day(4) + day(5);
    const FolderFiles files{{kHistory, kHistoryBytes}, {kSyncthing, day(1) + day(2)}};
    for (auto file = files.begin(); file != files.end(); ++file)
        QVERIFY(TestFolder::write(file.key(), file.value()));
    pauseAfterMergingCopies([&othersHistory] { QVERIFY(TestFolder::write(kHistory, othersHistory)); });

    Fixtures::AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(),
             QStringList{u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) "
                         u"объединена с History.ini: новых записей в ней не было.\n\n"
                         u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» не удалена: после объединения "
                         u"её или History.ini изменила другая программа, и теперь в History.ini есть не все её записи. "
                         u"Нажмите «Проанализировать», чтобы объединить её снова."_s});
    QCOMPARE(folderFiles(), (FolderFiles{{kHistory, othersHistory}, {kSyncthing, day(1) + day(2)}}));
    QCOMPARE(labelText(&windows.form, u"TotalRec"_s), u"2"_s);

    windows.messages.shown.clear();
    click(&windows.form, u"AnalyzeStart"_s);
    QCOMPARE(windows.messages.texts(),
             QStringList{u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) "
                         u"объединена с History.ini, новых записей из неё — 2.\n\n"_s
                         + kMergedOne + kBackupKept});
    // Measured against days 4 and 5, the copy's days 1 and 2 are both new, which makes 4 records.
    QCOMPARE(folderFiles(),
             (FolderFiles{{kHistory, day(1) + day(2) + day(4) + day(5)}, {kBackup, othersHistory}}));
    QCOMPARE(labelText(&windows.form, u"TotalRec"_s), u"4"_s);
}

// Book lists are merged line by line, not by date: lines that Books.ini lacks go to its end, and
// no backup of it is expected.
void ConflictMergeTest::booksCopiesAreMergedByTheirLines_data()
{
    QTest::addColumn<FolderFiles>("before");
    QTest::addColumn<FolderFiles>("after");
    QTest::addColumn<QString>("told");

    const QString books = u"Books.ini"_s;
    const QString copy = u"Books.sync-conflict-20270105-120000-ABCDEFG.ini"_s;
    const QString dropbox = u"Books (HOST's conflicted copy 2027-01-05).ini"_s;
    const QByteArray own = QStringLiteral("# Мои книжки\r\n3: Энциклопедия Linux; 984\r\n").toUtf8();
    // Kept without its line end because the message quotes the bare line; the files add "\r\n"
    // themselves.
    const QByteArray newBook = QStringLiteral("3 с 10.05.2024: Пикник на обочине; 241").toUtf8();
    QTest::newRow("a copy with a new book's line")
        << FolderFiles{{kHistory, kHistoryBytes}, {books, own}, {copy, own + newBook + "\r\n"}}
        << FolderFiles{{kHistory, kHistoryBytes}, {books, own + newBook + "\r\n"}}
        << u"Копия списка книжек «Books.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, устройство ABCDEFG) "
           u"объединена с Books.ini, новые строки из неё добавлены в конец: «3 с 10.05.2024: Пикник на обочине; "
           u"241». Копия удалена."_s;
    // The copy lacks the comment line of Books.ini. That is no reason to drop it: Books.ini must
    // stay as it was, byte for byte.
    QTest::newRow("a copy whose lines Books.ini holds")
        << FolderFiles{{kHistory, kHistoryBytes}, {books, own}, {dropbox, QStringLiteral("3: Энциклопедия Linux; 984\r\n").toUtf8()}}
        << FolderFiles{{kHistory, kHistoryBytes}, {books, own}}
        << u"Копия списка книжек «Books (HOST's conflicted copy 2027-01-05).ini» (Dropbox, компьютер HOST) "
           u"объединена с Books.ini: новых строк в ней не было. Копия удалена."_s;
    const FolderFiles twoFirstBooks{{kHistory, kHistoryBytes}, {books, own}, {dropbox, "3: Solaris; 300\r\n"}};
    QTest::newRow("a copy whose union is no book list is left")
        << twoFirstBooks << twoFirstBooks
        << u"Копия списка книжек «Books (HOST's conflicted copy 2027-01-05).ini» (Dropbox, компьютер HOST) не "
           u"объединена с Books.ini: вместе их строки не читаются как список книжек (строка 3: у книжки 3 уже есть "
           u"строка без даты, строка 2). Она оставлена как есть."_s;
}

void ConflictMergeTest::booksCopiesAreMergedByTheirLines()
{
    QFETCH(FolderFiles, before);
    QFETCH(FolderFiles, after);
    QFETCH(QString, told);

    TestFolder folder;
    for (auto file = before.begin(); file != before.end(); ++file)
        QVERIFY(TestFolder::write(file.key(), file.value()));

    Fixtures::AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(), QStringList{told});
    QCOMPARE(folderFiles(), after);
}

// A folder where Books.ini should be: nothing is merged into it, and the copy stays.
void ConflictMergeTest::booksCopiesBesideAFolderAreLeft()
{
    const QString copy = u"Books.sync-conflict-20270105-120000-ABCDEFG.ini"_s;
    const FolderFiles files{{kHistory, kHistoryBytes}, {copy, "3: Solaris; 300\r\n"}};
    TestFolder folder;
    for (auto file = files.begin(); file != files.end(); ++file)
        QVERIFY(TestFolder::write(file.key(), file.value()));
    QVERIFY(QDir().mkdir(u"Books.ini"_s));

    Fixtures::AnalysedHistory windows;
    QCOMPARE(windows.messages.texts(),
             (QStringList{u"Список книжек Books.ini не прочитан: на его месте не файл, а папка. Пока он не исправлен, "
                          u"показаны книжки программы; файл оставлен как есть."_s,
                          u"Копии списка книжек Books.ini, которые оставила программа синхронизации "
                          u"(«Books.sync-conflict-20270105-120000-ABCDEFG.ini»), не объединены с ним: на его месте не "
                          u"файл, а папка. Они оставлены как есть."_s}));
    // folderFiles() lists no folders, so the folder named Books.ini does not show here; the
    // comparison covers the history and the copy.
    QCOMPARE(folderFiles(), files);
}

void ConflictMergeTest::refusedFilesStayAsTheyWere_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QByteArray>("copy");
    // The message as a pattern: the write's own words for a refused folder are the write's.
    QTest::addColumn<QString>("told");

    // The system's own words for a refused access, in the language of the locale. They and the
    // fixed texts are escaped because the test uses "told" as a regular expression, where brackets
    // and full stops have a meaning.
    const QString denied = QRegularExpression::escape(QString::fromLocal8Bit(std::strerror(EACCES)));
    QTest::newRow("a copy that cannot be read is named and left")
        << kSyncthing << day(1) + day(3)
        << QRegularExpression::escape(u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, "
                                      u"устройство ABCDEFG) не объединена с History.ini: её нельзя прочитать ("_s)
               + denied + QRegularExpression::escape(u"). Она оставлена как есть."_s);
    // Day 3 would have to be written, and a write needs to create a file in the folder. The ".*"
    // leaves room for the write's own wording before the system's reason.
    QTest::newRow("a folder that takes no new file: nothing is merged")
        << u"."_s << day(1) + day(3)
        << QRegularExpression::escape(u"Копии файла истории History.ini, которые оставила программа синхронизации, "
                                      u"не объединены с ним и оставлены как есть. Не удалось записать файл истории "
                                      u"History.ini: "_s)
               + u".*"_s + denied + QRegularExpression::escape(u". Прежний файл истории остался без изменений."_s);
    // With nothing new there is no write to fail. Removing a file needs write permission on its
    // folder, so here it is the removal that is refused.
    QTest::newRow("a folder that takes no new file: a copy with nothing new is merged, and named")
        << u"."_s << day(1) + day(2)
        << QRegularExpression::escape(u"Копия «History.sync-conflict-20270105-120000-ABCDEFG.ini» (Syncthing, "
                                      u"устройство ABCDEFG) объединена с History.ini: новых записей в ней не было."
                                      u"\n\nКопию «History.sync-conflict-20270105-120000-ABCDEFG.ini» удалить не "
                                      u"удалось ("_s)
               + denied + QRegularExpression::escape(u"); все её записи уже в History.ini, и её можно удалить."_s);
}

// What the system refuses is left as it was, and the message says why.
void ConflictMergeTest::refusedFilesStayAsTheyWere()
{
    QFETCH(QString, refused);
    QFETCH(QByteArray, copy);
    QFETCH(QString, told);
    // Permission bits do not bind a process with root's powers: nothing would be refused, and the
    // expected messages would not come.
    if (!canBeDeniedAccess)
        QSKIP("this process passes every permission check");

    TestFolder folder;
    const FolderFiles files{{kHistory, kHistoryBytes}, {kSyncthing, copy}};
    for (auto file = files.begin(); file != files.end(); ++file)
        QVERIFY(TestFolder::write(file.key(), file.value()));
    const QByteArray name = QFile::encodeName(refused);
    struct stat before;
    QCOMPARE(::stat(name.constData(), &before), 0);
    // A folder at 0555 can still be listed and entered but takes no new file and lets none be
    // removed; a file at 0 cannot be opened for reading.
    QCOMPARE(::chmod(name.constData(), S_ISDIR(before.st_mode) ? 0555 : 0), 0);

    Fixtures::AnalysedHistory windows;
    // Restored before the first check on the results, because a failed check returns from the test
    // at once. folderFiles() also has to read the copy again. The mask drops the file type bits,
    // which st_mode holds beside the permissions.
    QCOMPARE(::chmod(name.constData(), before.st_mode & 07777), 0);
    QCOMPARE(windows.messages.texts().size(), 1);
    // The anchors make the pattern cover the whole message, so text added before or after the
    // expected words fails the test.
    QVERIFY2(QRegularExpression(u"^"_s + told + u"$"_s).match(windows.messages.texts().constFirst()).hasMatch(),
             qPrintable(windows.messages.texts().constFirst()));
    QCOMPARE(folderFiles(), files);
    QCOMPARE(labelText(&windows.form, u"TotalRec"_s), u"3"_s);
}

TEST_MAIN_WITHOUT_ROOT_OVERRIDES(ConflictMergeTest)
#include "tst_conflict_merge.moc"
