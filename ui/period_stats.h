// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "forms/form_design.h"
#include "history/result.h"
#include "report/period_figures.h"

#include <QUrl>

#include <array>
#include <functional>

class HistoryStore;
class QLabel;
class QPushButton;

// Opens a file with the desktop's viewer without waiting for it; false when it could not start.
using PageOpener = std::function<bool(const QString &fileName)>;
bool openWithDesktop(const QString &fileName);
// The file URL by which another program finds `fileName` in the current folder, whatever the
// folder's name; a failure, with its reason, where no program could open the file by any name.
Result<QUrl> pageAddress(const QString &fileName);

// The period chosen in the main window's lists: the start snapshot is per1_index, the end one
// per2_index + 1.
struct PeriodChoice
{
    qint16 per1_index = 0;
    qint16 per2_index = 0;
};
// Gives the choice as it stands at the moment it is asked.
using CurrentChoice = std::function<PeriodChoice()>;

// The period statistics window: per book the pages read over a chosen period, the total pages,
// the rating and the share read. Its "HTML" button makes the reading-status page. A tool window,
// and to a screen reader a dialog.
class PeriodStats : public FixedDialog
{
    Q_OBJECT

public:
    // The window deletes itself when closed. `books` says which book each slot holds.
    PeriodStats(const HistoryStore &store, CurrentChoice choice, PageOpener opener = openWithDesktop,
                const BookTimeline &books = BookTimeline::design());

    // Shows these figures, bringing the window forward.
    void showFigures(const PeriodFigures &figures);

    // Writes books.html for the main window's chosen period with this window's titles and
    // ratings; what the user is told besides of a page written. On failure an earlier page stays
    // as it was, and the failure's text tells the user why.
    Result<QStringList> WriteBooksPage();

    void setPageOpener(PageOpener opener) { m_opener = std::move(opener); }

private:
    void createControls();
    // The labels of the period's pace, under PeriodRead and in its font.
    void createPaceLabels(QWidget *frame);
    void showPace();
    void makePage();

    const HistoryStore &m_store;
    const BookTimeline &m_books;
    CurrentChoice m_choice;
    PageOpener m_opener;
    QLabel *PeriodRead = nullptr;
    QLabel *m_paceRate = nullptr;
    QLabel *m_paceRemaining = nullptr;
    std::array<QWidget *, kBookCount> m_bookFrames{};
    std::array<QLabel *, kBookCount> BookName{};
    // The titles whole, for the page, where a label may show one cut.
    std::array<QString, kBookCount> m_titles;
    std::array<QLabel *, kBookCount> PagesRead{};
    std::array<QLabel *, kBookCount> PagesTotal{};
    std::array<QLabel *, kBookCount> Percent{};
    std::array<QLabel *, kBookCount> Rating{};
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
