// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/period_stats.h"

#include "books/book_list.h"
#include "forms/form_design.h"
#include "forms/message.h"
#include "history/current_folder.h"
#include "history/save_file.h"
#include "report/books_page.h"
#include "report/period_pace.h"

#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <climits>

using namespace Qt::StringLiterals;
using FormDesign::arrayName;
using FormDesign::place;
using FormDesign::placeFrame;
using FormDesign::placeLabel;
using FormDesign::twipsRect;

namespace {

// The design names of each book frame's captions "Название:", "Прочитано:", "из" and "Рейтинг:".
constexpr int kCaptionNumbers[kBookCount][4] = {
    {3, 2, 4, 5}, {6, 7, 8, 9}, {10, 11, 12, 13}, {14, 15, 16, 17}, {18, 19, 20, 21}, {25, 24, 23, 22},
};

// Turns a number from kCaptionNumbers into a design name: 3 gives "Label3".
QString labelName(int number)
{
    return u"Label"_s + QString::number(number);
}

// What the user is told when the page did not open, `written` saying whether this press wrote
// it: where it is, why it did not open and what to install. The desktop opens a page with
// xdg-open, of xdg-utils, which the program only recommends.
QString pageNotOpenedText(bool written)
{
    const bool launcher = !QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty();
    QString why = launcher ? u"программа xdg-open не запустилась"_s
                           : u"нет программы xdg-open, которой рабочий стол открывает страницы"_s;
    QString remedy = launcher ? u"Установите веб-браузер или откройте страницу сами."_s
                              : u"Установите пакет xdg-utils или откройте страницу в веб-браузере сами."_s;
    if (const Result<QUrl> address = pageAddress(kBooksPageFileName); !address) {
        why = address.text();
        remedy = u"Скопируйте страницу в папку с путём покороче и откройте её там."_s;
    }
    if (!written)
        return u"Не удалось открыть %1: %2. %3"_s.arg(kBooksPageFileName, why, remedy);
    return u"Страница %1 записана в папку %2, но открыть её не удалось: %3. %4"_s.arg(
        kBooksPageFileName, currentFolderInWords(), why, remedy);
}

} // namespace

Result<QUrl> pageAddress(const QString &fileName)
{
    const Result<QByteArray> folder = currentFolderName();
    if (!folder)
        return plainFailure(u"программе просмотра её не найти: имя папки система не сообщила (%1)"_s.arg(folder.text()));
    const QByteArray path = *folder + '/' + QFile::encodeName(fileName);
    // A name that the system refuses to open would reach the viewer and fail there, unseen.
    if (path.size() >= PATH_MAX)
        return plainFailure(u"путь к ней длиннее, чем позволяет система (%1)"_s.arg(systemErrorText(ENAMETOOLONG)));
    // Made of the folder's own bytes, percent-encoded: a name that is not UTF-8 keeps them.
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

bool openWithDesktop(const QString &fileName)
{
    // A URL, never a command line: the name cannot change what is run.
    const Result<QUrl> address = pageAddress(fileName);
    return address && QDesktopServices::openUrl(*address);
}

// The store and the timeline are kept as references, so both must outlive the window. The choice
// is kept as a callback and asked again at each use. Construction does not show the window:
// showFigures fills the labels and does that.
PeriodStats::PeriodStats(const HistoryStore &store, CurrentChoice choice, PageOpener opener,
                         const BookTimeline &books)
    : m_store(store), m_books(books), m_choice(std::move(choice)), m_opener(std::move(opener))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A tool window: small title bar, kept out of the task bar.
    FormDesign::setUpWindow(this, u"PeriodStats"_s, u"Статистика за период"_s, QSize(5160, 9225), Qt::Tool);
    // The window is all figures in narrow boxes: "Прочитано:" and "-32768" fit them only in the
    // narrower face.
    setFont(FormDesign::valueFont());
    FormDesign::moveToDesignPlace(this, QPoint(5295, 1470));
    // Has to come before the connections below, since it creates Command1 and Command2.
    createControls();
    connect(Command1, &QPushButton::clicked, this, &PeriodStats::close);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &PeriodStats::close);
    connect(Command2, &QPushButton::clicked, this, &PeriodStats::makePage);
}

void PeriodStats::createControls()
{
    auto *summary = placeFrame(this, u"Frame1"_s, u"Статистика за период"_s, twipsRect(120, 0, 4935, 1695));
    QLabel *readCaption = FormDesign::placeCaption(summary, u"Label1"_s, u"Прочитано:"_s, twipsRect(120, 240, 1215, 255));
    PeriodRead = placeLabel(summary, u"PeriodRead"_s, {}, twipsRect(1320, 240, 3375, 255));
    readCaption->setBuddy(PeriodRead);
    createPaceLabels(summary);

    QFont percentFont = FormDesign::valueFont();
    percentFont.setBold(true);
    QPalette percentPalette = palette();
    percentPalette.setColor(QPalette::WindowText, QColor(0, 192, 0));

    // Each figure is labelled by its caption, so that a screen reader says what it is.
    for (int book = 0; book < kBookCount; ++book) {
        auto *frame = placeFrame(this, u"Frame"_s + QString::number(book + 2), BookList::frameCaption(book),
                                 twipsRect(120, 1680 + 1200 * book, 4935, 1095));
        m_bookFrames[book] = frame;
        const int *captions = kCaptionNumbers[book];
        QLabel *titleCaption = FormDesign::placeCaption(frame, labelName(captions[0]), u"Название:"_s, twipsRect(120, 240, 855, 255));
        m_titles[book] = BookList::books()[book].title;
        BookName[book] = placeLabel(frame, arrayName(u"BookName"_s, book), m_titles[book],
                                    twipsRect(1080, 240, 3735, 255));
        titleCaption->setBuddy(BookName[book]);
        QLabel *bookReadCaption = FormDesign::placeCaption(frame, labelName(captions[1]), u"Прочитано:"_s, twipsRect(120, 480, 855, 255));
        PagesRead[book] = placeLabel(frame, arrayName(u"PagesRead"_s, book), {}, twipsRect(1080, 480, 495, 255));
        bookReadCaption->setBuddy(PagesRead[book]);
        QLabel *ofCaption = FormDesign::placeCaption(frame, labelName(captions[2]), u"из"_s, twipsRect(1560, 480, 255, 255));
        PagesTotal[book] = placeLabel(frame, arrayName(u"PagesTotal"_s, book), {}, twipsRect(1800, 480, 495, 255));
        ofCaption->setBuddy(PagesTotal[book]);
        Percent[book] = placeLabel(frame, arrayName(u"Percent"_s, book), u"(**,*%)"_s, twipsRect(2280, 480, 615, 255));
        Percent[book]->setFont(percentFont);
        Percent[book]->setPalette(percentPalette);
        QLabel *ratingCaption = FormDesign::placeCaption(frame, labelName(captions[3]), u"Рейтинг:"_s, twipsRect(120, 720, 735, 255));
        Rating[book] = placeLabel(frame, arrayName(u"Rating"_s, book), {}, twipsRect(960, 720, 375, 255));
        ratingCaption->setBuddy(Rating[book]);
    }

    // No default button: Enter presses only the button that has the focus.
    Command2 = FormDesign::placeButton(this, u"Command2"_s, u"HTML"_s, twipsRect(120, 8880, 2415, 255));
    Command1 = FormDesign::placeButton(this, u"Command1"_s, u"Закрыть"_s, twipsRect(2520, 8880, 2535, 255));
}

void PeriodStats::createPaceLabels(QWidget *frame)
{
    // The frame's empty lower part; the remainder's line may take two rows.
    m_paceRate = placeLabel(frame, u"PaceRate"_s, {}, QRect(8, 40, 313, 17));
    m_paceRemaining = placeLabel(frame, u"PaceRemaining"_s, {}, QRect(8, 56, 313, 34));
    m_paceRemaining->setWordWrap(true);
    m_paceRemaining->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel *label : {m_paceRate, m_paceRemaining}) {
        // With the default automatic format, a label would render text that looks like markup as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        label->setFont(PeriodRead->font());
    }
}

// Computes the pace for the choice as it stands now. The end index is one behind its snapshot:
// with both indexes 0 the period runs from snapshot 0 to snapshot 1. The sum is an int, hence the
// cast back to qint16.
void PeriodStats::showPace()
{
    const PeriodChoice chosen = m_choice();
    const PeriodPace pace = periodPace(m_store, chosen.per1_index, qint16(chosen.per2_index + 1), m_books);
    m_paceRate->setText(pace.rate);
    m_paceRemaining->setText(pace.remaining);
    // The tip sits on the frame, so pointing at a label inside that has no tip of its own shows it
    // too.
    for (int book = 0; book < kBookCount; ++book)
        m_bookFrames[book]->setToolTip(pace.bookTips[book]);
}

// Can be called again on an open window, since it overwrites the text of every figure. The figures
// arrive ready-made, but showPace asks for the current choice itself, so the caller should pass
// figures computed for that same choice.
void PeriodStats::showFigures(const PeriodFigures &figures)
{
    PeriodRead->setText(figures.periodRead);
    for (int book = 0; book < kBookCount; ++book) {
        m_titles[book] = figures.books[book].title;
        FormDesign::showTitle(BookName[book], m_titles[book]);
        PagesRead[book]->setText(figures.books[book].pagesRead);
        PagesTotal[book]->setText(figures.books[book].pagesTotal);
        Rating[book]->setText(figures.books[book].rating);
        Percent[book]->setText(figures.books[book].percent);
    }
    showPace();
    show();
    // show() does nothing for a window that is already visible, so these two calls bring it
    // forward when it lies behind another.
    raise();
    activateWindow();
}

void PeriodStats::makePage()
{
    const Result<QStringList> written = WriteBooksPage();
    for (const QString &told : written ? *written : QStringList{written.text()})
        showWarning(this, told);
    // As before a page could be made: whatever books.html holds is opened.
    if (!m_opener(kBooksPageFileName))
        showWarning(this, pageNotOpenedText(written.ok()));
    close();
}

Result<QStringList> PeriodStats::WriteBooksPage()
{
    const PeriodChoice chosen = m_choice();
    BooksPageInput input{m_store, chosen.per1_index, chosen.per2_index, m_titles, {}, m_store.clock(), m_books};
    for (int book = 0; book < kBookCount; ++book) {
        input.shownRatings[book] = Rating[book]->text();
    }
    return saveBooksPage(input);
}
