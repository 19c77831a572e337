// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/date_text.h"
#include "history_fixtures.h"
#include "test_folder.h"
#include "ui/add_form.h"
#include "ui/history_form.h"
#include "ui/period_stats.h"
#include "window_driver.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace WindowDriver;
using FormDesign::arrayName;

namespace {

// Measures in pixels whether the texts of the program's windows fit into their controls. A
// measuring function for each kind of control returns the width of a text and the room for it;
// fitOf chooses among them, and misfit turns the result into a failure message. The main, entry
// and statistics windows are opened once in initTestCase and shared by the tests that find them
// through window(). The last test changes fonts, so it opens windows of its own and leaves the
// shared ones as they were.
const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale american(QLocale::English, QLocale::UnitedStates);

// The widest date-time the program writes: two-digit day, month and hour, and 58 seconds.
QString widestDate(const QLocale &locale)
{
    return dateTimeText(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 58)), locale);
}

// How wide a text is in the control's font, and how wide the room its style leaves for it.
struct Fit
{
    // A text fits when this is no greater than the room; equal widths still fit.
    int text = 0;
    int room = 0;
};

Fit labelFit(const QLabel *label, const QString &text)
{
    // The contents rectangle leaves out the label's frame and contents margins, so only the part
    // meant for text counts as room.
    return {label->fontMetrics().horizontalAdvance(text), label->contentsRect().width()};
}

Fit buttonFit(const QPushButton *button, const QString &text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    // A style may lay out a default button differently, so the option has to say so for the
    // contents rectangle to match the button on screen.
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return {button->fontMetrics().horizontalAdvance(text), room.width()};
}

Fit frameFit(const QGroupBox *frame, const QString &text)
{
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = text;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The style sizes the title's place to its text: that place must end within the frame.
    const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    // QRect::right() is the last pixel inside, so one is added to get the end: a title at x 8, 40
    // wide, has right() 47 and ends at 48. Here the "text" of the fit includes the space before
    // the title, which is why it is compared with the frame's full width.
    return {title.right() + 1, frame->width()};
}

Fit boxFit(const QLineEdit *box, const QString &text)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    // initFrom copies only what is common to all widgets; the frame's width has to be set by hand,
    // as the style takes it off the contents rectangle.
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    room = room.marginsRemoved(box->textMargins());
    // A line edit keeps two pixels clear on either side of its text.
    return {box->fontMetrics().horizontalAdvance(text), room.width() - 4};
}

Fit listFit(const QComboBox *list, const QString &text)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    // The style places the edit field according to these two settings, and the field leaves out
    // the part taken by the arrow.
    option.editable = false;
    option.frame = true;
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    // The item's text is drawn a pixel inside the field on either side.
    return {list->fontMetrics().horizontalAdvance(text), field.width() - 2};
}

// The fit of `text` in the control, or nothing for a control that shows no text.
std::optional<Fit> fitOf(const QWidget *control, const QString &text)
{
    // The casts also accept subclasses, such as a text box derived from QLineEdit. None of the
    // five classes derives from another, so the order of the tests does not matter.
    if (auto *label = qobject_cast<const QLabel *>(control))
        return labelFit(label, text);
    if (auto *button = qobject_cast<const QPushButton *>(control))
        return buttonFit(button, text);
    if (auto *frame = qobject_cast<const QGroupBox *>(control))
        return frameFit(frame, text);
    if (auto *box = qobject_cast<const QLineEdit *>(control))
        return boxFit(box, text);
    if (auto *list = qobject_cast<const QComboBox *>(control))
        return listFit(list, text);
    return std::nullopt;
}

// A combo box gets an empty string here although fitOf can measure one, so everyCaptionFits passes
// lists over; their texts are given explicitly in widestValuesFit_data.
QString shownText(const QWidget *control)
{
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<const QPushButton *>(control))
        return button->text();
    if (auto *frame = qobject_cast<const QGroupBox *>(control))
        return frame->title();
    if (auto *box = qobject_cast<const QLineEdit *>(control))
        return box->text();
    return {};
}

// A control's name for a failure: its object name, or its text and that of its frame when the
// design leaves it unnamed.
QString describe(const QWidget *control)
{
    const QString name = control->objectName().isEmpty() ? u"«%1»"_s.arg(shownText(control)) : control->objectName();
    const QString frame = control->parentWidget() ? control->parentWidget()->objectName() : QString();
    // The parts are window, parent and control. A control placed directly in its window repeats
    // the window's name, as in "HistoryForm/HistoryForm/Label3".
    return control->window()->objectName() + u'/' + frame + u'/' + name;
}

// Why `text` does not fit into `control`; empty when it fits.
QString misfit(const QWidget *control, const QString &text)
{
    // A control of a kind that fitOf does not know is reported as a failure too, so a row that
    // names the wrong control cannot pass unmeasured.
    const std::optional<Fit> fit = fitOf(control, text);
    if (!fit)
        return describe(control) + u" shows no text"_s;
    // A text of 40 pixels fits in 40; one of 41 is reported.
    if (fit->text > fit->room)
        return u"%1: «%2» needs %3 pixels in %4"_s.arg(describe(control), text).arg(fit->text).arg(fit->room);
    return {};
}

} // namespace

class TextFitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowsHaveTheirFaces_data();
    void windowsHaveTheirFaces();
    void everyCaptionFits();
    void widestValuesFit_data();
    void widestValuesFit();
    void captionsLeaveAGap_data();
    void captionsLeaveAGap();

private:
    QWidget *window(const QString &name) const;

    // Declared before the windows, so it is destroyed after them and the folder outlasts the forms
    // opened over it.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<HistoryForm> m_history;
    // A guarded pointer, not an owner: it becomes null by itself when the entry window is
    // destroyed.
    QPointer<AddForm> m_entry;
    // Built on the store of m_history, so it is created after that form and released before it.
    std::unique_ptr<PeriodStats> m_period;
};

// The order matters: the folder and its history file come first, then the main form that analyses
// the history, and then the two windows that depend on that form. If a check fails here, Qt Test
// runs none of the test slots but still calls cleanupTestCase, where resetting an empty pointer
// does nothing.
void TextFitTest::initTestCase()
{
    failTheTestOnAFailedStep();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::twoSnapshots()));
    m_history = std::make_unique<HistoryForm>(russian, Fixtures::lateEvening);
    m_history->analyze();
    // The entry window as the user opens it, pre-filled from the history.
    click(m_history.get(), u"AddFormShow"_s);
    m_entry = openWindow<AddForm>(u"AddForm"_s);
    QVERIFY(m_entry);
    m_period = std::make_unique<PeriodStats>(m_history->store(), [] { return PeriodChoice{}; });
}

void TextFitTest::cleanupTestCase()
{
    m_period.reset();
    // The main window closes the entry window with it.
    m_history.reset();
    // Comparing the text itself with an empty one puts whatever is left over into the failure
    // message. The wait processes events, so deletions still pending can finish.
    QTRY_COMPARE(leftOverWindows(), QString());
}

QWidget *TextFitTest::window(const QString &name) const
{
    // All three windows must be alive, since each is asked for its name without a null check.
    // initTestCase sees to that before any test runs.
    for (QWidget *window : std::initializer_list<QWidget *>{m_history.get(), m_entry.data(), m_period.get()}) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

void TextFitTest::windowsHaveTheirFaces_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::newRow("main window") << u"HistoryForm"_s << u"Label3"_s << u"Liberation Sans"_s << false;
    QTest::newRow("figure") << u"HistoryForm"_s << u"Period"_s << u"Liberation Sans"_s << false;
    for (const QString &list : {u"PeriodList1"_s, u"PeriodList2"_s, u"DateList"_s})
        QTest::newRow(qPrintable(list)) << u"HistoryForm"_s << list << u"Liberation Sans Narrow"_s << false;
    QTest::newRow("entry window") << u"AddForm"_s << u"AddEntry"_s << u"Liberation Sans"_s << false;
    QTest::newRow("pages box") << u"AddForm"_s << u"PagesRead(0)"_s << u"Liberation Sans Narrow"_s << false;
    QTest::newRow("statistics") << u"PeriodStats"_s << u"Label1"_s << u"Liberation Sans Narrow"_s << false;
    QTest::newRow("statistics button") << u"PeriodStats"_s << u"Command1"_s << u"Liberation Sans Narrow"_s << false;
    QTest::newRow("pages") << u"PeriodStats"_s << u"PagesTotal(5)"_s << u"Liberation Sans Narrow"_s << false;
    // The only row that expects a bold face; bold text is usually wider, so the shares have to be
    // measured in it.
    QTest::newRow("share") << u"PeriodStats"_s << u"Percent(0)"_s << u"Liberation Sans Narrow"_s << true;
}

// The fit is measured in the faces the windows get: a missing face would make it measure
// another one, so the faces themselves are checked first.
void TextFitTest::windowsHaveTheirFaces()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    // The fetched string hides the method of the same name, hence the explicit this.
    const QWidget *shown = control(this->window(window), name);
    QVERIFY(shown);
    // QFont holds the family that was asked for, QFontInfo the one actually found, so only the
    // latter reveals a substitute.
    const QFontInfo face(shown->font());
    QVERIFY2(face.family() == family,
             qPrintable(u"%1 has %2 instead of %3: is fonts-liberation installed?"_s.arg(name, face.family(), family)));
    QCOMPARE(face.bold(), bold);
    // The size is in pixels and so depends on the screen's resolution: 8.25 points at 96 dots per
    // inch make 8.25 × 96 / 72 = 11.
    QCOMPARE(face.pixelSize(), 11);
}

void TextFitTest::everyCaptionFits()
{
    for (const QString &name : {u"HistoryForm"_s, u"AddForm"_s, u"PeriodStats"_s}) {
        const QWidget *shownWindow = window(name);
        QVERIFY2(shownWindow, qPrintable(name + u" is not open"_s));
        int measured = 0;
        for (const QWidget *shown : shownWindow->findChildren<QWidget *>()) {
            // Measuring an empty text only asks whether the control is of a kind that fitOf knows.
            // Containers and other kinds are skipped, as are controls that show nothing at the
            // moment.
            if (!fitOf(shown, {}) || shownText(shown).isEmpty())
                continue;
            const QString failure = misfit(shown, shownText(shown));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            ++measured;
        }
        // Every window shows captions: none measured is a window made without its controls.
        QVERIFY2(measured > 0, qPrintable(name + u": no caption measured"_s));
    }
}

void TextFitTest::widestValuesFit_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const auto row = [](const QString &window, const QString &name, const QString &text) {
        // The tag joins the control and the text, so a failed row names both.
        QTest::addRow("%s %s", qPrintable(name), qPrintable(text)) << window << name << text;
    };
    row(u"HistoryForm"_s, u"TotalRec"_s, u"32767"_s);
    // The minus sign makes this a character longer than 32767, so the negative end is the wider
    // one.
    row(u"HistoryForm"_s, u"TotalPagesRead"_s, u"-32768"_s);
    row(u"HistoryForm"_s, u"Remain"_s, u"-65535"_s);
    for (const QLocale &locale : {russian, american}) {
        const QString date = widestDate(locale);
        // One arg call replaces both places marked %1, so the widest date stands at both ends of
        // the period.
        row(u"HistoryForm"_s, u"Period"_s, u"С %1 по %1"_s.arg(date));
        for (const QString &list : {u"PeriodList1"_s, u"PeriodList2"_s, u"DateList"_s})
            row(u"HistoryForm"_s, list, date);
    }
    row(u"PeriodStats"_s, u"PeriodRead"_s, u"-32768"_s);
    for (int book = 0; book < kBookCount; ++book) {
        for (const QString &kind : {u"PagesRead"_s, u"PagesTotal"_s}) {
            // arrayName gives the name of one control of an array, such as "PagesRead(0)". Each
            // book's controls get rows of their own, as their widths may differ.
            row(u"AddForm"_s, arrayName(kind, book), u"-32768"_s);
            row(u"PeriodStats"_s, arrayName(kind, book), u"-32768"_s);
        }
        row(u"AddForm"_s, arrayName(u"Rating"_s, book), u"10"_s);
        row(u"PeriodStats"_s, arrayName(u"Rating"_s, book), u"10"_s);
        // The shares are tried with a decimal comma and with a point, because the two characters
        // may differ in width.
        for (const QString &share : {u"+-100%"_s, u"+100%"_s, u"+-99,9%"_s, u"+-99.9%"_s})
            row(u"PeriodStats"_s, arrayName(u"Percent"_s, book), share);
    }
}

void TextFitTest::widestValuesFit()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QWidget *shown = control(this->window(window), name);
    QVERIFY(shown);
    // The text is only measured against the control, never set in it. The shared windows therefore
    // keep their contents, and American dates can be tried on a form made with the Russian locale.
    const QString failure = misfit(shown, text);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}


void TextFitTest::captionsLeaveAGap_data()
{
    QTest::addColumn<QFont>("font");
    QTest::newRow("the design's") << FormDesign::designFont();
    // Where the design's face is missing, as fontconfig's common stand-ins.
    for (const QString &family : {u"DejaVu Sans"_s, u"DejaVu Serif"_s}) {
        QFont font(family);
        font.setPointSizeF(8.25);
        QTest::newRow(qPrintable(family)) << font;
    }
    QFont larger = FormDesign::designFont();
    // At 96 dots per inch, 11 points are about 14.7 pixels, a third more than 8.25 points, which
    // tries the layout with enlarged text.
    larger.setPointSizeF(11);
    QTest::newRow("the design's at 11 points") << larger;
}

// Every caption shows whole, and its text ends at least a pixel before the control it names, in
// any font the windows are given.
void TextFitTest::captionsLeaveAGap()
{
    QFETCH(QFont, font);
    // Without this, a family that is not installed would be replaced silently and the row would
    // measure some other font.
    QVERIFY2(QFontInfo(font).family() == font.family(), qPrintable(font.family() + u" is not installed"_s));
    TestFolder folder;
    QVERIFY(TestFolder::write(kHistoryFileName, Fixtures::twoSnapshots()));
    HistoryForm history(russian, Fixtures::lateEvening);
    history.analyze();
    click(&history, u"AddFormShow"_s);
    QPointer<AddForm> entry = openWindow<AddForm>(u"AddForm"_s);
    QVERIFY(entry);
    // Declared after the history form whose store it is given, so it is destroyed first.
    PeriodStats period(history.store(), [] { return PeriodChoice{}; });
    int captions = 0;
    for (QWidget *window : std::initializer_list<QWidget *>{&history, entry.data(), &period}) {
        // A font set on a window passes to its children except for the properties they set
        // themselves, so the widths below are taken from each caption's own font metrics.
        window->setFont(font);
        for (const QLabel *caption : window->findChildren<QLabel *>()) {
            // The buddy is the control a label names. A label without one has no neighbour to keep
            // clear of and is not counted.
            const QWidget *named = caption->buddy();
            if (!named)
                continue;
            ++captions;
            const int text = caption->fontMetrics().horizontalAdvance(caption->text());
            QVERIFY2(text <= caption->contentsRect().width(),
                     qPrintable(u"%1: «%2» needs %3 pixels in %4"_s.arg(describe(caption), caption->text())
                                    .arg(text)
                                    .arg(caption->contentsRect().width())));
            // The caption and its control may have different parents, so both positions are
            // converted to window coordinates. A caption starting at 10 with 50 pixels of text
            // fills 10 to 59, so the end is 60; the control must begin at 61 or later, which
            // leaves pixel 60 clear.
            const int end = caption->mapTo(window, caption->contentsRect().topLeft()).x() + text;
            const int next = named->mapTo(window, QPoint()).x();
            QVERIFY2(end < next, qPrintable(u"%1: «%2» ends at %3, %4 begins at %5"_s.arg(describe(caption), caption->text())
                                               .arg(end)
                                               .arg(describe(named))
                                               .arg(next)));
        }
    }
    // Labels that had lost their buddies would be skipped above and the test would pass without
    // measuring them. At least 21 must have been counted over the three windows.
    QVERIFY(captions > 20);
    entry->close();
}

QTEST_MAIN(TextFitTest)
#include "tst_text_fit.moc"
