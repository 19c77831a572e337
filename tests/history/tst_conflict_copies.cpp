// SPDX-License-Identifier: GPL-3.0-or-later
// Which names in the history's folder are a sync engine's conflict copies of History.ini or
// Books.ini, and what their names tell of where the other version was made.
#include "history/conflict_copies.h"
#include "test_folder.h"

#include <QTest>

using namespace Qt::StringLiterals;
using ConflictCopies::Engine;

// Checks the recognition of conflict copies on two levels. The table of identify_data() feeds
// identify() one name at a time, with the file it is to be a copy of, and needs no file on the
// disk. findsTheCopiesInTheFolder() then runs the search over a real folder, where the kind of
// entry and the order of the result count too. A new form of name belongs in the table, with a
// near miss among the names that are refused.
class ConflictCopiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identify_data();
    void identify();
    void findsTheCopiesInTheFolder();
};

void ConflictCopiesTest::identify_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("original");
    QTest::addColumn<bool>("isCopy");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("origin");

    // Each accepted row carries the engine as an int, which identify() casts back to Engine. An
    // empty origin means that the name tells nothing of the device, user or computer.
    const auto copy = [](const char *row, const QString &name, Engine engine, const QString &origin,
                         const QString &original = u"History.ini"_s) {
        QTest::newRow(row) << name << original << true << int(engine) << origin;
    };
    // The 0 and the empty origin only fill the columns: identify() compares them with nothing when
    // no copy is found.
    const auto notACopy = [](const char *row, const QString &name, const QString &original = u"History.ini"_s) {
        QTest::newRow(row) << name << original << false << 0 << QString();
    };

    copy("Syncthing", u"History.sync-conflict-20270103-154500-ABCDEFG.ini"_s, Engine::Syncthing, u"ABCDEFG"_s);
    copy("Syncthing without the device", u"History.sync-conflict-20270103-154500.ini"_s, Engine::Syncthing, {});
    copy("Syncthing nested: the last mark tells",
         u"History.sync-conflict-20270103-154500-ABCDEFG.sync-conflict-20270104-101010-XYZ2345.ini"_s,
         Engine::Syncthing, u"XYZ2345"_s);
    // The last mark decides even where it says less: ABCDEFG of the first mark must not be given
    // as the origin.
    copy("Syncthing nested, the last without the device",
         u"History.sync-conflict-20270103-154500-ABCDEFG.sync-conflict-20270104-101010.ini"_s, Engine::Syncthing, {});
    copy("Nextcloud", u"History (conflicted copy 2027-01-03 154500).ini"_s, Engine::Nextcloud, {});
    copy("Nextcloud with the user", u"History (conflicted copy alice 2027-01-03 154500).ini"_s, Engine::Nextcloud,
         u"alice"_s);
    // A user's name may hold spaces, so it runs up to the date and time, not to the first space.
    copy("Nextcloud with a user of two words", u"History (conflicted copy Анна Петрова 2027-01-03 154500).ini"_s,
         Engine::Nextcloud, u"Анна Петрова"_s);
    copy("Nextcloud nested",
         u"History (conflicted copy bob 2027-01-03 154500) (conflicted copy alice 2027-01-04 101010).ini"_s,
         Engine::Nextcloud, u"alice"_s);
    copy("older Nextcloud", u"History_conflict-20270103-154500.ini"_s, Engine::Nextcloud, {});
    copy("older Nextcloud with the user", u"History_conflict-alice-20270103-154500.ini"_s, Engine::Nextcloud,
         u"alice"_s);
    copy("Dropbox", u"History (HOST's conflicted copy 2027-01-03).ini"_s, Engine::Dropbox, u"HOST"_s);
    // The name holds "'s" itself, so it ends at the "'s" right before "conflicted copy", not at
    // the first one.
    copy("Dropbox, a computer's name of words and an apostrophe",
         u"History (Ann's old laptop's conflicted copy 2027-01-03).ini"_s, Engine::Dropbox, u"Ann's old laptop"_s);
    copy("Dropbox, a typographic apostrophe", u"History (HOST’s conflicted copy 2027-01-03).ini"_s, Engine::Dropbox,
         u"HOST"_s);
    copy("Dropbox, the second copy of a day", u"History (HOST's conflicted copy 2027-01-03 (1)).ini"_s,
         Engine::Dropbox, u"HOST"_s);
    // Only the missing time of day tells this name from Nextcloud's without a user: "2027-01-03"
    // here, "2027-01-03 154500" there.
    copy("Dropbox without the computer", u"History (conflicted copy 2027-01-03).ini"_s, Engine::Dropbox, {});
    copy("Books.ini's Syncthing copy", u"Books.sync-conflict-20270103-154500-ABCDEFG.ini"_s, Engine::Syncthing,
         u"ABCDEFG"_s, u"Books.ini"_s);
    copy("Books.ini's Dropbox copy", u"Books (HOST's conflicted copy 2027-01-03).ini"_s, Engine::Dropbox, u"HOST"_s,
         u"Books.ini"_s);

    notACopy("the file itself", u"History.ini"_s);
    notACopy("the backup", u"History.ini.bak"_s);
    // The mark goes before the last extension, so a copy of the backup begins with "History.ini"
    // and ends in ".bak". Taking it for a copy of the history would offer an older state as
    // another version.
    notACopy("the backup's Syncthing copy", u"History.ini.sync-conflict-20270103-154500-ABCDEFG.bak"_s);
    notACopy("the backup's Nextcloud copy", u"History.ini (conflicted copy 2027-01-03 154500).bak"_s);
    notACopy("the backup's Dropbox copy", u"History.ini (HOST's conflicted copy 2027-01-03).bak"_s);
    notACopy("the staged backup", u"History.ini.bak.new"_s);
    notACopy("the lock", u"History.ini.lock"_s);
    notACopy("a file set aside", u"History.ini.unreadable-20261221-2315"_s);
    // The same name is accepted above with Books.ini as the original: the stem has to be that of
    // the file asked about.
    notACopy("Books.ini's copy, for History.ini", u"Books.sync-conflict-20270103-154500-ABCDEFG.ini"_s);
    notACopy("History.ini's copy, for Books.ini", u"History.sync-conflict-20270103-154500-ABCDEFG.ini"_s,
             u"Books.ini"_s);
    notACopy("another case", u"history.sync-conflict-20270103-154500-ABCDEFG.ini"_s);
    notACopy("a longer stem", u"OldHistory.sync-conflict-20270103-154500-ABCDEFG.ini"_s);
    notACopy("a device of small letters", u"History.sync-conflict-20270103-154500-abcdefg.ini"_s);
    notACopy("a device of six characters", u"History.sync-conflict-20270103-154500-ABCDEF.ini"_s);
    // The date has seven digits, 2027013, where the accepted names have eight.
    notACopy("a short date", u"History.sync-conflict-2027013-154500-ABCDEFG.ini"_s);
    notACopy("another extension", u"History.sync-conflict-20270103-154500-ABCDEFG.txt"_s);
    notACopy("something after the extension", u"History.sync-conflict-20270103-154500-ABCDEFG.ini.tmp"_s);
    notACopy("a mark and words after it", u"History.sync-conflict-20270103-154500-ABCDEFG old.ini"_s);
    notACopy("a copy numbered by hand", u"History (1).ini"_s);
    notACopy("Nextcloud without the time", u"History_conflict-20270103.ini"_s);
    notACopy("Dropbox's words in another order", u"History (conflicted HOST copy 2027-01-03).ini"_s);
}

void ConflictCopiesTest::identify()
{
    QFETCH(QString, name);
    QFETCH(QString, original);
    QFETCH(bool, isCopy);
    QFETCH(int, engine);
    QFETCH(QString, origin);

    const std::optional<ConflictCopies::ConflictCopy> copy = ConflictCopies::identify(name, original);
    QCOMPARE(copy.has_value(), isCopy);
    // The inner parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    if (copy)
        QCOMPARE(*copy, (ConflictCopies::ConflictCopy{Engine(engine), origin}));
}

// Files alone, in the order of their names: a folder of a copy's name is none.
void ConflictCopiesTest::findsTheCopiesInTheFolder()
{
    // Comes before the writes, which use bare names, and before the search of the current folder.
    TestFolder folder;
    for (const QString &name : {u"History.ini"_s, u"History.ini.bak"_s, u"History_conflict-20270103-154500.ini"_s,
                                u"History.sync-conflict-20270103-154500-ABCDEFG.ini"_s,
                                u"Books.sync-conflict-20270103-154500-ABCDEFG.ini"_s})
        QVERIFY(TestFolder::write(name, "x"));
    // Checked, since without the folder the test would pass and prove nothing; identify() accepts
    // this very name as Nextcloud's.
    QVERIFY(QDir().mkdir(u"History (conflicted copy 2027-01-03 154500).ini"_s));

    // '.' sorts before '_', so the Syncthing copy comes first although it was written later.
    // History.ini, its backup and the copy of Books.ini stay out.
    QCOMPARE(ConflictCopies::find(QDir::current(), u"History.ini"_s),
             (QStringList{u"History.sync-conflict-20270103-154500-ABCDEFG.ini"_s,
                          u"History_conflict-20270103-154500.ini"_s}));
}

QTEST_GUILESS_MAIN(ConflictCopiesTest)
#include "tst_conflict_copies.moc"
