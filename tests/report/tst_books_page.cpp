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

// Builds the report page from small two-snapshot histories and compares it with expected files,
// single lines or error messages. A table of books goes through historyBytes() and loadStore()
// into a History.ini and comes back as a store; inputFor() adds titles, shown ratings and a clock,
// and buildBooksPage() or saveBooksPage() makes the page. A test creates its TestFolder before it
// calls loadStore(), as the history and the page are written to the current folder. The default
// clock stands still, so two builds of the same input can be compared byte for byte.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// One book of a two-snapshot history: start and end figures and ratings.
struct Book
{
    // The figures are 16 bits wide, so a single value cannot leave that range; the tests of larger
    // numbers reach them through sums and differences.
    qint16 r1 = 0;
    qint16 t1 = 0;
    qint16 r2 = 0;
    qint16 t2 = 0;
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

const std::array<QString, kBookCount> kTitles{
    u"JavaScript 1.5 - Учебный курс"_s, u"Война и Мир, книга 2"_s, u"Энциклопедия Linux"_s,
    u"Эффективная работа с PHP4"_s,    u"Социология"_s,           u"Мастер и Маргарита"_s,
};

const QString kStartDate = u"19.04.2003 0:03:56"_s;
const QString kEndDate = u"20.04.2003 21:15:02"_s;

// Writes each snapshot as 19 lines: six pages read, six totals, six ratings and the date. The
// groups run across all the books, not book by book, and the order has to be the one
// ReadFromFile() expects.
QByteArray historyBytes(const Books &books)
{
    QByteArray bytes;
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
    // The time is held through a shared pointer, so copies of the clock go on from one another
    // instead of each starting again at 10:00:00. With a step of 61 the readings are 10:00:00,
    // 10:01:01 and so on; a step of 0 repeats the first.
    auto next = std::make_shared<QDateTime>(QDate(2003, 4, 21), QTime(10, 0, 0));
    return [next, step] {
        const QDateTime now = *next;
        *next = now.addSecs(step);
        return now;
    };
}

// The store loaded from a History.ini of the two snapshots of `books`, in the current folder.
std::unique_ptr<HistoryStore> loadStore(const Books &books, const QLocale &locale = russian)
{
    // Returns null when the file cannot be written or read, so the caller has to check the pointer
    // before using the store.
    auto store = std::make_unique<HistoryStore>(locale, steppingClock(0));
    if (!TestFolder::write(kHistoryFileName, historyBytes(books))
        || !store->ReadFromFile())
        return nullptr;
    return store;
}

// The default period runs from the first snapshot to the second, and the ratings shown are the
// stored end ratings. A test changes single fields afterwards to make its case.
BooksPageInput inputFor(const HistoryStore &store, const Books &books, Clock clock = steppingClock(0))
{
    std::array<QString, kBookCount> shown;
    for (int i = 0; i < kBookCount; ++i)
        shown[i] = books[i].endRating;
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
        if (end < 0) {
            // A tail without a line end is kept but marked, so it cannot pass for a proper line:
            // "a", CR LF, "b" gives "a" and "(no CR LF) b". A page that ends in CR LF gets no
            // empty last entry.
            lines.append(u"(no CR LF) "_s + Codepage::decode(bytes.mid(from)));
            break;
        }
        lines.append(Codepage::decode(bytes.mid(from, end - from)));
        from = end + 2;
    }
    return lines;
}

// The expected page of that name in tests/data, byte for byte as the writer must make it.
QByteArray expectedPage(const QString &name)
{
    const QString path = QFINDTESTDATA(u"data/"_s + name);
    QFile file(path);
    // A missing file and an unreadable one both give an empty array, which the caller has to treat
    // as a failure.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The books of the two pages that show every case of a book's block. A book's start rating
// plays no part in the page, so every one is invalid here.
Books withStartRatingsInvalid(Books books)
{
    // "09" is a rating the page refuses as an end rating, as invalidRating() shows. A page that
    // checked the start ratings as well could therefore not be built from these tables.
    for (Book &book : books)
        book.startRating = u"09"_s;
    return books;
}

// The third book goes from 100 of 200 to 110 of 300 pages, so its share falls from 50 % to 36.7 %
// although pages were added. The fourth rises from 33.3 % to 50 % with no page read, as its total
// shrank. The fifth gains 1 / 3000 = 0.03 points, which is 0.0 at one decimal.
const Books kCases1 = withStartRatingsInvalid({{
    {120, 416, 190, 416, {}, u"0"_s},     // the worked example: share and pages grew
    {120, 416, 120, 416, {}, u"1"_s},     // no change
    {100, 200, 110, 300, {}, u"2"_s},     // more pages, a smaller share
    {100, 300, 100, 200, {}, u"3"_s},     // the same pages, a larger share
    {1000, 3000, 1001, 3000, {}, u"4"_s}, // a share gain below 0.05 points
    {190, 416, 120, 416, {}, u"5"_s},     // both fell
}});

// The first book stands at 420 / 400 = 105 %. The second goes from 25 % to 43.25 %, a gain of
// 18.25 points; both are exact halves at one decimal and become 43.2 and 18.2.
const Books kCases2 = withStartRatingsInvalid({{
    {400, 400, 420, 400, {}, u"*"_s},   // more read than the total
    {100, 400, 173, 400, {}, u"10"_s},  // halves rounded to even
    {-30, 416, -12, 416, {}, u"6"_s},   // negative pages
    {120, 416, 190, 416, {}, u"9"_s},   // the label shows "7": the stored rating gives the colour
    {50, 600, 50, 600, {}, u"7"_s},     // the colours of 7 and 8
    {400, 1084, 377, 1084, {}, u"8"_s},
}});

// Shares that fall below nothing at the period's end, beside others, all of a positive total.
const Books kNegativeShares = withStartRatingsInvalid({{
    {0, 416, -416, 416, {}, u"1"_s},    // -100 %
    {10, 200, -1, 200, {}, u"2"_s},     // -0.5 %, a bar of -1 when rounded
    {-5, 1000, -2, 1000, {}, u"3"_s},   // -0.2 %, a bar of 0 when rounded
    {100, 400, 200, 400, {}, u"4"_s},   // a positive share
    {-100, 400, 50, 400, {}, u"5"_s},   // from a negative share to a positive one
    {0, 600, 600, 600, {}, u"6"_s},     // the whole book
}});

const QString kPageName = u"books.html"_s;
const QByteArray kEarlierPage = "<HTML>earlier page</HTML>\r\n";

// A page that cannot be made leaves a missing file missing and an earlier one whole.
void checkFileUntouched(const BooksPageInput &input, const QString &message)
{
    // The folder has to be free of a page at the start, so this helper needs a fresh TestFolder. A
    // failed check returns from the helper only, not from the test, which is why callers have it
    // as their last step.
    QVERIFY(!QFile::exists(kPageName));
    const Result<QStringList> first = saveBooksPage(input);
    QVERIFY(!first);
    QCOMPARE(first.text(), message);
    QVERIFY(!QFile::exists(kPageName));

    // The second round has an earlier page in place: the failure must be found before that file is
    // opened for writing or replaced.
    QVERIFY(TestFolder::write(kPageName, kEarlierPage));
    const Result<QStringList> again = saveBooksPage(input);
    QVERIFY(!again);
    QCOMPARE(TestFolder::read(kPageName), kEarlierPage);
}

} // namespace

// Lets a Books value be a column of a test table. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Books)

class BooksPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholePage_data();
    void wholePage();
    void titleBytes();
    void escapesTitles_data();
    void escapesTitles();
    void invalidRating_data();
    void invalidRating();
    void noPage_data();
    void noPage();
    void figuresInFull_data();
    void figuresInFull();
    void unencodableText_data();
    void unencodableText();
    void replacesFile_data();
    void replacesFile();
    void writeFailure();
    void decimalSeparatorUnderEveryLocale_data();
    void decimalSeparatorUnderEveryLocale();
};

void BooksPageTest::wholePage_data()
{
    QTest::addColumn<Books>("books");
    QTest::addColumn<int>("per1");
    // `per2` counts from the second snapshot: 0 is the second and -1 the first. `per1` counts from
    // the first, so 1 and 0 name the same snapshot.
    QTest::addColumn<int>("per2");
    QTest::addColumn<int>("step");             // seconds between the clock's two readings
    QTest::addColumn<QStringList>("shown");    // Rating(0) to Rating(5) where not the end ratings
    QTest::addColumn<QString>("expected");     // in tests/data

    QTest::newRow("first snapshot to second") << kBase << 0 << 0 << 0 << QStringList() << u"books-worked-example.html"_s;
    QTest::newRow("the same snapshot, made in 2 seconds")
        << kBase << 1 << 0 << 2 << QStringList() << u"books-same-snapshot.html"_s;
    // Start is the second snapshot and end the first. A reversed period is still a page, not an
    // error.
    QTest::newRow("start after end, made in over a minute")
        << kBase << 1 << -1 << 61 << QStringList() << u"books-start-after-end.html"_s;
    QTest::newRow("each case of a block, ratings 0 to 5")
        << kCases1 << 0 << 0 << 0 << QStringList() << u"books-cases-1.html"_s;
    // The shown ratings differ from the stored ones in the fourth book only, "7" against "9", to
    // tell the label's source from the colour's.
    QTest::newRow("each case of a block, ratings 6 to 10 and *")
        << kCases2 << 0 << 0 << 0 << QStringList{u"*"_s, u"10"_s, u"6"_s, u"7"_s, u"7"_s, u"8"_s}
        << u"books-cases-2.html"_s;
    QTest::newRow("negative shares") << kNegativeShares << 0 << 0 << 0 << QStringList() << u"books-negative-shares.html"_s;
}

void BooksPageTest::wholePage()
{
    QFETCH(Books, books);
    QFETCH(int, per1);
    QFETCH(int, per2);
    QFETCH(int, step);
    QFETCH(QStringList, shown);
    QFETCH(QString, expected);

    // Checked before the rest, so that a missing expected file is reported by name and not as a
    // difference in every line.
    const QByteArray expectedBytes = expectedPage(expected);
    QVERIFY2(!expectedBytes.isEmpty(), qPrintable(u"no tests/data/"_s + expected));
    TestFolder folder;
    const auto store = loadStore(books);
    QVERIFY(store);
    BooksPageInput input = inputFor(*store, books, steppingClock(step));
    input.per1_index = qint16(per1);
    input.per2_index = qint16(per2);
    // An empty list leaves the stored end ratings that inputFor() put there.
    for (int i = 0; i < shown.size(); ++i)
        input.shownRatings[i] = shown[i];
    const Result<QByteArray> page = buildBooksPage(input);
    QVERIFY2(page, qPrintable(page ? QString() : page.text()));
    // Line by line first, for a readable difference; then every byte, line ends included.
    QCOMPARE(pageLines(*page), pageLines(expectedBytes));
    QCOMPARE(*page, expectedBytes);
}

// Pins the raw bytes of a title. The other helpers encode and decode with Codepage themselves, so
// a mistake there could cancel out; the escapes here do not depend on it.
void BooksPageTest::titleBytes()
{
    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    const QByteArray bytes = buildBooksPage(inputFor(*store, kBase)).value();
    const QByteArray line = "<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>JavaScript 1.5 - "
                            "\xD3\xF7\xE5\xE1\xED\xFB\xE9 \xEA\xF3\xF0\xF1</FONT></CENTER></TD></TR>\r\n";
    QVERIFY2(bytes.contains(line), bytes.constData());
}

void BooksPageTest::escapesTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("written");  // in Windows-1251

    QTest::newRow("marks of HTML") << u"A & B <C> \"D\" 'E'"_s << QByteArray("A &amp; B &lt;C&gt; &quot;D&quot; 'E'");
    // The reference is the decimal code point: U+4E66 is 20070.
    QTest::newRow("a letter beyond Windows-1251") << u"Книга 书"_s << QByteArray("\xca\xed\xe8\xe3\xe0 &#20070;");
    QTest::newRow("Greek omega") << u"Ω"_s << QByteArray("&#937;");
    // The character takes two 16-bit units in a QString, but the page must hold one reference for
    // the whole code point, U+1F600 = 128512, and not one for each half.
    QTest::newRow("beyond 16 bits") << u"Smile 😀"_s << QByteArray("Smile &#128512;");
    // The literal is split before the "1" because a hex escape takes in every hex digit that
    // follows it.
    QTest::newRow("quotes of Windows-1251 stay") << u"«Дюна» №1"_s << QByteArray("\xab\xc4\xfe\xed\xe0\xbb \xb9" "1");
    // The ampersand is escaped even where it already begins an escape, so a browser shows the
    // title just as the user typed it.
    QTest::newRow("an escape written by the user") << u"&amp;"_s << QByteArray("&amp;amp;");
    // Only the characters that Windows-1251 lacks, wherever they stand, become references.
    QTest::newRow("a letter after one beyond Windows-1251") << u"Ω a"_s << QByteArray("&#937; a");
    QTest::newRow("letters around one beyond 16 bits") << u"x 📚 y"_s << QByteArray("x &#128218; y");
    QTest::newRow("two beyond Windows-1251") << u"Ω Ω"_s << QByteArray("&#937; &#937;");
    // The euro sign is part of Windows-1251 and so stays a single byte, unlike the omega in the
    // row before.
    QTest::newRow("two euro signs of Windows-1251") << u"€ €"_s << QByteArray("\x88 \x88");
    QTest::newRow("all kinds in turn") << u"Ω «Дюна» & 📚 € ё"_s
                                       << QByteArray("&#937; \xab\xc4\xfe\xed\xe0\xbb &amp; &#128218; \x88 \xb8");
}

void BooksPageTest::escapesTitles()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, written);

    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    BooksPageInput input = inputFor(*store, kBase);
    input.titles[2] = title;
    const Result<QByteArray> page = buildBooksPage(input);
    QVERIFY2(page, qPrintable(page ? QString() : page.text()));
    // The page of the design's titles with the third one's line in its place, and no other change.
    const QByteArray designLine = "<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>"
                                  "\xdd\xed\xf6\xe8\xea\xeb\xee\xef\xe5\xe4\xe8\xff Linux"
                                  "</FONT></CENTER></TD></TR>\r\n";
    const QByteArray line = "<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>" + written
                            + "</FONT></CENTER></TD></TR>\r\n";
    // The expected page comes from the same builder with the design's titles, so this test is
    // about the title line alone; wholePage() checks the rest of the page.
    QByteArray expected = buildBooksPage(inputFor(*store, kBase)).value();
    // The replacement below would do nothing if the line were absent and too much if it came
    // twice, so exactly one is required.
    QCOMPARE(expected.count(designLine), 1);
    expected.replace(designLine, line);
    QCOMPARE(pageLines(*page), pageLines(expected));
}

void BooksPageTest::invalidRating_data()
{
    QTest::addColumn<Books>("books");

    // Near misses of valid ratings: a leading space, a leading zero, nothing at all and one above
    // 10. The text itself has to match; reading it as a number would let "09" through.
    for (const QString &rating : {u" 9"_s, u"09"_s, QString(), u"11"_s}) {
        Books books = kBase;
        books[3].endRating = rating;
        QTest::addRow("\"%s\" in book 4", qPrintable(rating)) << books;
    }
    Books two = kBase;
    two[1].endRating = u"05"_s;
    two[4].endRating = u"x"_s;
    QTest::newRow("books 2 and 5") << two;

    // Two errors at once, in different books. The rating's message must win although the zero
    // total stands in an earlier book, so the ratings of all books are checked before the totals.
    Books withZeroTotal = kBase;
    withZeroTotal[5].endRating = u"-1"_s;
    withZeroTotal[0].t2 = 0;
    QTest::newRow("before a zero total") << withZeroTotal;
}

void BooksPageTest::invalidRating()
{
    QFETCH(Books, books);

    TestFolder folder;
    const auto store = loadStore(books);
    QVERIFY(store);
    const BooksPageInput input = inputFor(*store, books);
    const Result<QByteArray> page = buildBooksPage(input);
    QVERIFY(!page);
    // The message is checked on the builder first, then on the saving function, which has to pass
    // it on unchanged.
    QCOMPARE(page.text(), u"Неправильное значение рейтинга"_s);
    checkFileUntouched(input, u"Неправильное значение рейтинга"_s);
}

void BooksPageTest::noPage_data()
{
    QTest::addColumn<Books>("books");
    QTest::addColumn<int>("per1");
    QTest::addColumn<int>("per2");
    QTest::addColumn<QString>("message");

    const QString lead = u"Страницу нельзя составить: "_s;
    const QString gone = lead + u"выбранного периода больше нет в истории. Выберите период заново."_s;
    // The history has snapshots 0 and 1 only, so a start of 2 is one too far; for the end, 1
    // already is, as it means snapshot 2.
    QTest::newRow("start past the last snapshot") << kBase << 2 << 0 << gone;
    QTest::newRow("start before the first") << kBase << -1 << 0 << gone;
    QTest::newRow("end past the last snapshot") << kBase << 0 << 1 << gone;
    // The end snapshot is the index plus one, and 32767 + 1 does not fit in 16 bits. Wrapped to a
    // negative number it could slip past a check against the upper end alone.
    QTest::newRow("end index beyond 16 bits") << kBase << 0 << 32767 << gone;

    // A book's share is its pages divided by its total, so a zero total at either end of the
    // period leaves no share to show. Messages count books from 1: index 3 is book 4.
    Books books = kBase;
    books[3].t1 = 0;
    QTest::newRow("no total at the start") << books << 0 << 0
                                           << lead + u"у книжки 4 в начале периода всего 0 страниц."_s;
    books = kBase;
    books[4].t2 = 0;
    QTest::newRow("no total at the end") << books << 0 << 0 << lead + u"у книжки 5 в конце периода всего 0 страниц."_s;
    books = kBase;
    // The other five totals add up to 3000 - 1084 = 1916, so this one brings the sum to 0 while no
    // single total is 0. Only a check of the sum itself can catch it.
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
    checkFileUntouched(input, message);
}

// Sums and differences beyond 16 bits are figures like any other, written in full.
void BooksPageTest::figuresInFull_data()
{
    QTest::addColumn<Books>("books");
    QTest::addColumn<QString>("line");

    Books books = kBase;
    // 110 - (-32768) = 32878, just past the 16-bit limit of 32767, although both figures fit.
    books[1].r1 = -32768;
    QTest::newRow("gain of a book")
        << books
        << u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>110/300 pages <FONT COLOR='GREEN'><B>+32878</B>"
           u"</FONT></FONT></CENTER></TD></TR><TR>"_s;
    books = kBase;
    // 1000 - 377 + 32700 = 33323 pages read.
    books[5].r2 = 32700;
    QTest::newRow("pages read of all books")
        << books << u"<TR><TD ALIGN='CENTER'><FONT SIZE='2'>33323/3000 pages</FONT></TD></TR>"_s;
    books = kBase;
    // 3000 - 1084 + 32000 = 33916 pages in all.
    books[5].t2 = 32000;
    QTest::newRow("total of all books")
        << books << u"<TR><TD ALIGN='CENTER'><FONT SIZE='2'>1000/33916 pages</FONT></TD></TR>"_s;
}

void BooksPageTest::figuresInFull()
{
    QFETCH(Books, books);
    QFETCH(QString, line);

    TestFolder folder;
    const auto store = loadStore(books);
    QVERIFY(store);
    // Goes through the saved file, so the large figures are checked as they reach the disk.
    QVERIFY(saveBooksPage(inputFor(*store, books)));
    QFile page(kPageName);
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY2(pageLines(page.readAll()).contains(line), qPrintable(line));
}

void BooksPageTest::unencodableText_data()
{
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");

    const QString tail = u" есть знаки, которых нет в кодировке Windows-1251."_s;
    // A title with such a character is written with a numeric reference, but a shown rating is
    // refused. The title here is the usual one, so the rating alone causes the error.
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
    input.titles[book] = title;
    input.shownRatings[book] = shown;
    checkFileUntouched(input, message);
}

void BooksPageTest::replacesFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("earlier");
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("shorter") << true << kEarlierPage;
    // Longer than the new page, so that a writer that overwrote without cutting the file would
    // leave a tail of "x" behind.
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
        QVERIFY(TestFolder::write(kPageName, earlier));
    const Result<QStringList> saved = saveBooksPage(inputFor(*store, kBase));
    QVERIFY2(saved, qPrintable(saved.text()));
    // The list that comes with a successful save has to be empty here.
    QCOMPARE(*saved, QStringList());

    const QByteArray page = TestFolder::read(kPageName);
    QVERIFY(page.startsWith("<HTML>\r\n"));
    QCOMPARE(page, buildBooksPage(inputFor(*store, kBase)).value());
    // Hidden files are listed too, so a temporary file left by the save would show up.
    // "History.ini" comes first because the sort is case-sensitive and puts capitals before small
    // letters.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({u"History.ini"_s, kPageName}));
}

void BooksPageTest::writeFailure()
{
    TestFolder folder;
    const auto store = loadStore(kBase);
    QVERIFY(store);
    // The folder of this path does not exist, and the save must fail rather than create it.
    const QString path = u"no-such-folder/books.html"_s;
    const Result<QStringList> saved = saveBooksPage(inputFor(*store, kBase), path);
    QVERIFY(!saved);
    const QString lead = u"Не удалось записать "_s + path + u": "_s;
    // The message must go on after the lead with some reason. The reason's words are left open, as
    // they can differ between systems.
    QVERIFY2(saved.text().startsWith(lead) && saved.text().size() > lead.size(), qPrintable(saved.text()));
    QVERIFY(!QFile::exists(path));
}

void BooksPageTest::decimalSeparatorUnderEveryLocale_data()
{
    // Book 1 supplies the numbers: 190 / 416 = 45.7 %, up 16.8 points from 120 / 416, and all
    // books together stand at 1000 / 3000 = 33.3 %. The digits expected are 0 to 9 under every
    // locale; only the separator varies.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("gain");
    QTest::addColumn<QString>("total");
    // Windows-1251 has no Arabic decimal separator U+066B: the page takes ".".
    QTest::newRow("Egyptian Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << u"45.7"_s << u"16.8"_s << u"33.3"_s;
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
    const auto store = loadStore(kBase, locale);
    QVERIFY(store);
    QVERIFY(saveBooksPage(inputFor(*store, kBase)).ok());
    const QStringList lines = pageLines(TestFolder::read(kBooksPageFileName));
    // Block 1's share line, the page's 18th.
    QCOMPARE(lines.value(17),
             u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT ID='perc1' SIZE='2'>%1% <FONT COLOR='GREEN' ><B>+%2%</B>"
             u"</FONT></FONT></CENTER></TD></TR>"_s.arg(share, gain));
    QVERIFY(lines.contains(u"<TR><TD ALIGN='CENTER'><FONT SIZE='2'>%1%</FONT></TD></TR>"_s.arg(total)));
}

QTEST_GUILESS_MAIN(BooksPageTest)
#include "tst_books_page.moc"
