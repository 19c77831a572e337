// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "forms/form_design.h"
#include "history/clock.h"
#include "report/history_analysis.h"
#include "history/history_store.h"
#include "report/history_chart_model.h"
#include "ui/snapshot_dates_model.h"

#include <QPointer>

class AddForm;
class Announcement;
class HistoryChart;
class PeriodStats;
class QComboBox;
class QLabel;
class QPushButton;

// The main window: it owns the reading history, shows what the history says, and lets the user
// add a snapshot, choose a period and delete an intermediate snapshot.
class HistoryForm : public FixedDialog
{
    Q_OBJECT

public:
    explicit HistoryForm(const QLocale &locale = QLocale::system(), Clock clock = currentMoment);
    ~HistoryForm() override;

    // Writes the loaded snapshots and the pending entry, then analyses again. The user is told
    // what the write has to tell, or why it failed; the old file is then unchanged.
    Result<Written, WriteFailure> WriteToFile();

    // The history store, as the other windows reach it.
    const HistoryStore &store() const { return m_store; }
    HistoryStore &store() { return m_store; }
    qint16 quantity() const { return m_store.quantity(); }
    bool NoData() const { return m_noData; }
    qint16 per1_index() const { return m_per1Index; }
    qint16 per2_index() const { return m_per2Index; }

    // Loads History.ini and shows its figures and lists, as "Проанализировать" does.
    void analyze();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The analysis of History.ini, read whole, without the merge of sync engines' copies that
    // analyze() makes first.
    void analyzeHistory();
    // Reads Books.ini for the snapshots loaded, or for none; the design's books when it cannot
    // be read, which m_booksFault then tells.
    void readBooks(bool historyLoaded);
    // Shows what a write of History.ini has to tell: what became of the file, then its failure.
    void tellOfWrite(const Result<Written, WriteFailure> &result);
    void createControls();
    // Tells why the analysis found no history it can use and forgets the loaded one.
    void dropHistory(const QString &message);
    void forgetHistory();
    // The same, then asks for the initial values in the entry window. When `backupMayHelp` and
    // History.ini.bak holds a history, the message says so and offers to restore it; restored, the
    // analysis runs again instead.
    void failAnalysis(const Failure<Unusable> &problem, bool backupMayHelp);
    void fillLists();
    // Shows one of the four figures of the history, or none.
    static void showFigure(QLabel *figure, const QString &text);
    void showAddForm();
    void exitProgram();
    void closeOtherWindows();
    void choosePeriodStart(int position);
    void choosePeriodEnd(int position);
    // Both ends of the period are chosen.
    void showChosenPeriod();
    void deleteChosenSnapshot();
    void showPeriodStats();
    AddForm *addForm();

    HistoryStore m_store;
    BookTimeline m_books;
    QString m_booksFault;
    bool m_noData = false;
    qint16 m_per1Index = 0;
    qint16 m_per2Index = 0;
    bool m_per1Chosen = false;
    bool m_per2Chosen = false;
    QPointer<AddForm> m_addForm;
    QPointer<PeriodStats> m_periodStats;

    QLabel *TotalRec = nullptr;
    QLabel *Period = nullptr;
    QLabel *TotalPagesRead = nullptr;
    QLabel *Remain = nullptr;
    QComboBox *PeriodList1 = nullptr;
    QComboBox *PeriodList2 = nullptr;
    QComboBox *DateList = nullptr;
    QPushButton *PeriodStatsShow = nullptr;
    QPushButton *PeriodStatsDelete = nullptr;
    QPushButton *AddFormShow = nullptr;
    QPushButton *AnalyzeStart = nullptr;
    QPushButton *Command3 = nullptr;
    HistoryChart *m_chart = nullptr;
    Announcement *m_announcement = nullptr;
    // The lists' items, read from m_store; declared after it, so that they go first and the
    // lists let go of them before the store is gone.
    SnapshotDatesModel m_period1Items{m_store, 0};
    SnapshotDatesModel m_period2Items{m_store, 1};
    SnapshotDatesModel m_dateItems{m_store, 1};
};
