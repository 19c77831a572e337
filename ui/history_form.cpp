// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/history_form.h"

#include "books/books_merge.h"
#include "forms/announcement.h"
#include "forms/message.h"
#include "history/codepage.h"
#include "history/conflict_merge.h"
#include "history/text_forms.h"
#include "report/history_analysis.h"
#include "ui/add_form.h"
#include "ui/history_chart.h"
#include "ui/period_stats.h"
#include "ui/date_drop_down.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>

using namespace Qt::StringLiterals;
using FormDesign::place;
using FormDesign::placeButton;
using FormDesign::placeFrame;
using FormDesign::placeLabel;
using FormDesign::twipsRect;

namespace {

// What the analysis says of a History.ini that is not a file, which it never opens.
QString notAFileText(const QString &reason)
{
    return reason
           + u" Brevikon его не открывает и не заменяет: уберите его оттуда или переименуйте и нажмите "
             u"«Проанализировать»."_s;
}

// A list that drops down below itself, a few items high and as wide as the list, as the
// design's lists do. Menu-like styles (Fusion among them) instead size the popup to all of its
// items, measuring every text at each opening.
class DropDownBelowStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A drop-down list of snapshot dates: choice from the list only, unsorted, disabled until the
// first analysis. A history holds up to 32766 items, so nothing may measure them one by one:
// the list's size is fixed by the design, its items all have the same height and its popup
// does not size itself to them.
QComboBox *placeDateList(QWidget *parent, const QString &name, const QRect &designRect, SnapshotDatesModel &items,
                         QLabel *caption)
{
    auto *list = place<DateDropDown>(parent, name, designRect);
    list->setCaption(caption);
    // Qt's own popup list is a QListView, kept rather than replaced by one of the program's own.
    // Its rows are all one height, so that it opens without measuring each date first.
    qobject_cast<QListView *>(list->view())->setUniformItemSizes(true);
    list->setEditable(false);
    list->setEnabled(false);
    list->setFont(FormDesign::valueFont());
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *style = new DropDownBelowStyle(QApplication::style()->name());
    style->setParent(list);
    list->setStyle(style);
    list->setModel(&items);
    return list;
}

// The first message of an analysis that could not use History.ini: the design's message when
// there is no file; otherwise, in one line, what is wrong with it and what becomes of it, and
// what the backup holds when it holds a history.
QString unusableHistoryText(const Failure<Unusable> &problem, const std::optional<BackupContent> &backup = std::nullopt)
{
    QString text = problem.text + u' ';
    if (problem.kind == Unusable::SetAsideFirst)
        text += u"Файл оставлен как есть; перед первой записью он будет целиком сохранён под другим именем. "_s;
    if (!backup)
        return text + u"Введите начальные значения."_s;
    const SnapshotList &snapshots = backup->snapshots;
    return text
           + u"В резервной копии %1 %2 записей, последняя от %3. Нажмите «Восстановить», чтобы вернуть историю из "
             u"неё, или OK, чтобы ввести начальные значения."_s.arg(backupName(kHistoryFileName))
                 .arg(snapshots.size())
                 .arg(Codepage::decode(snapshots.histtime(snapshots.size() - 1)));
}

} // namespace

HistoryForm::HistoryForm(const QLocale &locale, Clock clock) : m_store(locale, std::move(clock))
{
    FormDesign::setUpWindow(this, u"HistoryForm"_s, u"History"_s, QSize(6945, 4875));
    FormDesign::moveToDesignPlace(this, QPoint(4320, 3705));
    createControls();

    connect(AnalyzeStart, &QPushButton::clicked, this, &HistoryForm::analyze);
    connect(AddFormShow, &QPushButton::clicked, this, &HistoryForm::showAddForm);
    connect(Command3, &QPushButton::clicked, this, &HistoryForm::exitProgram);
    connect(PeriodList1, &QComboBox::activated, this, &HistoryForm::choosePeriodStart);
    connect(PeriodList2, &QComboBox::activated, this, &HistoryForm::choosePeriodEnd);
    connect(DateList, &QComboBox::activated, PeriodStatsDelete, [this] { PeriodStatsDelete->setEnabled(true); });
    connect(PeriodStatsDelete, &QPushButton::clicked, this, &HistoryForm::deleteChosenSnapshot);
    connect(PeriodStatsShow, &QPushButton::clicked, this, &HistoryForm::showPeriodStats);
}

HistoryForm::~HistoryForm()
{
    closeOtherWindows();
}

void HistoryForm::createControls()
{
    auto *frame = placeFrame(this, u"Frame1"_s, u"Анализ файла статистики"_s, twipsRect(120, 0, 6735, 4335));

    // Each figure is labelled by its caption, so that a screen reader says what it counts.
    const auto placeFigure = [frame](const QString &captionName, const QString &caption, const QString &name, int top) {
        QLabel *captionLabel = FormDesign::placeCaption(frame, captionName, caption, twipsRect(120, top, 1575, 255));
        QLabel *figure = placeLabel(frame, name, {}, twipsRect(1680, top, 3975, 255));
        captionLabel->setBuddy(figure);
        showFigure(figure, {});
        return figure;
    };
    TotalRec = placeFigure(u"Label1"_s, u"Всего записей:"_s, u"TotalRec"_s, 240);
    Period = placeFigure(u"Label2"_s, u"За период:"_s, u"Period"_s, 480);
    TotalPagesRead = placeFigure(u"Label3"_s, u"Страниц прочитано:"_s, u"TotalPagesRead"_s, 720);
    Remain = placeFigure(u"Label4"_s, u"Осталось:"_s, u"Remain"_s, 960);

    // The chart fills the frame's empty middle, clear of Remain above and Label5 below.
    m_chart = new HistoryChart(m_store, m_books, frame);
    m_chart->setGeometry(8, 86, 433, 140);

    // Once a date is chosen, a screen reader names a list by it: the description still tells
    // the three lists apart.
    QLabel *periodCaption = FormDesign::placeCaption(frame, u"Label5"_s, u"Выберите период:"_s, twipsRect(120, 3480, 1455, 255));
    PeriodList1 = placeDateList(frame, u"PeriodList1"_s, twipsRect(1680, 3480, 1935, 315), m_period1Items, periodCaption);
    FormDesign::nameField(periodCaption, PeriodList1, u"Выберите период: начало"_s);
    PeriodList1->setAccessibleDescription(u"начало периода"_s);
    FormDesign::placeDash(frame, u"Line1"_s, QRect(FormDesign::pixels(3600), FormDesign::pixels(3600) - 1,
                                                   FormDesign::pixels(3840 - 3600), 3));
    PeriodList2 = placeDateList(frame, u"PeriodList2"_s, twipsRect(3840, 3480, 1815, 315), m_period2Items, periodCaption);
    PeriodList2->setAccessibleName(u"Выберите период: конец"_s);
    PeriodList2->setAccessibleDescription(u"конец периода"_s);
    PeriodStatsShow = placeButton(frame, u"PeriodStatsShow"_s, u"Показать"_s, twipsRect(5640, 3480, 975, 315));
    PeriodStatsShow->setEnabled(false);
    QLabel *deleteCaption =
        FormDesign::placeCaption(frame, u"Label6"_s, u"Удалить промежуточную запись:"_s, twipsRect(120, 3840, 2775, 255));
    DateList = placeDateList(frame, u"DateList"_s, twipsRect(2760, 3840, 2895, 315), m_dateItems, deleteCaption);
    FormDesign::nameField(deleteCaption, DateList, u"Удалить промежуточную запись"_s);
    DateList->setAccessibleDescription(u"запись для удаления"_s);

    // On the window itself, over the frame's lower right corner, under "Показать".
    PeriodStatsDelete = placeButton(this, u"PeriodStatsDelete"_s, u"Удалить"_s, twipsRect(5760, 3840, 975, 315));
    PeriodStatsDelete->setEnabled(false);
    AddFormShow = placeButton(this, u"AddFormShow"_s, u"Добавить запись"_s, twipsRect(120, 4440, 1935, 375));
    AddFormShow->setEnabled(false);
    AnalyzeStart = placeButton(this, u"AnalyzeStart"_s, u"Проанализировать"_s, twipsRect(2160, 4440, 2655, 375));
    AnalyzeStart->setDefault(true);
    Command3 = placeButton(this, u"Command3"_s, u"Выход"_s, twipsRect(4920, 4440, 1935, 375));
    m_announcement = new Announcement(this);
}

Result<Written, WriteFailure> HistoryForm::WriteToFile()
{
    Result<Written, WriteFailure> result = m_store.WriteToFile();
    tellOfWrite(result);
    if (!result)
        return result;
    analyze();
    // The entry window closes now: the Enters that follow its own analyse again, where on
    // "Добавить запись" they would open a second entry window.
    AnalyzeStart->setFocus();
    return result;
}

void HistoryForm::tellOfWrite(const Result<Written, WriteFailure> &result)
{
    if (!result) {
        showWarning(this, result.text());
        return;
    }
    for (const QString &notice : result->notices)
        showWarning(this, notice);
}

void HistoryForm::analyze()
{
    // What a sync engine kept of another computer's history and books goes into the files before
    // they are read.
    const Result<ConflictMerge, ConflictMergeFailure> merged =
        mergeConflictCopies(m_store.locale(), m_store.clock());
    const Result<BooksMerge> booksMerged = mergeBooksCopies(m_store.locale(), m_store.clock());
    analyzeHistory();
    // The history's own result comes first: the books only change what its figures are of.
    if (!m_booksFault.isEmpty()) {
        showWarning(this, u"Список книжек %1 не прочитан: %2. Пока он не исправлен, показаны книжки программы; "
                          u"файл оставлен как есть."_s.arg(BookShelf::kFileName, m_booksFault));
    }
    // One message of all that a merge did.
    QStringList told{conflictMergeText(merged), booksMergeText(booksMerged)};
    told.removeAll(QString());
    if (!told.isEmpty())
        showWarning(this, told.join(u"\n\n"_s));
}

void HistoryForm::readBooks(bool historyLoaded)
{
    Result<BookShelf> shelf = BookShelf::load(m_store.locale(), m_store.clock());
    m_booksFault = shelf ? QString() : shelf.text();
    BookShelf read = shelf ? std::move(*shelf) : BookShelf();
    m_books = historyLoaded ? BookTimeline(std::move(read), m_store) : BookTimeline(std::move(read));
}

void HistoryForm::analyzeHistory()
{
    // New lists withdraw the choices made in the old ones.
    for (SnapshotDatesModel *items : {&m_period1Items, &m_period2Items, &m_dateItems})
        items->setCount(0);
    m_per1Chosen = false;
    m_per2Chosen = false;
    // A disabled button hands the focus on to the next control, for the next Enter to press: the
    // default button takes it instead.
    if (focusWidget() == PeriodStatsShow || focusWidget() == PeriodStatsDelete)
        AnalyzeStart->setFocus();
    PeriodStatsShow->setEnabled(false);
    PeriodStatsDelete->setEnabled(false);

    const HistoryFile::LoadResult loaded = m_store.ReadFromFile();
    readBooks(loaded.ok());
    const Result<HistorySummary, Unusable> analysis = analyzeLoaded(m_store, loaded, m_books);
    if (!analysis && analysis.kind() == Unusable::NotAFile) {
        // Nothing may be set aside or written in place of what stands there.
        dropHistory(notAFileText(analysis.text()));
        AddFormShow->setEnabled(false);
        return;
    }
    if (!analysis) {
        if (analysis.kind() == Unusable::Empty)
            showFigure(TotalRec, TextForms::integerText(m_store.quantity()));
        // A file that cannot be read is not touched, by a restore either.
        failAnalysis(analysis.failure(), loaded || loaded.kind() != HistoryFile::LoadFailure::Unreadable);
        return;
    }
    const HistorySummary &summary = *analysis;
    showFigure(TotalRec, summary.records);
    showFigure(Period, summary.period);
    showFigure(TotalPagesRead, summary.pagesRead);
    showFigure(Remain, summary.remaining);
    m_chart->refresh();
    fillLists();
    PeriodList1->setEnabled(true);
    PeriodList2->setEnabled(true);
    DateList->setEnabled(true);
    AddFormShow->setEnabled(true);
    m_noData = false;
    // What an analysis, a new snapshot or a deletion has made of the history.
    m_announcement->say(u"Всего записей: "_s + summary.records);
}

void HistoryForm::showFigure(QLabel *figure, const QString &text)
{
    figure->setText(text);
    // An empty figure would be named after its caption, which a screen reader has just said.
    figure->setAccessibleName(text.isEmpty() ? u"пусто"_s : QString());
}

void HistoryForm::dropHistory(const QString &message)
{
    forgetHistory();
    showWarning(this, message);
}

void HistoryForm::forgetHistory()
{
    m_chart->clear();
    m_store.forget();
    m_books = BookTimeline(m_books.shelf());
    m_noData = true;
}

void HistoryForm::failAnalysis(const Failure<Unusable> &problem, bool backupMayHelp)
{
    std::optional<BackupContent> backup;
    if (backupMayHelp) {
        if (Result<BackupContent> read = m_store.readBackup())
            backup = std::move(read).value();
    }
    forgetHistory();
    if (backup && askWithWarning(this, unusableHistoryText(problem, backup), u"Восстановить"_s)) {
        const Result<Written, WriteFailure> restored = m_store.restoreBackup();
        tellOfWrite(restored);
        if (restored) {
            // The history analysed now is the restored one; Books.ini's fault, if any, is told
            // once, by the analysis that came to this.
            analyzeHistory();
            return;
        }
    } else if (!backup) {
        showWarning(this, unusableHistoryText(problem));
    }
    // The entry window loads with its design values when NoData is already set.
    addForm()->disableCancel();
    m_addForm->show();
    m_addForm->raise();
    m_addForm->activateWindow();
}

void HistoryForm::fillLists()
{
    // Period start: snapshots 0 to n-2; end: 1 to n-1; deletion: 1 to n-2.
    const int count = m_store.quantity();
    m_period1Items.setCount(count - 1);
    m_period2Items.setCount(count - 1);
    m_dateItems.setCount(count - 2);
    for (QComboBox *list : {PeriodList1, PeriodList2, DateList})
        list->setCurrentIndex(-1);
}

void HistoryForm::showAddForm()
{
    AddForm *form = addForm();
    form->show();
    form->raise();
    form->activateWindow();
}

AddForm *HistoryForm::addForm()
{
    if (!m_addForm)
        m_addForm = new AddForm(m_store, m_noData, [this] { return WriteToFile().ok(); }, m_books);
    return m_addForm;
}

void HistoryForm::choosePeriodStart(int position)
{
    m_per1Index = qint16(position);
    m_per1Chosen = true;
    if (m_per2Chosen)
        showChosenPeriod();
}

void HistoryForm::choosePeriodEnd(int position)
{
    m_per2Index = qint16(position);
    m_per2Chosen = true;
    if (m_per1Chosen)
        showChosenPeriod();
}

void HistoryForm::showChosenPeriod()
{
    PeriodStatsShow->setEnabled(true);
    m_chart->shade(m_per1Index, qint16(m_per2Index + 1));
}

void HistoryForm::deleteChosenSnapshot()
{
    const int chosen = DateList->currentIndex();
    if (chosen < 0)
        return;
    const Result<Written, WriteFailure> result = m_store.WriteWithout(qint16(chosen + 1));
    tellOfWrite(result);
    if (!result) {
        // A history changed since the analysis is shown anew, for a new choice.
        if (result.kind() == WriteFailure::Changed)
            analyze();
        return;
    }
    analyze();
}

void HistoryForm::showPeriodStats()
{
    const Result<PeriodFigures> figures = periodFigures(
        m_store, qint16(PeriodList1->currentIndex()), qint16(PeriodList2->currentIndex() + 1), m_books);
    if (!figures) {
        showWarning(this, figures.text());
        return;
    }
    if (!m_periodStats)
        m_periodStats = new PeriodStats(m_store, [this] { return PeriodChoice{m_per1Index, m_per2Index}; },
                                        openWithDesktop, m_books);
    m_periodStats->showFigures(*figures);
}

void HistoryForm::exitProgram()
{
    closeOtherWindows();
    close();
}

void HistoryForm::closeOtherWindows()
{
    if (m_addForm)
        m_addForm->close();
    if (m_periodStats)
        m_periodStats->close();
}

void HistoryForm::closeEvent(QCloseEvent *event)
{
    closeOtherWindows();
    FixedDialog::closeEvent(event);
}
