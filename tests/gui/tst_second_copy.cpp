// SPDX-License-Identifier: GPL-3.0-or-later
// The history against the world around the program: a second copy in the same folder, the file
// edited between the analysis and a write, a lock left by a killed copy, something other than a
// file in the file's place, and the backup every write leaves.
#include "history/save_file.h"
#include "history_fixtures.h"
#include "reliability.h"
#include "test_folder.h"
#include "ui/history_form.h"
#include "window_driver.h"

#include <QPointer>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QString kHistory = u"History.ini"_s;
const QString kBackup = u"History.ini.bak"_s;

// What the user is told.
const QString kChangedAndReread = u"Файл истории History.ini изменился после анализа и прочитан заново."_s;
const QString kChangedNotDeleted =
    u"Файл истории History.ini изменился после анализа, поэтому запись не удалена. Выберите её заново."_s;
const QString kAsideName = u"History.ini.unreadable-20261221-2316"_s;

// What a write says of a file that changed since the analysis and no longer loads.
QString damagedSince(const QString &problem, const QString &written)
{
    return u"Файл истории History.ini изменился после анализа и больше не читается: %1. Он сохранён под именем %2, "
           u"а в History.ini записана история, прочитанная при анализе, %3."_s.arg(problem, kAsideName, written);
}

// The first copy's clock stands at 23:15:40, the second's a minute later.
const QDateTime kFirstMoment = Fixtures::lateEvening();
const QDateTime kSecondMoment = Fixtures::lateEvening().addSecs(60);

// The snapshot each copy adds from its entry window, as the newest of Fixtures::history(4) filled it.
const QByteArray kFirstAdds = Fixtures::snapshot(3, "21.12.2026 23:15:40");
const QByteArray kSecondAdds = Fixtures::snapshot(3, "21.12.2026 23:16:40");

// The design's initial values, as a first run stores them.
QByteArray designSnapshot(const QByteArray &date)
{
    return Fixtures::lines({"73", "0", "0", "65", "21", "0", "261", "654", "984", "403", "523", "1", "9", "8", "*",
                            "9", "8", "*", date});
}

QByteArray snapshotsOf(std::initializer_list<int> indices)
{
    QByteArray bytes;
    for (const int index : indices)
        bytes += Fixtures::snapshot(index, "d" + QByteArray::number(index));
    return bytes;
}

QStringList folderEntries()
{
    return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                     QDir::Name);
}

QSet<QWidget *> openEntryWindows()
{
    QSet<QWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"AddForm"_s && window->isVisible())
            windows.insert(window);
    }
    return windows;
}

// One copy of the program: its main window and, once open, its entry window.
class Copy
{
public:
    explicit Copy(const QDateTime &moment) : form(russian, [moment] { return moment; }) { form.show(); }

    void analyse()
    {
        const QSet<QWidget *> before = openEntryWindows();
        click(&form, u"AnalyzeStart"_s);
        takeNewEntry(before);
    }

    // "Добавить" in the entry window, opened first if it is not; false when it did not open.
    [[nodiscard]] bool add()
    {
        if (!entry) {
            const QSet<QWidget *> before = openEntryWindows();
            click(&form, u"AddFormShow"_s);
            takeNewEntry(before);
        }
        if (!entry)
            return false;
        click(entry, u"AddEntry"_s);
        return true;
    }

    // "Удалить" of the snapshot at `row` of DateList; false when the window could not be made
    // the active one for the list's popup.
    [[nodiscard]] bool deleteAt(int row)
    {
        // The list's popup opens over the window the user works in.
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            return false;
        choose(control<QComboBox>(&form, u"DateList"_s), row);
        click(&form, u"PeriodStatsDelete"_s);
        return true;
    }

    QString records() const { return labelText(&form, u"TotalRec"_s); }

    HistoryForm form;
    QPointer<QWidget> entry;

private:
    void takeNewEntry(const QSet<QWidget *> &before)
    {
        const QSet<QWidget *> now = openEntryWindows() - before;
        if (!now.isEmpty())
            entry = *now.begin();
    }
};

// Makes `press` with no file allowed to grow beyond `bytes`, as on a disk that takes no more, and
// lifts the limit again before the checks that follow; false when the limit could not be set or
// the press not made.
template <typename Press>
bool withFileSizeLimit(rlim_t bytes, Press press)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    const rlimit lowered{bytes, limit.rlim_max};
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
        return false;
    const bool pressed = press();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return pressed;
}

enum class Action { None, Add, Delete, Edit, Remove };

} // namespace

Q_DECLARE_METATYPE(Action)

class SecondCopyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void writeBuildsOnTheFileAsItStands_data();
    void writeBuildsOnTheFileAsItStands();
    void ownWriteIsTheNewStartingPoint_data();
    void ownWriteIsTheNewStartingPoint();
    void lockOfAnotherProcess_data();
    void lockOfAnotherProcess();
    void notAFileIsNeverOpened_data();
    void notAFileIsNeverOpened();
    void writeRefusesWhatIsNotAFile();
    void backupKeepsTheHistoryBeforeTheWrite();
    void linkedHistoryKeepsItsLinkAndBackup();
    void wrongDeletionIsUndoneByRenaming();
    void brokenStartOffersTheBackup_data();
    void brokenStartOffersTheBackup();
    void failedWriteLeavesTheFolderAsItWas();
    void failureAfterSetAsideLeavesTheFileInPlace();
    void failureAfterARereadSaysBoth();
};

void SecondCopyTest::initTestCase()
{
    letWritesFailPastTheFileSizeLimit();
    failTheTestOnAFailedStep();
}

void SecondCopyTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

void SecondCopyTest::writeBuildsOnTheFileAsItStands_data()
{
    QTest::addColumn<QByteArray>("start");       // History.ini before both analyses; null: none
    QTest::addColumn<Action>("first");           // what the first copy, or an editor, does next
    QTest::addColumn<QByteArray>("edited");      // Edit: what the editor saves
    QTest::addColumn<Action>("second");          // then the second copy: Add, or Delete at row 1
    QTest::addColumn<QByteArray>("expected");    // History.ini afterwards, byte for byte
    QTest::addColumn<QStringList>("told");       // what the second copy told its user of the write
    QTest::addColumn<QString>("records");        // its "Всего записей:" afterwards; null: the new
                                                 // analysis failed and said so
    QTest::addColumn<QByteArray>("setAside");    // what was set aside as unreadable; null: nothing

    const QByteArray base = Fixtures::history(4);
    const QByteArray handAdded = Fixtures::snapshot(50, "by hand");
    const QByteArray none;

    QTest::newRow("A adds, B adds") << base << Action::Add << none << Action::Add
                                    << base + kFirstAdds + kSecondAdds << QStringList{kChangedAndReread}
                                    << u"6"_s << none;
    QTest::newRow("A adds, B deletes") << base << Action::Add << none << Action::Delete << base + kFirstAdds
                                       << QStringList{kChangedNotDeleted} << u"5"_s << none;
    QTest::newRow("A deletes, B deletes") << base << Action::Delete << none << Action::Delete
                                          << snapshotsOf({0, 2, 3}) << QStringList{kChangedNotDeleted} << u"3"_s
                                          << none;
    QTest::newRow("snapshot appended by hand, then add")
        << base << Action::Edit << base + handAdded << Action::Add << base + handAdded + kSecondAdds
        << QStringList{kChangedAndReread} << u"6"_s << none;
    QTest::newRow("snapshot appended by hand, then delete")
        << base << Action::Edit << base + handAdded << Action::Delete << base + handAdded
        << QStringList{kChangedNotDeleted} << u"5"_s << none;
    QTest::newRow("snapshot removed by hand, then add")
        << base << Action::Edit << snapshotsOf({0, 1, 3}) << Action::Add << snapshotsOf({0, 1, 3}) + kSecondAdds
        << QStringList{kChangedAndReread} << u"4"_s << none;
    QTest::newRow("snapshot removed by hand, then delete")
        << base << Action::Edit << snapshotsOf({0, 1, 3}) << Action::Delete << snapshotsOf({0, 1, 3})
        << QStringList{kChangedNotDeleted} << u"3"_s << none;
    // A file that no longer loads is set aside, and the history the copy loaded is written instead.
    QTest::newRow("blank line added by hand, then add")
        << base << Action::Edit << base + "\r\n" << Action::Add << base + kSecondAdds
        << QStringList{damagedSince(u"строка 77 — пустая строка в конце файла"_s, u"с новой записью"_s)} << u"5"_s
        << base + "\r\n";
    QTest::newRow("file cut by hand, then delete")
        << base << Action::Edit << base.left(100) << Action::Delete << snapshotsOf({0, 1, 3})
        << QStringList{damagedSince(u"файл обрывается на середине записи, строки 27 в нём нет"_s, u"без удалённой записи"_s)} << u"3"_s << base.left(100);
    QTest::newRow("two first runs") << none << Action::Add << none << Action::Add
                                    << designSnapshot("21.12.2026 23:15:40") + designSnapshot("21.12.2026 23:16:40")
                                    << QStringList{kChangedAndReread} << u"2"_s << none;
    // An edit that keeps the file's size is a change too, wherever in the file it is.
    QTest::newRow("date edited in place, then add")
        << base << Action::Edit << QByteArray(base).replace("d0", "e0") << Action::Add
        << QByteArray(base).replace("d0", "e0") + kSecondAdds << QStringList{kChangedAndReread} << u"5"_s << none;
    const QByteArray longer = Fixtures::history(1000);
    const QByteArray longerEdited = QByteArray(longer).replace("d999", "e999");
    QTest::newRow("last date of a longer history edited in place, then add")
        << longer << Action::Edit << longerEdited << Action::Add
        << longerEdited + Fixtures::snapshot(999, "21.12.2026 23:16:40") << QStringList{kChangedAndReread}
        << u"1001"_s << none;
    // What decides is the bytes: the same history saved again is no change.
    QTest::newRow("same history saved again, then add") << base << Action::Edit << base << Action::Add
                                                        << base + kSecondAdds << QStringList() << u"5"_s << none;
    // A file gone since the analysis leaves the loaded history the only copy; writing it loses nothing.
    QTest::newRow("file removed, then add") << base << Action::Remove << none << Action::Add << base + kSecondAdds
                                            << QStringList() << u"5"_s << none;
}

void SecondCopyTest::writeBuildsOnTheFileAsItStands()
{
    QFETCH(QByteArray, start);
    QFETCH(Action, first);
    QFETCH(QByteArray, edited);
    QFETCH(Action, second);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, told);
    QFETCH(QString, records);
    QFETCH(QByteArray, setAside);

    TestFolder folder;
    if (!start.isNull())
        QVERIFY(TestFolder::write(kHistory, start));
    MessageAnswerer messages;
    Copy a(kFirstMoment);
    Copy b(kSecondMoment);
    b.analyse();
    a.analyse();

    switch (first) {
    case Action::Add:
        QVERIFY(a.add());
        break;
    case Action::Delete:
        QVERIFY(a.deleteAt(0));
        break;
    case Action::Edit:
        QVERIFY(TestFolder::write(kHistory, edited));
        break;
    case Action::Remove:
        QVERIFY(QFile::remove(kHistory));
        break;
    case Action::None:
        break;
    }
    messages.shown.clear();
    if (second == Action::Add)
        QVERIFY(b.add());
    else
        QVERIFY(b.deleteAt(1));

    QCOMPARE(TestFolder::read(kHistory), expected);
    QCOMPARE(messages.texts().first(std::min(told.size(), messages.shown.size())), told);
    QCOMPARE(b.form.NoData(), records.isNull());
    // A failed analysis adds its own message, and its entry window.
    QCOMPARE(messages.shown.size(), told.size() + (records.isNull() ? 1 : 0));
    if (!records.isNull())
        QCOMPARE(b.records(), records);
    QCOMPARE(TestFolder::read(kAsideName), setAside);
    QVERIFY(!QFileInfo::exists(kHistory + u".lock"_s));
    Reliability::count("changed-history-writes");
}

void SecondCopyTest::ownWriteIsTheNewStartingPoint_data()
{
    QTest::addColumn<bool>("editedAfter");     // an editor saves the file after the copy's deletion
    QTest::addColumn<QByteArray>("expected");  // History.ini after the copy's next write
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QString>("records");

    const QByteArray deleted = snapshotsOf({0, 2, 3});
    const QByteArray handAdded = Fixtures::snapshot(50, "by hand");
    QTest::newRow("nothing since") << false << deleted + kSecondAdds << QStringList() << u"4"_s;
    QTest::newRow("edited since") << true << deleted + handAdded + kSecondAdds << QStringList{kChangedAndReread}
                                  << u"5"_s;
}

// The analysis after a copy's own write knows the file as that write left it: the next write
// builds on it without a word, unless the file has changed since.
void SecondCopyTest::ownWriteIsTheNewStartingPoint()
{
    QFETCH(bool, editedAfter);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, told);
    QFETCH(QString, records);

    TestFolder folder;
    QVERIFY(TestFolder::write(kHistory, Fixtures::history(4)));
    MessageAnswerer messages;
    Copy b(kSecondMoment);
    b.analyse();
    QVERIFY(b.deleteAt(0));
    QCOMPARE(b.records(), u"3"_s);
    if (editedAfter)
        QVERIFY(TestFolder::write(kHistory, TestFolder::read(kHistory) + Fixtures::snapshot(50, "by hand")));
    QVERIFY(b.add());

    QCOMPARE(TestFolder::read(kHistory), expected);
    QCOMPARE(messages.texts(), told);
    QCOMPARE(b.records(), records);
}

void SecondCopyTest::lockOfAnotherProcess_data()
{
    QTest::addColumn<bool>("killed");
    // A copy in the middle of a write that lasts this long, met 0.2 s in; 0 for one that holds
    // the lock until it is told.
    QTest::addColumn<int>("writesFor");
    QTest::newRow("held by a running copy") << false << 0;
    QTest::newRow("left by a killed copy") << true << 0;
    // The write waits for the other copy's, and is made without a word.
    QTest::newRow("held 0.7 s by a copy writing") << false << 700;
}

void SecondCopyTest::lockOfAnotherProcess()
{
    QFETCH(bool, killed);
    QFETCH(int, writesFor);
    TestFolder folder;
    const QByteArray base = Fixtures::history(4);
    QVERIFY(TestFolder::write(kHistory, base));
    MessageAnswerer messages;
    Copy copy(kSecondMoment);
    copy.analyse();

    QProcess holder;
    holder.setWorkingDirectory(folder.path());
    holder.start(QStringLiteral(LOCK_HOLDER), writesFor ? QStringList{QString::number(writesFor)} : QStringList());
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(holder.readLine(), QByteArray("locked\n"));
    if (killed) {
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QVERIFY(QFileInfo::exists(kHistory + u".lock"_s));
    }
    if (writesFor) {
        QTest::qWait(200);
        // The other copy is still in its write, its lock in place: the write below meets it and
        // comes off only by waiting for it.
        QCOMPARE(holder.state(), QProcess::Running);
        qint64 lockHolder = 0;
        QString host;
        QString application;
        QVERIFY(QLockFile(kHistory + u".lock"_s).getLockInfo(&lockHolder, &host, &application));
        QCOMPARE(lockHolder, holder.processId());
    }

    QVERIFY(copy.add());
    if (writesFor) {
        QVERIFY(holder.waitForFinished());
        QCOMPARE(holder.exitCode(), 0);
    } else if (!killed) {
        QCOMPARE(messages.texts(),
                 QStringList{u"Не удалось записать файл истории History.ini: его сейчас записывает другая копия "
                             u"Brevikon (процесс %1 на компьютере %2). Прежний файл истории остался без изменений."_s
                                 .arg(holder.processId())
                                 .arg(QSysInfo::machineHostName())});
        QCOMPARE(TestFolder::read(kHistory), base);
        // The user presses "Добавить" again once the other copy is done.
        holder.write("\n");
        QVERIFY(holder.waitForFinished());
        QCOMPARE(holder.exitCode(), 0);
        messages.shown.clear();
        QVERIFY(copy.add());
    }
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(TestFolder::read(kHistory), base + kSecondAdds);
    QCOMPARE(folderEntries(), (QStringList{kHistory, kBackup}));
    Reliability::count("locks-of-another-process");
}

void SecondCopyTest::notAFileIsNeverOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("named pipe") << u"pipe"_s << u"именованный канал"_s;
    QTest::newRow("folder") << u"folder"_s << u"папка"_s;
    QTest::newRow("device, through a link") << u"device"_s << u"устройство"_s;
}

void SecondCopyTest::notAFileIsNeverOpened()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    TestFolder folder;
    const QByteArray path = QFile::encodeName(kHistory);
    if (kind == u"pipe"_s)
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == u"folder"_s)
        QVERIFY(QDir().mkdir(kHistory));
    else
        QVERIFY(QFile::link(u"/dev/null"_s, kHistory));
    MessageAnswerer messages;
    Copy copy(kFirstMoment);
    copy.analyse();

    QCOMPARE(messages.texts(),
             QStringList{u"На месте файла истории History.ini находится не файл, а %1. Brevikon его не открывает и "
                         u"не заменяет: уберите его оттуда или переименуйте и нажмите «Проанализировать»."_s.arg(named)});
    QVERIFY(!copy.entry);
    QVERIFY(!control(&copy.form, u"AddFormShow"_s)->isEnabled());
    QCOMPARE(folderEntries(), QStringList{kHistory});
    QVERIFY(!QFileInfo(kHistory).isFile());
}

void SecondCopyTest::writeRefusesWhatIsNotAFile()
{
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistory, Fixtures::history(4)));
    MessageAnswerer messages;
    Copy copy(kFirstMoment);
    copy.analyse();
    QVERIFY(QFile::rename(kHistory, u"kept.ini"_s));
    QCOMPARE(::mkfifo(QFile::encodeName(kHistory).constData(), 0600), 0);
    QVERIFY(copy.add());

    // The analysed history with the new snapshot is written beside what stands there.
    const QString saved = u"History.ini.saved-20261221-2315"_s;
    QCOMPARE(messages.texts(), QStringList{u"Не удалось записать файл истории History.ini: на его месте не файл, а "
                                           u"именованный канал. История с новой записью сохранена под именем %1."_s.arg(
                                               saved)});
    QCOMPARE(folderEntries(), (QStringList{kHistory, saved, u"kept.ini"_s}));
    QCOMPARE(TestFolder::read(saved), Fixtures::history(4) + kFirstAdds);
    QVERIFY(copy.entry && copy.entry->isVisible());
}

void SecondCopyTest::backupKeepsTheHistoryBeforeTheWrite()
{
    TestFolder folder;
    const QByteArray base = Fixtures::history(4);
    QVERIFY(TestFolder::write(kHistory, base));
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(kHistory).constData(), &before), 0);
    MessageAnswerer messages;
    Copy copy(kFirstMoment);
    copy.analyse();
    QVERIFY(copy.add());

    QCOMPARE(TestFolder::read(kHistory), base + kFirstAdds);
    QCOMPARE(TestFolder::read(kBackup), base);
    // The old file itself, linked under the backup's name: no copy was made.
    struct stat backup;
    QCOMPARE(::stat(QFile::encodeName(kBackup).constData(), &backup), 0);
    QCOMPARE(backup.st_ino, before.st_ino);

    // One generation: the next write keeps the history from before it.
    QVERIFY(copy.deleteAt(0));
    QCOMPARE(TestFolder::read(kHistory), snapshotsOf({0, 2, 3}) + kFirstAdds);
    QCOMPARE(TestFolder::read(kBackup), base + kFirstAdds);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(folderEntries(), (QStringList{kHistory, kBackup}));
}

void SecondCopyTest::linkedHistoryKeepsItsLinkAndBackup()
{
    TestFolder folder;
    const QByteArray base = Fixtures::history(4);
    QVERIFY(QDir().mkdir(u"kept"_s));
    QVERIFY(TestFolder::write(u"kept/History.ini"_s, base));
    QVERIFY(QFile::link(u"kept/History.ini"_s, kHistory));
    MessageAnswerer messages;
    Copy copy(kFirstMoment);
    copy.analyse();
    QVERIFY(copy.add());

    QCOMPARE(QFileInfo(kHistory).symLinkTarget(), QFileInfo(u"kept/History.ini"_s).absoluteFilePath());
    QCOMPARE(TestFolder::read(kHistory), base + kFirstAdds);
    QCOMPARE(TestFolder::read(kBackup), base);
    QVERIFY(!QFileInfo(kBackup).isSymLink());
    QCOMPARE(messages.texts(), QStringList());
}

void SecondCopyTest::wrongDeletionIsUndoneByRenaming()
{
    TestFolder folder;
    const QByteArray base = Fixtures::history(4);
    QVERIFY(TestFolder::write(kHistory, base));
    MessageAnswerer messages;
    Copy copy(kFirstMoment);
    copy.analyse();
    QVERIFY(copy.deleteAt(1));
    QCOMPARE(copy.records(), u"3"_s);

    QVERIFY(QFile::remove(kHistory));
    QVERIFY(QFile::rename(kBackup, kHistory));
    copy.analyse();
    QCOMPARE(copy.records(), u"4"_s);
    QCOMPARE(TestFolder::read(kHistory), base);
    QCOMPARE(messages.texts(), QStringList());
}

void SecondCopyTest::brokenStartOffersTheBackup_data()
{
    QTest::addColumn<QByteArray>("file");  // History.ini at the start; "<none>" for none
    QTest::addColumn<bool>("restore");     // the user presses «Восстановить», or OK
    QTest::addColumn<QString>("reason");   // what the analysis says of History.ini
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QByteArray>("backup");  // History.ini.bak

    const QByteArray good = Fixtures::history(5);
    const QString garbage = u"Файл истории History.ini есть, но прочитать его нельзя: строка 1 — не число от -32768 до "
                            u"32767. Файл оставлен как есть; перед первой записью он будет целиком сохранён под другим "
                            u"именем."_s;
    QTest::newRow("missing, restored") << QByteArray("<none>") << true << u"Файл истории отсутствует."_s
                                       << QStringList{kHistory, kBackup} << good;
    QTest::newRow("empty, restored") << QByteArray() << true << u"Файл истории History.ini пуст."_s
                                     << QStringList{kHistory, kBackup} << good;
    QTest::newRow("garbage, restored") << QByteArray("garbage\r\n") << true << garbage
                                       << QStringList{kHistory, kBackup, u"History.ini.unreadable-20261221-2315"_s}
                                       << good;
    QTest::newRow("garbage, gone on without") << QByteArray("garbage\r\n") << false << garbage
                                              << QStringList{kHistory, kBackup} << good;
    // A backup that does not load is no history to offer.
    QTest::newRow("missing, backup cut") << QByteArray("<none>") << false << u"Файл истории отсутствует."_s
                                         << QStringList{kBackup} << good.left(100);
}

// An analysis that cannot use History.ini beside a backup that loads says what the backup holds
// and offers to put it back: restored, it is History.ini, with a damaged file set aside, and the
// analysis shows it.
void SecondCopyTest::brokenStartOffersTheBackup()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, restore);
    QFETCH(QString, reason);
    QFETCH(QStringList, folder);
    QFETCH(QByteArray, backup);
    TestFolder testFolder;
    QVERIFY(TestFolder::write(kBackup, backup));
    if (file != "<none>")
        QVERIFY(TestFolder::write(kHistory, file));
    MessageAnswerer messages;
    if (restore)
        messages.pressNext = u"Восстановить"_s;
    Copy copy(kFirstMoment);
    copy.analyse();

    const bool offered = backup.size() > 100;
    QStringList told{reason + (offered ? u" В резервной копии History.ini.bak 5 записей, последняя от d4. Нажмите "
                                         u"«Восстановить», чтобы вернуть историю из неё, или OK, чтобы ввести "
                                         u"начальные значения."_s
                                       : u" Введите начальные значения."_s)};
    if (restore && file == "garbage\r\n") {
        told << u"Прежний файл истории History.ini не удалось прочитать. Он сохранён под именем "
                u"History.ini.unreadable-20261221-2315."_s;
    }
    QCOMPARE(messages.texts(), told);
    QCOMPARE(folderEntries(), folder);
    QCOMPARE(TestFolder::read(kBackup), backup);
    if (restore) {
        QCOMPARE(TestFolder::read(kHistory), backup);
        QCOMPARE(copy.records(), u"5"_s);
        QVERIFY(!copy.entry);
        QVERIFY(control(&copy.form, u"AddFormShow"_s)->isEnabled());
    } else {
        QCOMPARE(TestFolder::read(kHistory), file == "<none>" ? QByteArray() : file);
        QVERIFY(copy.entry && copy.entry->isVisible());
    }
}

void SecondCopyTest::failedWriteLeavesTheFolderAsItWas()
{
    TestFolder folder;
    const QByteArray base = Fixtures::history(100);
    QVERIFY(TestFolder::write(kHistory, base));
    QVERIFY(TestFolder::write(kBackup, "an older history"));
    MessageAnswerer messages;
    Copy copy(kFirstMoment);
    copy.analyse();

    QVERIFY(withFileSizeLimit(4096, [&copy] { return copy.deleteAt(0); }));

    QCOMPARE(messages.texts(),
             QStringList{u"Не удалось записать файл истории History.ini: %1. Прежний файл истории остался без "
                         u"изменений."_s.arg(QString::fromLocal8Bit(std::strerror(EFBIG)))});
    QCOMPARE(TestFolder::read(kHistory), base);
    QCOMPARE(TestFolder::read(kBackup), QByteArray("an older history"));
    QCOMPARE(folderEntries(), (QStringList{kHistory, kBackup}));
}

// A write that fails after the damaged file got its set-aside name takes that name back:
// History.ini still holds the damaged bytes, which the message then says truly.
void SecondCopyTest::failureAfterSetAsideLeavesTheFileInPlace()
{
    TestFolder folder;
    const QByteArray unreadable = Fixtures::history(4) + "\r\n";
    QVERIFY(TestFolder::write(kHistory, unreadable));
    MessageAnswerer messages;
    Copy copy(kSecondMoment);
    copy.analyse();
    messages.shown.clear();

    QVERIFY(withFileSizeLimit(16, [&copy] { return copy.add(); }));

    QCOMPARE(messages.texts(),
             (QStringList{u"Не удалось записать файл истории History.ini: %1. Прежний файл истории остался без "
                          u"изменений."_s.arg(QString::fromLocal8Bit(std::strerror(EFBIG)))}));
    QCOMPARE(TestFolder::read(kHistory), unreadable);
    QCOMPARE(folderEntries(), QStringList{kHistory});
}

// A changed file read again, and then a write that fails: the store now holds the file's snapshots,
// and the one message says so before it says why nothing was written.
void SecondCopyTest::failureAfterARereadSaysBoth()
{
    TestFolder folder;
    const QByteArray base = Fixtures::history(100);
    const QByteArray appended = base + Fixtures::snapshot(50, "by hand");
    QVERIFY(TestFolder::write(kHistory, base));
    MessageAnswerer messages;
    Copy copy(kFirstMoment);
    copy.analyse();
    QVERIFY(TestFolder::write(kHistory, appended));

    QVERIFY(withFileSizeLimit(4096, [&copy] { return copy.add(); }));

    QCOMPARE(messages.texts(),
             QStringList{kChangedAndReread + u" Не удалось записать файл истории History.ini: %1. Прежний файл "
                                             u"истории остался без изменений."_s.arg(
                                                 QString::fromLocal8Bit(std::strerror(EFBIG)))});
    QCOMPARE(TestFolder::read(kHistory), appended);
    QCOMPARE(folderEntries(), QStringList{kHistory});
}

QTEST_MAIN(SecondCopyTest)
#include "tst_second_copy.moc"
