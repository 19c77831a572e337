// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/books_page.h"

#include "history/codepage.h"
#include "history/save_file.h"
#include "history/text_forms.h"
#include "report/history_summary.h"
#include "version/version.h"

#include <QStringView>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The decimal separator of the page's numbers: the locale's where Windows-1251 holds it, "."
// otherwise (the Arabic U+066B).
QString pageDecimalPoint(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    return Codepage::canEncode(point) ? point : u"."_s;
}

// The rating texts the page knows, each with the colour it is written in.
struct RatingColour
{
    QStringView rating;
    QStringView colour;
};

// The size is written out, so a new rating needs a larger number here. A size above the number of
// entries would leave empty ones at the end, and colourOf would then match an empty rating. The
// views point at literals, which last for the whole program, so colourOf can hand them out.
constexpr std::array<RatingColour, 12> kRatingColours{{
    {u"0", u"7F006F"},
    {u"1", u"6F00C0"},
    {u"2", u"0000FF"},
    {u"3", u"0073D0"},
    {u"4", u"00D4E0"},
    {u"5", u"00DF71"},
    {u"6", u"00D800"},
    {u"7", u"7FFF0F"},
    {u"8", u"FFEA10"},
    {u"9", u"FF9F10"},
    {u"10", u"FF0000"},
    {u"*", u"000000"},
}};

// Compared whole and exactly: " 9", "09" and the empty text have no colour.
std::optional<QStringView> colourOf(QStringView rating)
{
    for (const RatingColour &entry : kRatingColours) {
        if (entry.rating == rating)
            return entry.colour;
    }
    return std::nullopt;
}

// The figures of one book over the period, as read from the store.
struct PageBook
{
    qint16 r1 = 0;  // pages read, start snapshot
    qint16 t1 = 0;  // total pages, start snapshot
    qint16 r2 = 0;  // pages read, end snapshot
    qint16 t2 = 0;  // total pages, end snapshot
    int gain = 0;
    // Six hex digits for the end snapshot's rating, without the "#", which addBook writes.
    QString colour;
};

// Everything the page takes from the store, checked against its limits.
struct PageFigures
{
    std::array<PageBook, kBookCount> books;
    QString startDate;
    QString endDate;
    qint64 pagesRead = 0;   // SR
    qint64 pagesTotal = 0;  // ST
};

Failure<> noPage(const QString &reason)
{
    return plainFailure(u"Страницу нельзя составить: "_s + reason);
}

// Slots count from 0, while the page and the messages count books from 1: slot 0 is book "1".
QString bookNumber(int book)
{
    return TextForms::integerText(book + 1);
}

// Reads the store in the page's order and checks, before anything is written, the ratings
// first and then the limits that the page's arithmetic needs.
Result<PageFigures> readPeriod(const BooksPageInput &input)
{
    const HistoryStore &store = input.store;
    const qint16 startIndex = input.per1_index;
    const int endNumber = input.per2_index + 1;
    const auto exists = [&store](int x) { return x >= 0 && x < store.quantity(); };
    if (!exists(startIndex) || !exists(endNumber))
        return noPage(u"выбранного периода больше нет в истории. Выберите период заново."_s);
    const qint16 endIndex = qint16(endNumber);

    const SpanPages span = input.books.span(store, startIndex, endIndex);
    const Snapshot &start = span.start;
    const Snapshot &end = span.end;
    PageFigures figures;
    figures.startDate = store.dateText(startIndex);
    figures.endDate = store.dateText(endIndex);
    for (int i = 0; i < kBookCount; ++i) {
        PageBook &book = figures.books[i];
        book.r1 = start.pagesRead[i];
        book.t1 = start.pagesTotal[i];
        book.r2 = end.pagesRead[i];
        book.t2 = end.pagesTotal[i];
    }

    for (int i = 0; i < kBookCount; ++i) {
        const std::optional<QStringView> colour = colourOf(store.rating(endIndex, i));
        if (!colour)
            return plainFailure(kInvalidRatingMessage);
        figures.books[i].colour = colour->toString();
    }

    for (int i = 0; i < kBookCount; ++i) {
        PageBook &book = figures.books[i];
        if (book.t1 == 0)
            return noPage(u"у книжки %1 в начале периода всего 0 страниц."_s.arg(bookNumber(i)));
        if (book.t2 == 0)
            return noPage(u"у книжки %1 в конце периода всего 0 страниц."_s.arg(bookNumber(i)));
        book.gain = bookPagesReadOver(span, i);
    }
    figures.pagesRead = sumOverBooks(end.pagesRead);
    figures.pagesTotal = sumOverBooks(end.pagesTotal);
    if (figures.pagesTotal == 0)
        return noPage(u"сумма страниц всех книжек равна 0."_s);
    return figures;
}

// The page's lines in Windows-1251, each ended with CR LF. A line with a character outside the
// code page (a text that the program's own windows never give) spoils the page; the first such
// line is remembered with the place it names.
class PageLines
{
public:
    void add(const QString &line, const QString &place = {})
    {
        ++m_count;
        if (m_failure)
            return;
        const std::optional<QByteArray> bytes = Codepage::encode(line);
        if (!bytes) {
            m_failure = place.isEmpty() ? u"в строке %1 страницы"_s.arg(m_count) : place;
            return;
        }
        m_bytes += *bytes;
        m_bytes += "\r\n";
    }

    // The page, or why there is none: the place of the first line that the code page cannot hold.
    Result<QByteArray> bytes() const
    {
        if (m_failure)
            return noPage(*m_failure + u" есть знаки, которых нет в кодировке Windows-1251."_s);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    int m_count = 0;
    std::optional<QString> m_failure;
};

// A title as the page's HTML holds it: the marks of HTML escaped, and a character that
// Windows-1251 has no place for as its decimal reference ("&#937;" for Ω). The design's titles
// have neither.
QString pageTitle(const QString &title)
{
    QString text;
    for (const char32_t character : title.toUcs4()) {
        switch (character) {
        case U'&': text += u"&amp;"_s; continue;
        case U'<': text += u"&lt;"_s; continue;
        case U'>': text += u"&gt;"_s; continue;
        case U'"': text += u"&quot;"_s; continue;
        default: break;
        }
        const QString one = QString::fromUcs4(&character, 1);
        if (Codepage::canEncode(one))
            text += one;
        else
            text += u"&#"_s + QString::number(quint32(character)) + u';';
    }
    return text;
}

void addHead(PageLines &page)
{
    page.add(u"<HTML>"_s);
    page.add(u"<HEAD>"_s);
    page.add(u"<TITLE> Quenlor Lumenhall - Books </TITLE>"_s);
    page.add(u"<SCRIPT SRC='quenlor.js' LANGUAGE='JavaScript'></SCRIPT>"_s);
    // The charset named here has to stay the one PageLines encodes to, or browsers would show
    // Cyrillic titles wrongly.
    page.add(u"<meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>"_s);
    page.add(u"</HEAD>"_s);
    page.add(u"<BODY ONLOAD=books_load()>"_s);
    page.add(u"<CENTER><FONT SIZE='+4' FACE='MS SANS SERIF'>Quenlor</FONT></CENTER>"_s);
    page.add(u"<FONT SIZE='+1'><CENTER><SPAN STYLE='letter-spacing : 20pt;'>Lumenhall</SPAN></CENTER></FONT><p>"_s);
    page.add(u"<CENTER>Books reading status</CENTER>"_s);
    page.add(u"<CENTER><IMG SRC='img/bases.gif' WIDTH='32' HEIGHT='32' BORDER='0' ALT='bases.gif - 243 Bytes'></CENTER>"_s);
    page.add(QString());
    page.add(QString());
}

void addBook(PageLines &page, int i, const PageBook &book, const BooksPageInput &input, QStringView point)
{
    const QString n = bookNumber(i);
    const double share1 = double(book.r1) / double(book.t1);
    const double share2 = double(book.r2) / double(book.t2);

    page.add(u"<!-------------TABLE BLOCK "_s + n + u" START----------------->"_s);
    page.add(u"<TABLE WIDTH='210' HEIGHT='10' BORDER='1' ALIGN='CENTER'>"_s);
    page.add(u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>"_s + pageTitle(input.titles[i])
             + u"</FONT></CENTER></TD></TR>"_s);
    // A browser draws an image of a negative width at its full width, as a book read to the end.
    const QString barWidth = share2 < 0 ? u"0"_s : TextForms::roundedText(share2 * 200.0, 0, point);
    page.add(u"<TR><TD BGCOLOR='#000000'><IMG ID='progressbar1' SRC='jscript/img/progressbar.jpg' WIDTH='"_s
             + barWidth
             + u"' HEIGHT='10' BORDER='0' ALT='progressbar.jpg - 8475 Bytes'></TD></TR>"_s);

    const QString percent = TextForms::roundedText(share2 * 100.0, 1, point);
    const QString shareStart = u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT ID='perc1' SIZE='2'>"_s + percent;
    if (share1 < share2) {
        page.add(shareStart + u"% <FONT COLOR='GREEN' ><B>+"_s
                 + TextForms::roundedText((share2 - share1) * 100.0, 1, point)
                 + u"%</B></FONT></FONT></CENTER></TD></TR>"_s);
    } else {
        page.add(shareStart + u"%</FONT></CENTER></TD></TR>"_s);
    }

    const QString pagesStart = u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>"_s
                               + TextForms::integerText(book.r2) + u'/' + TextForms::integerText(book.t2);
    if (book.gain > 0) {
        page.add(pagesStart + u" pages <FONT COLOR='GREEN'><B>+"_s + TextForms::integerText(book.gain)
                 + u"</B></FONT></FONT></CENTER></TD></TR><TR>"_s);
    } else {
        page.add(pagesStart + u" pages </FONT></CENTER></TD></TR><TR>"_s);
    }

    page.add(u"<TR><TD WIDTH='210' HEIGHT='10'><CENTER><FONT SIZE='2'>Rating:<FONT COLOR='#"_s + book.colour
                 + u"' ><B>"_s + input.shownRatings[i] + u"</B></FONT>/10</FONT></CENTER></TD></TR>"_s,
             u"в рейтинге книжки %1"_s.arg(n));
    page.add(u"</TABLE>"_s);
    page.add(u"<!-------------TABLE BLOCK "_s + n + u" END----------------->"_s);
    page.add(QString());
    page.add(QString());
}

// Relies on readPeriod having refused a sum of 0. With 1200 pages read of 4800 the ratio is 0.25:
// a bar 125 wide out of 500, and "25%".
void addTotals(PageLines &page, const PageFigures &figures, QStringView point)
{
    const double ratio = double(figures.pagesRead) / double(figures.pagesTotal);
    page.add(u"<!----------------TOTAL STATS----------------->"_s);
    page.add(u"<p><CENTER>TOTAL:</CENTER>"_s);
    page.add(u"<TABLE WIDTH='500' HEIGHT='10' BORDER='1' ALIGN='CENTER'>"_s);
    page.add(u"<TR><TD BGCOLOR='#000000'><IMG SRC='jscript/img/progressbar.jpg' WIDTH='"_s
             + TextForms::roundedText(ratio * 500.0, 0, point)
             + u"' HEIGHT='10' BORDER='0' ALT='progressbar.jpg - 8475 Bytes'></TD></TR>"_s);
    page.add(u"<TR><TD ALIGN='CENTER'><FONT SIZE='2'>"_s + TextForms::roundedText(ratio * 100.0, 1, point)
             + u"%</FONT></TD></TR>"_s);
    page.add(u"<TR><TD ALIGN='CENTER'><FONT SIZE='2'>"_s + TextForms::integerText(figures.pagesRead) + u'/'
             + TextForms::integerText(figures.pagesTotal) + u" pages</FONT></TD></TR>"_s);
    page.add(u"</TABLE>"_s);
}

void addFooter(PageLines &page, const PageFigures &figures, const QDateTime &startTime, const Clock &clock)
{
    page.add(u"<!----------------HTML FILE END----------------->"_s);
    page.add(u"<p><CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>Stats generated by Brevikon v."_s
             + TextForms::integerText(Version::kMajor) + u'.' + TextForms::integerText(Version::kMinor)
             + u" build "_s + TextForms::integerText(Version::kRevision) + u"</FONT></CENTER>"_s);
    // The second reading of the clock. The span covers reading the store and composing the lines
    // so far, but not saving the file.
    const qint64 seconds = startTime.secsTo(clock());
    // The seconds are 64-bit, while integerText takes an int.
    page.add(u"<CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>HTML Processing time:"_s + QString::number(seconds)
             + u" seconds</FONT></CENTER>"_s);
    // The dates are written as the store holds them, so they too may have characters outside the
    // code page, and the line names its place.
    page.add(u"<p><CENTER><FONT SIZE='1' FACE='MS SANS SERIF'>Stats period:<B>"_s + figures.startDate
                 + u"</B> to <B>"_s + figures.endDate + u"</B></FONT></CENTER>"_s,
             u"в датах периода"_s);
    page.add(u"<CENTER>[<A HREF='Index.html'>back</A>]</CENTER>"_s);
    page.add(u"</BODY>"_s);
    page.add(u"</HTML>"_s);
}

} // namespace

Result<QByteArray> buildBooksPage(const BooksPageInput &input)
{
    const QDateTime startTime = input.clock();
    const Result<PageFigures> figures = readPeriod(input);
    if (!figures)
        return figures.failure();

    PageLines page;
    addHead(page);
    const QString point = pageDecimalPoint(input.store.locale());
    for (int i = 0; i < kBookCount; ++i)
        addBook(page, i, figures->books[i], input, point);
    addTotals(page, *figures, point);
    addFooter(page, *figures, startTime, input.clock);
    return page.bytes();
}

Result<QStringList> saveBooksPage(const BooksPageInput &input, const QString &path)
{
    const Result<QByteArray> page = buildBooksPage(input);
    if (!page)
        return page.failure();
    const Result<Saved> saved = saveFile(path, {*page});
    if (!saved)
        return plainFailure(u"Не удалось записать %1: %2"_s.arg(path, saved.text()));
    return saved->notices(path);
}
