// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/books_page.h"

#include "history/codepage.h"
#include "test_folder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Checks the books page as built in memory by buildBooksPage and as put on disk by saveBooksPage.
// historyBytes turns an array of Book into a History.ini of two snapshots, loadStore reads it back
// into a store, and inputFor adds titles, shown ratings and a clock. pageLines then cuts the page
// into lines, which the tests find by fixed position: 13 lines of head, 11 for each book, 14 of
// totals and footer. A test needs a TestFolder alive before loadStore, because the files go to the
// current folder.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// One book of a two-snapshot history: start and end figures and ratings.
struct Book
{
    // r1 of t1 pages are read at the start of the period, r2 of t2 at the end: the page shows 190
    // and 416 as 190/416. The 16-bit type lets the tests reach the limits that the noPage cases
    // are about.
    qint16 r1 = 0;
    qint16 t1 = 0;
    qint16 r2 = 0;
    qint16 t2 = 0;
    // Ratings are texts, so that "*" and invalid ones such as "09" can go into the history as they
    // are.
    QString startRating;
    QString endRating;
};
using Books = std::array<Book, kBookCount>;

// 1000 of 3000 pages read at the end; book 0 is the worked example.
const Books kBase{{
    {120, 416, 190, 416, u"*"_s, u"8"_s},
    {100, 200, 110, 300, u"*"_s, u"9"_s},
    {100, 300, 100, 200, u"*"_s, u"*"_s},
    {0, 500, 173, 400, u"*"_s, u"10"_s},
    {50, 600, 50, 600, u"*"_s, u"0"_s},
    {400, 1084, 377, 1084, u"*"_s, u"5"_s},
}};

// Title i belongs to book i of kBase. The first one appears again in titleBytes, spelled out byte
// by byte.
const std::array<QString, kBookCount> kTitles{
    u"JavaScript 1.5 - Учебный курс"_s, u"Война и Мир, книга 2"_s, u"Энциклопедия Linux"_s,
    u"Эффективная работа с PHP4"_s,    u"Социология"_s,           u"Мастер и Маргарита"_s,
};

// The period line must show these texts unchanged, as the history has them.
const QString kStartDate = u"19.04.2003 0:03:56"_s;
const QString kEndDate = u"20.04.2003 21:15:02"_s;

QByteArray historyBytes(const Books &books)
{
    // A snapshot is six pages read, six totals, six ratings and a date, 19 lines, so the two make
    // 38. The order matters, since the lines carry no names.
    QByteArray bytes;
    // Each text must exist in Windows-1251. Titles and shown ratings that don't are given through
    // the page's input instead, never through the history.
    const auto line = [&bytes](const QString &text) { bytes += Codepage::encode(text).value() + "\r\n"; };
    for (const Book &book : books)
        line(QString::number(book.r1));
    for (const Book &book : books)
        line(QString::number(book.t1));
    for (const Book &book : books)
        line(book.startRating);
    line(kStartDate);
    for (const Book &book : books)
        line(QString::number(book.r2));
    for (const Book &book : books)
        line(QString::number(book.t2));
    for (const Book &book : books)
        line(book.endRating);
    line(kEndDate);
    return bytes;
}

// Every reading is `step` seconds after the one before.
Clock steppingClock(int step)
{
    // Copies of the clock share this one time through the pointer, so a reading through any copy
    // moves them all on. The first reading is 10:00:00, after both snapshots.
    auto next = std::make_shared<QDateTime>(QDate(2003, 4, 21), QTime(10, 0, 0));
    return [next, step] {
        // The reading is taken before the step, so with a step of 2 the readings are 10:00:00,
        // 10:00:02 and so on. With a step of 0 the clock stands still.
        const QDateTime now = *next;
        *next = now.addSecs(step);
        return now;
    };
}

// The store loaded from a History.ini of the two snapshots of `books`, in the current folder.
std::unique_ptr<HistoryStore> loadStore(const Books &books, const QLocale &locale = russian)
{
    TestFolder::write(HistoryStore::kFileName, historyBytes(books));
    auto store = std::make_unique<HistoryStore>(locale, steppingClock(0));
    // A helper can't end the test that calls it, so a failed load comes back as null and the
    // caller's QVERIFY reports it.
    if (store->ReadFromFile() != HistoryFile::LoadError::None)
        return nullptr;
    return store;
}

BooksPageInput inputFor(const HistoryStore &store, const Books &books, Clock clock = steppingClock(0))
{
    // By default the label shows the same rating as the end snapshot; a test that wants them to
    // differ changes shownRatings afterwards.
    std::array<QString, kBookCount> shown;
    for (int i = 0; i < kBookCount; ++i)
        shown[i] = books[i].endRating;
    // The two indexes count from different places: the start from the first snapshot, the end from
    // the second. So 0 and 0 mean the period from snapshot 0 to snapshot 1.
    return {.store = store, .per1_index = 0, .per2_index = 0, .titles = kTitles, .shownRatings = shown,
            .clock = std::move(clock)};
}

// The page's lines, each of which must end with CR LF.
QStringList pageLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", from);
        // A last line without its ending is kept but marked, so that comparing it with the
        // expected text fails and shows the cause.
        if (end < 0) {
            lines.append(u"(no CR LF) "_s + Codepage::decode(bytes.mid(from)));
            break;
        }
        lines.append(Codepage::decode(bytes.mid(from, end - from)));
        // Steps over both bytes of CR LF. After the last line this equals the size and the loop
        // ends, without an empty line added.
        from = end + 2;
    }
    return lines;
}

// Lines B4 to B7 of a block.
QString barLine(const QString &width)
{
    // The width is twice the percentage, rounded: 45.67 % gives 91. The ID ends in 1 whatever the
    // book, as bookLines expects it in the sixth block too.
    return u"<TR><TD BGCOLOR='#000000'><IMG ID='progressbar1' SRC='jscript/img/progressbar.jpg' WIDTH='"_s + width
           + u"' HEIGHT='10' BORDER='0' ALT='progressbar.jpg - 8475 Bytes'></TD></TR>"_s;
}

QString shareLine(const QString &percent)
{
    // The form without a gain, for a share that stayed the same or fell.
    return u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT ID='perc1' SIZE='2'>"_s + percent
           + u"%</FONT></CENTER></TD></TR>"_s;
}

QString shareLine(const QString &percent, const QString &gain)
{
    // The blank after 'GREEN' is part of the expected text; pagesLine has none there.
    return u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT ID='perc1' SIZE='2'>"_s + percent
           + u"% <FONT COLOR='GREEN' ><B>+"_s + gain + u"%</B></FONT></FONT></CENTER></TD></TR>"_s;
}

QString pagesLine(const QString &pages)
{
    // The row opened at the end of the line belongs to the expected text as well, in both forms.
    return u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>"_s + pages
           + u" pages </FONT></CENTER></TD></TR><TR>"_s;
}

QString pagesLine(const QString &pages, const QString &gain)
{
    return u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>"_s + pages
           + u" pages <FONT COLOR='GREEN'><B>+"_s + gain + u"</B></FONT></FONT></CENTER></TD></TR><TR>"_s;
}

QString ratingLine(const QString &colour, const QString &shown)
{
    // The colour is given without its number sign, and the shown text is apart from it, since the
    // two can come from different ratings.
    return u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>Rating:<FONT COLOR='#"_s + colour
           + u"' ><B>"_s + shown + u"</B></FONT>/10</FONT></CENTER></TD></TR>"_s;
}

// The first line of book `i`'s block (0-based line index in the page).
int blockStart(int i)
{
    return 13 + 11 * i;
}

// The name saveBooksPage uses when it's given no path.
const QString kPageName = u"books.html"_s;
const QByteArray kEarlierPage = "<HTML>earlier page</HTML>\r\n";

// A page that cannot be made leaves a missing file missing and an earlier one whole.
void checkFileUntouched(const BooksPageInput &input, BooksPageStatus status, const QString &message)
{
    // The file must be missing beforehand, or the check after the call would prove nothing. A
    // failed check leaves only this helper, not the test, so the tests call it as their last step.
    QVERIFY(!QFile::exists(kPageName));
    BooksPageResult result = saveBooksPage(input);
    QCOMPARE(result.status, status);
    QCOMPARE(result.message, message);
    QVERIFY(!QFile::exists(kPageName));

    // Second round with a page already there: a file emptied or opened for writing before the
    // input is checked would lose these bytes.
    TestFolder::write(kPageName, kEarlierPage);
    result = saveBooksPage(input);
    QCOMPARE(result.status, status);
    QCOMPARE(TestFolder::read(kPageName), kEarlierPage);
}

} // namespace

// Lets a column of test data hold a whole set of books, as invalidRating and noPage need. It has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Books)

class BooksPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholePage();
    void titleBytes();
    // Qt Test pairs the slots by name: bookLines_data adds the rows and bookLines then runs once
    // for each. The other _data slots work the same way.
    void bookLines_data();
    void bookLines();
    void ratingColours_data();
    void ratingColours();
    void period_data();
    void period();
    void processingTime_data();
    void processingTime();
    void invalidRating_data();
    void invalidRating();
    void noPage_data();
    void noPage();
    void unencodableText_data();
    void unencodableText();
    void replacesFile_data();
    void replacesFile();
    void writeFailure();
    void decimalSeparatorUnderEveryLocale_data();
    void decimalSeparatorUnderEveryLocale();
};

void BooksPageTest::wholePage()
{
    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    const BooksPageResult result = buildBooksPage(inputFor(*store, kBase));
    QCOMPARE(result.status, BooksPageStatus::Ready);
    QVERIFY(result.bytes.endsWith("</HTML>\r\n"));
    const QStringList lines = pageLines(result.bytes);
    // 13 lines of head, 66 of blocks and 14 of totals and footer. Other tests rely on these
    // positions, so a line added to the page moves their indexes too.
    QCOMPARE(lines.size(), 93);

    const QStringList head{
        u"<HTML>"_s,
        u"<HEAD>"_s,
        u"<TITLE> Quenlor Lumenhall - Books </TITLE>"_s,
        u"<SCRIPT SRC='quenlor.js' LANGUAGE='JavaScript'></SCRIPT>"_s,
        u"<meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>"_s,
        u"</HEAD>"_s,
        u"<BODY ONLOAD=books_load()>"_s,
        u"<CENTER><FONT SIZE='+4' FACE='MS SANS SERIF'>Quenlor</FONT></CENTER>"_s,
        u"<FONT SIZE='+1'><CENTER><SPAN STYLE='letter-spacing : 20pt;'>Lumenhall</SPAN></CENTER></FONT><p>"_s,
        u"<CENTER>Books reading status</CENTER>"_s,
        u"<CENTER><IMG SRC='img/bases.gif' WIDTH='32' HEIGHT='32' BORDER='0' ALT='bases.gif - 243 Bytes'></CENTER>"_s,
        QString(),
        QString(),
    };
    QCOMPARE(lines.mid(0, 13), head);

    // 190 of 416 pages is 45.67 % and 120 of 416 is 28.85 %, hence 45,7 and a gain of 16,8. The
    // bar is 91 wide and the pages grew by 70.
    const QStringList firstBlock{
        u"<!-------------TABLE BLOCK 1 START----------------->"_s,
        u"<TABLE WIDTH='210' HEIGHT='10' BORDER='1' ALIGN='CENTER'>"_s,
        u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>JavaScript 1.5 - Учебный курс</FONT></CENTER></TD></TR>"_s,
        u"<TR><TD BGCOLOR='#000000'><IMG ID='progressbar1' SRC='jscript/img/progressbar.jpg' WIDTH='91' HEIGHT='10' BORDER='0' ALT='progressbar.jpg - 8475 Bytes'></TD></TR>"_s,
        u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT ID='perc1' SIZE='2'>45,7% <FONT COLOR='GREEN' ><B>+16,8%</B></FONT></FONT></CENTER></TD></TR>"_s,
        u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>190/416 pages <FONT COLOR='GREEN'><B>+70</B></FONT></FONT></CENTER></TD></TR><TR>"_s,
        u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>Rating:<FONT COLOR='#FFEA10' ><B>8</B></FONT>/10</FONT></CENTER></TD></TR>"_s,
        u"</TABLE>"_s,
        u"<!-------------TABLE BLOCK 1 END----------------->"_s,
        QString(),
        QString(),
    };
    QCOMPARE(lines.mid(13, 11), firstBlock);

    // For the other five books only the frame and the title are checked here. The four lines
    // between them, b + 3 to b + 6, are left to bookLines.
    for (int i = 1; i < kBookCount; ++i) {
        const int b = blockStart(i);
        const QString n = QString::number(i + 1);
        QCOMPARE(lines[b], u"<!-------------TABLE BLOCK "_s + n + u" START----------------->"_s);
        QCOMPARE(lines[b + 1], u"<TABLE WIDTH='210' HEIGHT='10' BORDER='1' ALIGN='CENTER'>"_s);
        QCOMPARE(lines[b + 2], u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>"_s + kTitles[i]
                                   + u"</FONT></CENTER></TD></TR>"_s);
        QCOMPARE(lines[b + 7], u"</TABLE>"_s);
        QCOMPARE(lines[b + 8], u"<!-------------TABLE BLOCK "_s + n + u" END----------------->"_s);
        QCOMPARE(lines[b + 9], QString());
        QCOMPARE(lines[b + 10], QString());
    }

    // The pages read at the end add up to 1000 and the totals to 3000. This bar is five times the
    // percentage, 166.67 rounded to 167, in a table 500 wide.
    const QStringList totalsAndFooter{
        u"<!----------------TOTAL STATS----------------->"_s,
        u"<p><CENTER>TOTAL:</CENTER>"_s,
        u"<TABLE WIDTH='500' HEIGHT='10' BORDER='1' ALIGN='CENTER'>"_s,
        u"<TR><TD BGCOLOR='#000000'><IMG SRC='jscript/img/progressbar.jpg' WIDTH='167' HEIGHT='10' BORDER='0' ALT='progressbar.jpg - 8475 Bytes'></TD></TR>"_s,
        u"<TR><TD ALIGN='CENTER'><FONT SIZE='2'>33,3%</FONT></TD></TR>"_s,
        u"<TR><TD ALIGN='CENTER'><FONT SIZE='2'>1000/3000 pages</FONT></TD></TR>"_s,
        u"</TABLE>"_s,
        u"<!----------------HTML FILE END----------------->"_s,
        u"<p><CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>Stats generated by Brevikon v.2.0 build 131</FONT></CENTER>"_s,
        u"<CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>HTML Processing time:0 seconds</FONT></CENTER>"_s,
        u"<p><CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>Stats period:<B>19.04.2003 0:03:56</B> to <B>20.04.2003 21:15:02</B></FONT></CENTER>"_s,
        u"<CENTER>[<A HREF='Index.html'>back</A>]</CENTER>"_s,
        u"</BODY>"_s,
        u"</HTML>"_s,
    };
    QCOMPARE(lines.mid(79), totalsAndFooter);
}

void BooksPageTest::titleBytes()
{
    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    const QByteArray bytes = buildBooksPage(inputFor(*store, kBase)).bytes;
    // The bytes are written out because the other tests decode the page with Codepage, where an
    // error made alike in both directions would not show.
    const QByteArray line = "<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>JavaScript 1.5 - "
                            "\xD3\xF7\xE5\xE1\xED\xFB\xE9 \xEA\xF3\xF0\xF1</FONT></CENTER></TD></TR>\r\n";
    QVERIFY2(bytes.contains(line), bytes.constData());
}

void BooksPageTest::bookLines_data()
{
    // r1 to t2 replace one book's figures. "rating" goes into the history and "shown" into the
    // label, which differ only in the last row.
    QTest::addColumn<int>("r1");
    QTest::addColumn<int>("t1");
    QTest::addColumn<int>("r2");
    QTest::addColumn<int>("t2");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("expected"); // B4 to B7

    QTest::newRow("worked example") << 120 << 416 << 190 << 416 << u"8"_s << u"8"_s
        << QStringList{barLine(u"91"_s), shareLine(u"45,7"_s, u"16,8"_s), pagesLine(u"190/416"_s, u"70"_s),
                       ratingLine(u"FFEA10"_s, u"8"_s)};
    // Without growth neither line has a green part, not even a +0.
    QTest::newRow("no change") << 120 << 416 << 120 << 416 << u"8"_s << u"8"_s
        << QStringList{barLine(u"58"_s), shareLine(u"28,8"_s), pagesLine(u"120/416"_s), ratingLine(u"FFEA10"_s, u"8"_s)};
    // The two gains are decided apart: 10 more pages were read, but the share fell from 50 % to
    // 36.7 %, so only the pages line has one.
    QTest::newRow("more pages, smaller share") << 100 << 200 << 110 << 300 << u"8"_s << u"8"_s
        << QStringList{barLine(u"73"_s), shareLine(u"36,7"_s), pagesLine(u"110/300"_s, u"10"_s),
                       ratingLine(u"FFEA10"_s, u"8"_s)};
    // The reverse: a smaller total lifts the share from 33.3 % to 50 % with no page read. A whole
    // percentage is written without a decimal, 50 and not 50,0.
    QTest::newRow("same pages, larger share") << 100 << 300 << 100 << 200 << u"8"_s << u"8"_s
        << QStringList{barLine(u"100"_s), shareLine(u"50"_s, u"16,7"_s), pagesLine(u"100/200"_s),
                       ratingLine(u"FFEA10"_s, u"8"_s)};
    // The share grows from 33.333 % to 33.367 %. The gain is there before rounding, so it is
    // shown, though it rounds to +0.
    QTest::newRow("share gain below 0.05 points") << 1000 << 3000 << 1001 << 3000 << u"8"_s << u"8"_s
        << QStringList{barLine(u"67"_s), shareLine(u"33,4"_s, u"0"_s), pagesLine(u"1001/3000"_s, u"1"_s),
                       ratingLine(u"FFEA10"_s, u"8"_s)};
    QTest::newRow("both fell") << 190 << 416 << 120 << 416 << u"8"_s << u"8"_s
        << QStringList{barLine(u"58"_s), shareLine(u"28,8"_s), pagesLine(u"120/416"_s), ratingLine(u"FFEA10"_s, u"8"_s)};
    // Nothing is capped at the total: 420 of 400 pages is 105 %, and the bar becomes 210 wide.
    QTest::newRow("more read than the total") << 400 << 400 << 420 << 400 << u"*"_s << u"*"_s
        << QStringList{barLine(u"210"_s), shareLine(u"105"_s, u"5"_s), pagesLine(u"420/400"_s, u"20"_s),
                       ratingLine(u"000000"_s, u"*"_s)};
    // 173 of 400 pages is 43.25 %, shown as 43,2. The gain of 18.25 becomes 18,2 and the width of
    // 86.5 becomes 86; rounding halves up would give 43,3, 18,3 and 87.
    QTest::newRow("halves to even") << 100 << 400 << 173 << 400 << u"10"_s << u"10"_s
        << QStringList{barLine(u"86"_s), shareLine(u"43,2"_s, u"18,2"_s), pagesLine(u"173/400"_s, u"73"_s),
                       ratingLine(u"FF0000"_s, u"10"_s)};
    // The sign is carried through: -12 of 416 pages is -2.88 %, which gives a width of -6, and the
    // rise from -30 pages still counts as a gain of 18.
    QTest::newRow("negative pages") << -30 << 416 << -12 << 416 << u"8"_s << u"8"_s
        << QStringList{barLine(u"-6"_s), shareLine(u"-2,9"_s, u"4,3"_s), pagesLine(u"-12/416"_s, u"18"_s),
                       ratingLine(u"FFEA10"_s, u"8"_s)};
    // The colour follows the rating in the history, 10, while the digit is the one in the label,
    // 9.
    QTest::newRow("label shows another rating") << 120 << 416 << 190 << 416 << u"10"_s << u"9"_s
        << QStringList{barLine(u"91"_s), shareLine(u"45,7"_s, u"16,8"_s), pagesLine(u"190/416"_s, u"70"_s),
                       ratingLine(u"FF0000"_s, u"9"_s)};
}

void BooksPageTest::bookLines()
{
    QFETCH(int, r1);
    QFETCH(int, t1);
    QFETCH(int, r2);
    QFETCH(int, t2);
    QFETCH(QString, rating);
    QFETCH(QString, shown);
    QFETCH(QStringList, expected);

    // The last block is used, so a wrong number of lines in any block before it would show as
    // well.
    const int book = 5;
    Books books = kBase;
    books[book] = {qint16(r1), qint16(t1), qint16(r2), qint16(t2), u"*"_s, rating};
    TestFolder folder;
    const auto store = loadStore(books);
    QVERIFY(store);
    BooksPageInput input = inputFor(*store, books);
    input.shownRatings[book] = shown;
    const BooksPageResult result = buildBooksPage(input);
    QCOMPARE(result.status, BooksPageStatus::Ready);
    // Skips the block's comment, table tag and title, then takes the bar, share, pages and rating
    // lines.
    QCOMPARE(pageLines(result.bytes).mid(blockStart(book) + 3, 4), expected);
}

void BooksPageTest::ratingColours_data()
{
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("colour");
    // The position in the list is the rating, so the eleven colours must stay in order from 0 to
    // 10.
    const QStringList colours{u"7F006F"_s, u"6F00C0"_s, u"0000FF"_s, u"0073D0"_s, u"00D4E0"_s, u"00DF71"_s,
                              u"00D800"_s, u"7FFF0F"_s, u"FFEA10"_s, u"FF9F10"_s, u"FF0000"_s};
    for (int rating = 0; rating <= 10; ++rating) {
        const QString text = QString::number(rating);
        QTest::addRow("%d", rating) << text << colours[rating];
    }
    QTest::newRow("no rating yet") << u"*"_s << u"000000"_s;
}

void BooksPageTest::ratingColours()
{
    QFETCH(QString, rating);
    QFETCH(QString, colour);

    // The start snapshot's rating, invalid here, plays no part.
    const int book = 2;
    Books books = kBase;
    books[book].startRating = u"09"_s;
    books[book].endRating = rating;
    TestFolder folder;
    const auto store = loadStore(books);
    QVERIFY(store);
    const BooksPageResult result = buildBooksPage(inputFor(*store, books));
    QCOMPARE(result.status, BooksPageStatus::Ready);
    // value() gives an empty string when the page is too short, so the comparison fails instead of
    // the program stopping.
    QCOMPARE(pageLines(result.bytes).value(blockStart(book) + 6), ratingLine(colour, rating));
}

void BooksPageTest::period_data()
{
    QTest::addColumn<int>("per1");
    QTest::addColumn<int>("per2");
    QTest::addColumn<QString>("pages");  // B6 of book 0
    QTest::addColumn<QString>("dates");  // F4

    // Takes the dates in the order of the period as chosen, not in the order of time.
    const auto dates = [](const QString &start, const QString &end) {
        return u"<p><CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>Stats period:<B>"_s + start + u"</B> to <B>"_s + end
               + u"</B></FONT></CENTER>"_s;
    };
    QTest::newRow("first to second") << 0 << 0 << pagesLine(u"190/416"_s, u"70"_s) << dates(kStartDate, kEndDate);
    // Start index 1 and end index 0 both mean the second snapshot, so there is no gain and its
    // date stands twice.
    QTest::newRow("same snapshot") << 1 << 0 << pagesLine(u"190/416"_s) << dates(kEndDate, kEndDate);
    // End index -1 means the first snapshot. A period that runs backwards still gives a page, with
    // the first snapshot's figures and no gain.
    QTest::newRow("start after end") << 1 << -1 << pagesLine(u"120/416"_s) << dates(kEndDate, kStartDate);
}

void BooksPageTest::period()
{
    QFETCH(int, per1);
    QFETCH(int, per2);
    QFETCH(QString, pages);
    QFETCH(QString, dates);

    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    BooksPageInput input = inputFor(*store, kBase);
    input.per1_index = qint16(per1);
    input.per2_index = qint16(per2);
    const BooksPageResult result = buildBooksPage(input);
    QCOMPARE(result.status, BooksPageStatus::Ready);
    const QStringList lines = pageLines(result.bytes);
    QCOMPARE(lines.value(blockStart(0) + 5), pages);
    // The period line is the eleventh of the 14 lines that start at 79.
    QCOMPARE(lines.value(89), dates);
}

void BooksPageTest::processingTime_data()
{
    // The clock's step is the time the page reports, because the two readings lie one step apart.
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("line");
    const auto line = [](const QString &seconds) {
        return u"<CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>HTML Processing time:"_s + seconds
               + u" seconds</FONT></CENTER>"_s;
    };
    QTest::newRow("same second") << 0 << line(u"0"_s);
    QTest::newRow("two seconds") << 2 << line(u"2"_s);
    // Seconds aren't split into minutes: 61 is shown, not 1.
    QTest::newRow("over a minute") << 61 << line(u"61"_s);
}

void BooksPageTest::processingTime()
{
    QFETCH(int, step);
    QFETCH(QString, line);

    // The clock is read twice: at the start and once the version line stands.
    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    const BooksPageResult result = buildBooksPage(inputFor(*store, kBase, steppingClock(step)));
    QCOMPARE(result.status, BooksPageStatus::Ready);
    QCOMPARE(pageLines(result.bytes).value(88), line);
}

void BooksPageTest::invalidRating_data()
{
    QTest::addColumn<Books>("books");
    QTest::addColumn<int>("book");

    // A valid rating is "*" or a plain number from 0 to 10. A blank in front, a leading zero, an
    // empty text and 11 all fall outside.
    for (const QString &rating : {u" 9"_s, u"09"_s, QString(), u"11"_s}) {
        Books books = kBase;
        books[3].endRating = rating;
        QTest::addRow("\"%s\" in book 4", qPrintable(rating)) << books << 3;
    }
    // With two invalid ratings the first one is reported, as index 1; the row's name counts books
    // from 1.
    Books two = kBase;
    two[1].endRating = u"05"_s;
    two[4].endRating = u"x"_s;
    QTest::newRow("books 2 and 5") << two << 1;

    // Book 0 has a total of 0 and book 5 an invalid rating. The rating must be reported, so the
    // ratings of all books are checked before any total.
    Books withZeroTotal = kBase;
    withZeroTotal[5].endRating = u"-1"_s;
    withZeroTotal[0].t2 = 0;
    QTest::newRow("before a zero total") << withZeroTotal << 5;
}

void BooksPageTest::invalidRating()
{
    QFETCH(Books, books);
    QFETCH(int, book);

    TestFolder folder;
    const auto store = loadStore(books);
    QVERIFY(store);
    const BooksPageInput input = inputFor(*store, books);
    const BooksPageResult result = buildBooksPage(input);
    QCOMPARE(result.status, BooksPageStatus::InvalidRating);
    QCOMPARE(result.invalidBook, book);
    // A refused page hands over no bytes, not even the part before the invalid book.
    QVERIFY(result.bytes.isEmpty());
    checkFileUntouched(input, BooksPageStatus::InvalidRating, u"Неправильное значение рейтинга"_s);
}

void BooksPageTest::noPage_data()
{
    QTest::addColumn<Books>("books");
    QTest::addColumn<int>("per1");
    QTest::addColumn<int>("per2");
    QTest::addColumn<QString>("message");

    const QString lead = u"Страницу нельзя составить: "_s;
    const QString gone = lead + u"выбранного периода больше нет в истории. Выберите период заново."_s;
    // The history has snapshots 0 and 1, so a start of 2 lies just past the end.
    QTest::newRow("start past the last snapshot") << kBase << 2 << 0 << gone;
    QTest::newRow("start before the first") << kBase << -1 << 0 << gone;
    // The end index counts from the second snapshot, so 1 would be a third one, which doesn't
    // exist.
    QTest::newRow("end past the last snapshot") << kBase << 0 << 1 << gone;
    // The end snapshot is this index plus 1, or 32768, which a 16-bit number can't hold. It must
    // be refused like any other snapshot past the end.
    QTest::newRow("end index beyond 16 bits") << kBase << 0 << 32767 << gone;

    // Each case starts again from kBase, so only the one changed figure can be the reason for the
    // refusal.
    Books books = kBase;
    books[3].t1 = 0;
    QTest::newRow("no total at the start") << books << 0 << 0
                                           << lead + u"у книжки 4 в начале периода всего 0 страниц."_s;
    books = kBase;
    books[4].t2 = 0;
    QTest::newRow("no total at the end") << books << 0 << 0 << lead + u"у книжки 5 в конце периода всего 0 страниц."_s;
    books = kBase;
    // 110 pages at the end less -32768 at the start is 32878, just above the limit, though both
    // figures fit on their own.
    books[1].r1 = -32768;
    QTest::newRow("gain beyond 16 bits")
        << books << 0 << 0
        << lead + u"число страниц, прочитанных в книжке 2 за период, выходит за пределы от -32768 до 32767."_s;
    books = kBase;
    // The other five books have 623 pages read, so the sum is 33323.
    books[5].r2 = 32700;
    QTest::newRow("pages read beyond 16 bits")
        << books << 0 << 0
        << lead + u"сумма прочитанных страниц всех книжек выходит за пределы от -32768 до 32767."_s;
    books = kBase;
    // The other totals add up to 1916, so the sum is 33916.
    books[5].t2 = 32000;
    QTest::newRow("total beyond 16 bits")
        << books << 0 << 0 << lead + u"сумма страниц всех книжек выходит за пределы от -32768 до 32767."_s;
    books = kBase;
    // Cancels the 1916 of the other books. No single total is 0, so only a check of the sum can
    // catch this one.
    books[5].t2 = -1916;
    QTest::newRow("total of all books 0") << books << 0 << 0 << lead + u"сумма страниц всех книжек равна 0."_s;
}

void BooksPageTest::noPage()
{
    QFETCH(Books, books);
    QFETCH(int, per1);
    QFETCH(int, per2);
    QFETCH(QString, message);

    TestFolder folder;
    const auto store = loadStore(books);
    QVERIFY(store);
    BooksPageInput input = inputFor(*store, books);
    input.per1_index = qint16(per1);
    input.per2_index = qint16(per2);
    checkFileUntouched(input, BooksPageStatus::NoPage, message);
}

void BooksPageTest::unencodableText_data()
{
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");

    const QString tail = u" есть знаки, которых нет в кодировке Windows-1251."_s;
    // The message counts books from 1, so index 2 is book 3. The shown rating is the book's own,
    // which leaves the title as the only cause.
    QTest::newRow("title") << 2 << u"Книга 书"_s << u"*"_s
                           << u"Страницу нельзя составить: в названии книжки 3"_s + tail;
    // Here the title is the book's own and only the label's text can't be encoded.
    QTest::newRow("shown rating") << 4 << kTitles[4] << u"★"_s
                                  << u"Страницу нельзя составить: в рейтинге книжки 5"_s + tail;
}

void BooksPageTest::unencodableText()
{
    QFETCH(int, book);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(QString, message);

    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    BooksPageInput input = inputFor(*store, kBase);
    // Both texts go in through the input, while the history keeps its own valid ratings and loads
    // as usual.
    input.titles[book] = title;
    input.shownRatings[book] = shown;
    checkFileUntouched(input, BooksPageStatus::NoPage, message);
}

void BooksPageTest::replacesFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("earlier");
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("shorter") << true << kEarlierPage;
    // Longer than the new page, so that any rest of the old file left behind its end would show in
    // the comparison.
    QTest::newRow("longer") << true << QByteArray(40000, 'x');
}

void BooksPageTest::replacesFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, earlier);

    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    if (exists)
        TestFolder::write(kPageName, earlier);
    const BooksPageResult saved = saveBooksPage(inputFor(*store, kBase));
    QCOMPARE(saved.status, BooksPageStatus::Ready);
    QVERIFY(saved.message.isEmpty());

    const QByteArray page = TestFolder::read(kPageName);
    QVERIFY(page.startsWith("<HTML>\r\n"));
    // The two pages can be equal because the clock stands still in both inputs and each reports 0
    // seconds.
    QCOMPARE(page, buildBooksPage(inputFor(*store, kBase)).bytes);
    // The listing takes in hidden files, so a temporary file left behind by the save would appear.
    // Sorting by name puts capitals first, hence History.ini before books.html.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({u"History.ini"_s, kPageName}));
}

void BooksPageTest::writeFailure()
{
    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    // The folder in the path doesn't exist, so the file can't be created, while the page itself
    // can be built.
    const QString path = u"no-such-folder/books.html"_s;
    const BooksPageResult result = saveBooksPage(inputFor(*store, kBase), path);
    QCOMPARE(result.status, BooksPageStatus::WriteFailed);
    const QString lead = u"Не удалось записать "_s + path + u": "_s;
    // The reason after the colon depends on the system, so the test asks only that there is one.
    QVERIFY2(result.message.startsWith(lead) && result.message.size() > lead.size(), qPrintable(result.message));
    QVERIFY(!QFile::exists(path));
}

void BooksPageTest::decimalSeparatorUnderEveryLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("gain");
    QTest::addColumn<QString>("total");
    // Windows-1251 has no Arabic decimal separator U+066B: the page takes ".".
    QTest::newRow("Egyptian Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << u"45.7"_s << u"16.8"_s << u"33.3"_s;
    // The digits have to be 0 to 9 as well, though Persian has its own, which Windows-1251 lacks.
    QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran) << u"45.7"_s << u"16.8"_s << u"33.3"_s;
    QTest::newRow("Hindi") << QLocale(QLocale::Hindi, QLocale::India) << u"45.7"_s << u"16.8"_s << u"33.3"_s;
    QTest::newRow("Russian") << russian << u"45,7"_s << u"16,8"_s << u"33,3"_s;
    QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << u"45.7"_s << u"16.8"_s
                                << u"33.3"_s;
}

void BooksPageTest::decimalSeparatorUnderEveryLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, share);
    QFETCH(QString, gain);
    QFETCH(QString, total);
    TestFolder folder;
    // The input names no locale, so the store is what carries it to the page.
    const auto store = loadStore(kBase, locale);
    QVERIFY(store);
    QCOMPARE(saveBooksPage(inputFor(*store, kBase)).status, BooksPageStatus::Ready);
    // Reads the saved file rather than the built bytes, so the separator is checked as it stands
    // on disk.
    const QStringList lines = pageLines(TestFolder::read(kBooksPageFileName));
    QCOMPARE(lines.value(blockStart(0) + 4), shareLine(share, gain));
    // Looked for anywhere in the page. The first %1 takes the total and the percent sign after it
    // stays as text.
    QVERIFY(lines.contains(u"<TR><TD ALIGN='CENTER'><FONT SIZE='2'>%1%</FONT></TD></TR>"_s.arg(total)));
}

QTEST_GUILESS_MAIN(BooksPageTest)
#include "tst_books_page.moc"
