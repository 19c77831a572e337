// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a shell starts it: what it prints, what it refuses and its exit codes, with and
// without a display, and the export of the history as CSV.
#include "history_fixtures.h"
#include "nested_folders.h"
#include "program_run.h"
#include "version/version.h"
#include "test_folder.h"

#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

using namespace Qt::StringLiterals;
using namespace ProgramRun;

namespace {

// Runs the built program as a child process and compares its exit code, standard output and error
// output with what a shell user should get. Tests that need files first make a TestFolder and
// write into it, since the child takes its current folder from this process. The expected codes
// are 0 for work done, 1 for a missing display, an unusable history or a failed output, and 2 for
// refused arguments. Run failures show as the code -1 of an empty Outcome.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

// Qt Test calls each private slot as a test, except those ending in _data: such a slot fills the
// table for the test of the same name, which then runs once per row. A new table needs both slots
// declared here, with column names and types matching the test's QFETCH lines.
class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsWithoutADisplay_data();
    void printsWithoutADisplay();
    void refusesWhatItDoesNotTake_data();
    void refusesWhatItDoesNotTake();
    void needsADisplayForItsWindow_data();
    void needsADisplayForItsWindow();
    void leavesQtItsOwnOptions();
    void exportSaysWhyAHistoryCannotBeUsed_data();
    void exportSaysWhyAHistoryCannotBeUsed();
    void namesAFolderOfAnyName_data();
    void namesAFolderOfAnyName();
    void exportWritesTheHistoryAndChangesNoFile();
    void exportTakesWhatTheWindowAnalyses();
    void exportNamesTheUsersBooks_data();
    void exportNamesTheUsersBooks();
    void exportSaysWhatStandsAtBooksIni();
    void aFailedOutputIsAFailure_data();
    void aFailedOutputIsAFailure();
};

void CommandLineTest::printsWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("printed");

    // The final newline matters twice: it is part of the exact output, and it tells the test that
    // this row is to be compared whole.
    const QByteArray version = "Brevikon "_ba + Version::kText + '\n';
    QTest::newRow("--version") << QStringList{u"--version"_s} << version;
    QTest::newRow("-v") << QStringList{u"-v"_s} << version;
    // The session has no X server, so this row passes only if the version is printed without
    // opening the xcb platform.
    QTest::newRow("--version with a Qt option") << QStringList{u"-platform"_s, u"xcb"_s, u"--version"_s} << version;
    const QByteArray help = "--export-csv";
    QTest::newRow("--help") << QStringList{u"--help"_s} << help;
    QTest::newRow("-h") << QStringList{u"-h"_s} << help;
    QTest::newRow("--help before --export-csv") << QStringList{u"--help"_s, u"--export-csv"_s} << help;
}

void CommandLineTest::printsWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, printed);

    const Outcome outcome = run(arguments);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.errors, QByteArray());
    // Version rows end in a newline and are compared byte for byte. Help rows do not, and go on to
    // the checks below, which look for chosen pieces so that the layout of the help may change.
    if (printed.endsWith('\n')) {
        QCOMPARE(outcome.out, printed);
        return;
    }
    // The help names every option with what it does, and none of Qt's own.
    for (const QByteArray &line : {"-h, --help"_ba, "-v, --version"_ba, "--export-csv"_ba,
                                   utf8(u"Показать эту справку и выйти."_s), utf8(u"Вывести историю из History.ini"_s)})
        QVERIFY2(outcome.out.contains(line), line.constData());
    QVERIFY(!outcome.out.contains("-platform"));
    QVERIFY(!outcome.out.contains("-style"));
}

void CommandLineTest::refusesWhatItDoesNotTake_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal");
    // The session's language, for Qt's own words, which follow its installed translations.
    QTest::addColumn<QString>("language");

    const QString seeHelp = u" Список ключей: brevikon --help\n"_s;
    const QString plain = u"C.UTF-8"_s;
    const QString russian = u"ru_RU.UTF-8"_s;
    QTest::newRow("an unknown long option")
        << QStringList{u"--export-pdf"_s} << u"brevikon: неизвестный ключ «--export-pdf»."_s + seeHelp << plain;
    QTest::newRow("an unknown short option")
        << QStringList{u"-x"_s} << u"brevikon: неизвестный ключ «-x»."_s + seeHelp << plain;
    // A valid --help ahead of the mistake does not hide it: the whole line is refused and no help
    // is printed.
    QTest::newRow("an unknown option after --help")
        << QStringList{u"--help"_s, u"--halp"_s} << u"brevikon: неизвестный ключ «--halp»."_s + seeHelp << plain;
    // The refusal names the option alone, without the equals sign and the value after it.
    QTest::newRow("an unknown option with a value")
        << QStringList{u"--folder=/tmp"_s} << u"brevikon: неизвестный ключ «--folder»."_s + seeHelp << plain;
    QTest::newRow("a file name") << QStringList{u"History.ini"_s}
                                 << u"brevikon: лишний аргумент «History.ini»: программа принимает только ключи."_s
                                        + seeHelp << plain;
    // The words between the program's name and the hint are Qt's own, hence English under C.UTF-8,
    // while the program's own words stay Russian.
    QTest::newRow("a value given to --version")
        << QStringList{u"--version=2"_s}
        << u"brevikon: Unexpected value after '--version'."_s + seeHelp << plain;
    QTest::newRow("Qt's -platform without its value")
        << QStringList{u"-platform"_s} << u"brevikon: Missing value after '-platform'."_s + seeHelp << plain;
    // Passes only where Qt's Russian translation is installed, as the same mistake must now be
    // told in Russian.
    QTest::newRow("Qt's -platform without its value, in Russian")
        << QStringList{u"-platform"_s} << u"brevikon: Отсутствует значение после «-platform»."_s + seeHelp
        << russian;
    QTest::newRow("an unknown option, in Russian")
        << QStringList{u"--bogus"_s} << u"brevikon: неизвестный ключ «--bogus»."_s + seeHelp << russian;
}

void CommandLineTest::refusesWhatItDoesNotTake()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    QFETCH(QString, language);

    QProcessEnvironment environment = sessionWithoutDisplay();
    // Replaces the C.UTF-8 that sessionWithoutDisplay has put in LC_ALL. LANGUAGE is already
    // removed there, so nothing overrides the row's choice.
    environment.insert(u"LC_ALL"_s, language);
    const Outcome outcome = run(arguments, environment);
    QCOMPARE(outcome.exitCode, 2);
    // Refusals go to the error output alone, so a command reading the program's standard output
    // receives nothing.
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(QString::fromUtf8(outcome.errors), refusal);
}

void CommandLineTest::needsADisplayForItsWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");

    QTest::newRow("no platform") << QStringList() << QString();
    QTest::newRow("QT_QPA_PLATFORM=xcb") << QStringList() << u"xcb"_s;
    QTest::newRow("QT_QPA_PLATFORM=wayland;xcb") << QStringList() << u"wayland;xcb"_s;
    QTest::newRow("-platform xcb") << QStringList{u"-platform"_s, u"xcb"_s} << QString();
    // The option must win over the variable. Were offscreen used instead, the window would open
    // without a display, the program would keep running, and run() would give up after 30 seconds
    // with the code -1.
    QTest::newRow("-platform wayland over an offscreen QT_QPA_PLATFORM")
        << QStringList{u"-platform"_s, u"wayland"_s} << u"offscreen"_s;
}

void CommandLineTest::needsADisplayForItsWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);

    QProcessEnvironment environment = sessionWithoutDisplay();
    // An empty platform stands for a variable that is not set at all, as sessionWithoutDisplay
    // leaves it, rather than one set to an empty text.
    if (!platform.isEmpty())
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    const Outcome outcome = run(arguments, environment);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(QString::fromUtf8(outcome.errors),
             u"brevikon: Brevikon — программа для графического рабочего стола, а дисплея нет: не заданы ни DISPLAY, "
             u"ни WAYLAND_DISPLAY. Запустите её в сеансе рабочего стола; и без дисплея то, что показывает главное "
             u"окно, выводит brevikon --summary, а историю — brevikon --export-csv.\n"_s);
}

void CommandLineTest::leavesQtItsOwnOptions()
{
    // Without a display, -platform offscreen opens the window all the same, and QApplication reads
    // -style itself: it warns of a style it does not have once it has started.
    TestFolder folder;
    QProcess program;
    // waitForReadyRead waits for the current read channel only, which is standard output by
    // default; the warning comes on the error output.
    program.setReadChannel(QProcess::StandardError);
    start(program, {u"-platform"_s, u"offscreen"_s, u"-style"_s, u"NoSuchStyle"_s}, sessionWithoutDisplay());
    QByteArray errors;
    // The warning may follow other messages or arrive in pieces, so the text is gathered until the
    // style's name appears. The loop also ends when the program exits or stays silent for 30
    // seconds, and the checks below then tell what came.
    while (!errors.contains("NoSuchStyle") && program.waitForReadyRead(30000))
        errors += program.readAllStandardError();
    // Must come before the kill: a program still running has accepted the options and not stopped
    // for want of a display.
    QCOMPARE(program.state(), QProcess::Running);
    // With its window open the program does not end by itself. Waiting after the kill lets the
    // process finish before its QProcess is destroyed.
    program.kill();
    program.waitForFinished();
    QVERIFY2(errors.contains("QApplication: invalid style override 'NoSuchStyle' passed"), errors.constData());
    // The program's own refusals begin with this prefix; the warning wanted above is Qt's.
    QVERIFY(!errors.contains("brevikon:"));
}

void CommandLineTest::exportSaysWhyAHistoryCannotBeUsed_data()
{
    // A null array means that no file is written, while the empty literal is not null and makes a
    // file of 0 bytes. The test tells them apart by isNull(); isEmpty() would turn the \"empty\"
    // row into a second \"missing\" one.
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << QByteArray() << false << u"Файл истории отсутствует."_s;
    QTest::newRow("empty") << ""_ba << false << u"Файл истории History.ini пуст."_s;
    // Without its last 21 bytes the file stops inside a record, and the message must name the
    // first line that is not there, 38.
    QTest::newRow("cut off") << Fixtures::twoSnapshots().chopped(21) << false
                             << u"Файл истории History.ini есть, но прочитать его нельзя: файл обрывается на середине "
                                u"записи, строки 38 в нём нет."_s;
    QTest::newRow("not a number")
        << Fixtures::twoSnapshots().replace("984", "98x") << false
        << u"Файл истории History.ini есть, но прочитать его нельзя: строка 9 — не число от -32768 до 32767."_s;
    // Something stands at the file's name here, so the answer must differ from that for a missing
    // file.
    QTest::newRow("a folder") << QByteArray() << true
                              << u"На месте файла истории History.ini находится не файл, а папка."_s;
}

void CommandLineTest::exportSaysWhyAHistoryCannotBeUsed()
{
    QFETCH(QByteArray, history);
    QFETCH(bool, folder);
    QFETCH(QString, reason);

    TestFolder here;
    if (folder)
        QVERIFY(QDir().mkdir(u"History.ini"_s));
    else if (!history.isNull())
        QVERIFY(TestFolder::write(u"History.ini"_s, history));
    const Outcome outcome = run({u"--export-csv"_s});
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.out, QByteArray());
    // The canonical path has symbolic links resolved, so the comparison holds even when the test's
    // folder is reached through one.
    QCOMPARE(QString::fromUtf8(outcome.errors),
             u"brevikon: %1 Папка: %2\n"_s.arg(reason, QDir(here.path()).canonicalPath()));
}

void CommandLineTest::namesAFolderOfAnyName_data()
{
    QTest::addColumn<QString>("option");
    // The folders made inside the test's own, one in the other, by names relative to the one
    // above, as a shell's cd does.
    QTest::addColumn<QList<QByteArray>>("folders");
    // How the message shows them after the test's folder.
    QTest::addColumn<QString>("shown");

    const QList<QByteArray> notUtf8{"\xc7\xe0\xef\xe8\xf1\xe8"};  // "Записи" in Windows-1251
    const QList<QByteArray> deep = deeperThanAPath();
    // Both options read the history first, so both must give the same refusal for each folder
    // name.
    for (const QString &option : {u"--export-csv"_s, u"--summary"_s}) {
        QTest::addRow("%s, not UTF-8", qPrintable(option))
            << option << notUtf8
            << u"/\\xC7\\xE0\\xEF\\xE8\\xF1\\xE8 (в имени папки есть байты не в UTF-8, они показаны как \\xHH)"_s;
        // Only the stray byte is escaped, and the letters around it stay readable. F1 would open a
        // four-byte UTF-8 sequence, but the next byte is D0, the first of \"и\", which cannot
        // continue it.
        QTest::addRow("%s, UTF-8 around a byte that is not", qPrintable(option))
            << option << QList<QByteArray>{u"Запи"_s.toUtf8() + '\xf1' + u"и"_s.toUtf8()}
            << u"/Запи\\xF1и (в имени папки есть байты не в UTF-8, они показаны как \\xHH)"_s;
        QTest::addRow("%s, longer than a path", qPrintable(option)) << option << deep << shownAfter(deep);
    }
}

// The folder that a refusal names is the one the program was started in, whatever its name.
void CommandLineTest::namesAFolderOfAnyName()
{
    QFETCH(QString, option);
    QFETCH(QList<QByteArray>, folders);
    QFETCH(QString, shown);

    TestFolder here;
    // Has to live until the program has run, since the program starts in the innermost of these
    // folders. Declared after `here`, it is also destroyed before the folder that contains it.
    const NestedFolders nested(folders);
    const Outcome outcome = run({option});
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(QString::fromUtf8(outcome.errors), u"brevikon: Файл истории отсутствует. Папка: %1\n"_s.arg(
                                                    QDir(here.path()).canonicalPath() + shown));
}

void CommandLineTest::exportWritesTheHistoryAndChangesNoFile()
{
    TestFolder here;
    const QByteArray history = Fixtures::twoSnapshots();
    QVERIFY(TestFolder::write(u"History.ini"_s, history));
    const Outcome outcome = run({u"--export-csv"_s});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.errors, QByteArray());
    const QList<QByteArray> rows = outcome.out.split('\n');
    // Four pieces: the header, two snapshots, and the empty piece after the last newline. Rows end
    // in CR LF, so splitting at LF leaves a CR at the end of each row compared below.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(1), "2003-04-19T00:03:56,19.04.2003 0:03:56,73,261,9,0,654,8,0,984,*,65,403,9,21,523,8,0,1,*\r"_ba);
    QCOMPARE(rows.at(3), QByteArray());
    // Hidden entries are listed too, so a lock or temporary file left behind would fail the test.
    QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"History.ini"_s});
    QCOMPARE(TestFolder::read(u"History.ini"_s), history);
}

// A history whose figures go beyond 16 bits is as usable to the export as to the window.
void CommandLineTest::exportTakesWhatTheWindowAnalyses()
{
    TestFolder here;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::sixBiggestBooks()));
    const Outcome outcome = run({u"--export-csv"_s});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.errors, QByteArray());
    const QList<QByteArray> rows = outcome.out.split('\n');
    QCOMPARE(rows.size(), 4);
    // Each count fits in 16 bits, but the six together make 6 × 32767 = 196602, which does not.
    // The export writes the counts one by one and must not refuse the history for their sum.
    QCOMPARE(rows.at(2), "2024-01-02T00:00:00,02.01.2024 0:00:00,32767,32767,9,32767,32767,8,32767,32767,7,32767,"
                         "32767,*,32767,32767,10,32767,32767,0\r"_ba);
}

void CommandLineTest::exportNamesTheUsersBooks_data()
{
    QTest::addColumn<QByteArray>("booksIni");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("errors");

    // Only the third title changes, from the design's to Dune; the other five stay. The second
    // title contains a comma, so its field must be quoted or the columns after it would shift.
    QTest::newRow("Books.ini") << "3: Dune; 984\r\n"_ba
                               << "2003-04-19T00:03:56,19.04.2003 0:03:56,"_ba
                                      + u"JavaScript 1.5 - Учебный курс,73,261,9,\"Война и Мир, книга 2\",0,654,8,Dune,0,984,*,"
                                        u"Эффективная работа с PHP4,65,403,9,Социология,21,523,8,Мастер и Маргарита,0,1,*\r"_s
                                            .toUtf8()
                               << QString();
    QTest::newRow("a Books.ini that does not read: the design's titles")
        << "3: Dune\r\n"_ba
        << "2003-04-19T00:03:56,19.04.2003 0:03:56,"_ba
               + u"JavaScript 1.5 - Учебный курс,73,261,9,\"Война и Мир, книга 2\",0,654,8,Энциклопедия Linux,0,984,*,"
                 u"Эффективная работа с PHP4,65,403,9,Социология,21,523,8,Мастер и Маргарита,0,1,*\r"_s.toUtf8()
        << u"brevikon: список книжек Books.ini не прочитан: строка 1: нет точки с запятой перед числом страниц. "
           u"Названия — книжек программы.\n"_s;
}

void CommandLineTest::exportNamesTheUsersBooks()
{
    QFETCH(QByteArray, booksIni);
    QFETCH(QByteArray, row);
    QFETCH(QString, errors);

    TestFolder here;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    QVERIFY(TestFolder::write(u"Books.ini"_s, booksIni));
    const Outcome outcome = run({u"--export-csv"_s});
    // A list of books that does not read costs only its titles: the export still succeeds, with a
    // notice on the error output.
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(QString::fromUtf8(outcome.errors), errors);
    const QList<QByteArray> rows = outcome.out.split('\n');
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(0).contains(u"Книжка 3: название,Книжка 3: прочитано страниц"_s.toUtf8()));
    QCOMPARE(rows.at(1), row);
    // Holds for the unreadable list as well: the user's text is left for them to correct.
    QCOMPARE(TestFolder::read(u"Books.ini"_s), booksIni);
}

void CommandLineTest::exportSaysWhatStandsAtBooksIni()
{
    TestFolder here;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::twoSnapshots()));
    // A folder at History.ini ends the export with the code 1; at Books.ini it leads only to a
    // notice and the design's titles.
    QVERIFY(QDir().mkdir(u"Books.ini"_s));
    const Outcome outcome = run({u"--export-csv"_s});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(QString::fromUtf8(outcome.errors),
             u"brevikon: список книжек Books.ini не прочитан: на его месте не файл, а папка. "
             u"Названия — книжек программы.\n"_s);
    const QList<QByteArray> rows = outcome.out.split('\n');
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(1).contains(u",Энциклопедия Linux,0,984,*,"_s.toUtf8()));
}

// The C library's words for the error number `error` in the locale `locale`, as a program started
// in that locale gives them.
QString systemText(int error, const char *locale)
{
    // Copied into a string, because the text setlocale returns may be overwritten by the next
    // call. It is needed to put the locale back.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A locale that is not installed gives a null text, which the caller reports as such.
    if (!std::setlocale(LC_ALL, locale))
        return {};
    // Taken before the locale is put back, as strerror answers in the language in force at the
    // call.
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    std::setlocale(LC_ALL, previous.c_str());
    return text;
}

void CommandLineTest::aFailedOutputIsAFailure_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("what");  // how the message names the output
    // The shell's redirection of the program's standard output, "$@" being the program.
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("locale");

    // With exec the program takes the shell's place, so the exit code and the errors are its own.
    // Every write to /dev/full fails with ENOSPC; a closed output gives EBADF.
    const QString full = u"exec \"$@\" > /dev/full"_s;
    const QString closed = u"exec \"$@\" >&-"_s;
    // Input closed too, so that the first file the program opens would take the input's number.
    const QString closedWithInput = u"exec \"$@\" <&- >&-"_s;
    // A limit of one block, which the help and the export of thirty snapshots are longer than.
    const QString limited = u"ulimit -f 1 && exec \"$@\" > output"_s;
    // The last member says whether the output is longer than the one-block limit. The version and
    // the summary are not marked so, and get no row for it.
    const std::tuple<const char *, QString, QString, bool> outputs[] = {
        {"--version", u"--version"_s, u"версию"_s, false},
        {"--help", u"--help"_s, u"справку"_s, true},
        {"--export-csv", u"--export-csv"_s, u"CSV"_s, true},
        {"--summary", u"--summary"_s, u"сводку"_s, false},
    };
    for (const auto &[name, option, what, long_] : outputs) {
        QTest::addRow("%s to a full disk", name) << option << what << full << ENOSPC << "C.UTF-8"_ba;
        QTest::addRow("%s to a closed output", name) << option << what << closed << EBADF << "C.UTF-8"_ba;
        QTest::addRow("%s to a closed output, input closed", name)
            << option << what << closedWithInput << EBADF << "C.UTF-8"_ba;
        // Past the limit the system also sends SIGXFSZ, which by default kills the process. Run()
        // would then return the code -1, so this row also requires that the program outlive the
        // signal and report EFBIG.
        if (long_)
            QTest::addRow("%s past a file-size limit", name) << option << what << limited << EFBIG << "C.UTF-8"_ba;
    }
    // The reason is the C library's, in the session's language.
    QTest::newRow("--export-csv to a full disk, in Russian") << u"--export-csv"_s << u"CSV"_s << full << ENOSPC
                                                             << "ru_RU.UTF-8"_ba;
}

// --version, --help, --export-csv and --summary check every write and the close of their output:
// a failure says so on the error output, with the system's reason, and the exit code is 1.
void CommandLineTest::aFailedOutputIsAFailure()
{
    QFETCH(QString, option);
    QFETCH(QString, what);
    QFETCH(QString, redirection);
    QFETCH(int, error);
    QFETCH(QByteArray, locale);

    TestFolder here;
    // Thirty snapshots make the CSV long enough to pass the limit; two would not need to.
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(30)));
    const QString reason = systemText(error, locale.constData());
    QVERIFY2(!reason.isEmpty(), "the locale is not generated (scripts/test generates ru_RU.UTF-8)");
    // Guards the Russian row: if the C library had no translation, both texts would be equal and
    // the row would pass without showing that the language is followed.
    if (locale != "C.UTF-8")
        QVERIFY2(reason != systemText(error, "C.UTF-8"), "the C library has no texts of its own for the locale");
    // After -c and the script, sh takes the next argument as $0, hence the extra \"sh\". The
    // program and its option become $1 and $2, which \"$@\" passes on unsplit.
    const Outcome outcome = run({u"-c"_s, redirection, u"sh"_s, QStringLiteral(BREVIKON_PROGRAM), option},
                                sessionWithoutDisplay(QString::fromLatin1(locale)), u"/bin/sh"_s);
    QCOMPARE(QString::fromUtf8(outcome.errors),
             u"brevikon: %1 не удалось записать в стандартный вывод: %2\n"_s.arg(what, reason));
    QCOMPARE(outcome.exitCode, 1);
}

// Creates a QCoreApplication rather than a QApplication, so the tests themselves need no display
// either.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
