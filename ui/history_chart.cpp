// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/history_chart.h"

#include "forms/form_design.h"
#include "history/text_forms.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The small figures at the ends of the axes.
QFont smallFont()
{
    QFont font = FormDesign::designFont();
    font.setPointSizeF(6.75);
    return font;
}

// The widest figure of pages: six books of 32768 pages back.
const QString kWidestPages = u"-196608"_s;

// The contrast of two colours as the Web's accessibility guidelines reckon it, from 1 to 21.
double contrast(const QColor &one, const QColor &other)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    // minmax of two values would hand back references to the temporaries; the list form copies.
    const auto [darker, lighter] = std::minmax({luminance(one), luminance(other)});
    return (lighter + 0.05) / (darker + 0.05);
}

// The line takes the palette's highlight, unless that is too faint on the plot (less than the
// 3:1 that a line needs to be seen); then the text's colour, which every palette sets apart
// from its base.
QColor lineColour(const QPalette &palette)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    return contrast(highlight, palette.color(QPalette::Base)) >= 3 ? highlight : palette.color(QPalette::Text);
}

// The period: the highlight a third over the plot, lighter than the line on a light palette and
// darker on a dark one, set apart from both.
QColor shadeColour(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    const auto mixed = [](float under, float over) { return under + (over - under) / 3; };
    return QColor::fromRgbF(mixed(base.redF(), highlight.redF()), mixed(base.greenF(), highlight.greenF()),
                            mixed(base.blueF(), highlight.blueF()));
}

// The keyboard's marker, to a screen reader: a point of the chart, named as its tooltip.
class MarkerInterface : public QAccessibleInterface
{
public:
    explicit MarkerInterface(HistoryChart *chart) : m_chart(chart) {}

    bool isValid() const override { return !m_chart.isNull(); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_chart.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !m_chart || !m_chart->markedSnapshot())
            return {};
        return m_chart->snapshotText(*m_chart->markedSnapshot());
    }

    QRect rect() const override
    {
        if (!m_chart || !m_chart->markedSnapshot())
            return {};
        const QPoint point = m_chart->mapToGlobal(m_chart->pointOf(*m_chart->markedSnapshot()));
        return QRect(point - QPoint(3, 3), QSize(7, 7));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.focused = m_chart && m_chart->hasFocus();
        state.invisible = !m_chart || !m_chart->isVisible();
        return state;
    }

private:
    QPointer<HistoryChart> m_chart;
};

// The chart, to a screen reader: a chart whose one child is the keyboard's marker, once placed.
class ChartInterface : public QAccessibleWidget
{
public:
    explicit ChartInterface(HistoryChart *chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

    int childCount() const override { return marker() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? marker() : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == marker() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *found = marker();
        return found && found->rect().contains(x, y) ? found : nullptr;
    }
    QAccessibleInterface *focusChild() const override { return chart()->hasFocus() ? marker() : nullptr; }

private:
    HistoryChart *chart() const { return static_cast<HistoryChart *>(widget()); }
    QAccessibleInterface *marker() const
    {
        return chart()->markedSnapshot() ? QAccessible::accessibleInterface(chart()->markerId()) : nullptr;
    }
};

QAccessibleInterface *chartInterface(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(HistoryChart::staticMetaObject.className()) && object->isWidgetType())
        return new ChartInterface(static_cast<HistoryChart *>(object));
    return nullptr;
}

} // namespace

HistoryChart::HistoryChart(const HistoryStore &store, const BookTimeline &books, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    m_model.setBooks(books);
    static const bool interfaceKnown = (QAccessible::installFactory(chartInterface), true);
    Q_UNUSED(interfaceKnown);
    setObjectName(u"HistoryChart"_s);
    setFont(smallFont());
    setFocusPolicy(Qt::StrongFocus);
    // Inside its frame, a screen reader would otherwise name it after the frame's caption.
    setAccessibleName(u"График прочитанных страниц"_s);
    hide();
}

HistoryChart::~HistoryChart()
{
    if (m_markerId)
        QAccessible::deleteAccessibleInterface(m_markerId);
}

QRect HistoryChart::frameArea() const
{
    // Fixed margins, so that the columns stay the same whatever figures a history has.
    const QFontMetrics metrics(font());
    const int left = metrics.horizontalAdvance(kWidestPages) + 4;
    return rect().adjusted(left, metrics.height() / 2, -1, -metrics.height() - 2);
}

QRect HistoryChart::plotArea() const
{
    // Inside the border, so that the border never hides the line at its least or greatest pages,
    // nor the first or the last snapshot.
    return frameArea().adjusted(1, 1, -1, -1);
}

void HistoryChart::refresh()
{
    m_model.build(m_store, plotArea().width());
    showLaidOut();
}

void HistoryChart::refresh(const HistoryEdit &edit)
{
    m_model.rebuild(m_store, plotArea().width(), edit);
    showLaidOut();
}

void HistoryChart::showLaidOut()
{
    m_shaded.reset();
    m_shadedSnapshots.reset();
    m_marked.reset();
    setVisible(!m_model.isEmpty());
    describe();
    update();
}

void HistoryChart::clear()
{
    m_model.clear();
    showLaidOut();
}

void HistoryChart::shade(qint16 start, qint16 end)
{
    m_shaded = m_model.span(start, end);
    m_shadedSnapshots = m_shaded ? std::optional(std::minmax(start, end)) : std::nullopt;
    describe();
    update();
}

void HistoryChart::describe()
{
    if (m_model.isEmpty()) {
        setAccessibleDescription({});
        return;
    }
    const auto pagesAt = [this](int snapshot) {
        return TextForms::integerText(m_model.pagesOf(snapshot)) + u" стр. ("_s + m_store.dateText(qint16(snapshot))
               + u')';
    };
    QString text = u"С %1 по %2: меньше всего %3, больше всего %4."_s.arg(
        m_store.dateText(0), m_store.dateText(qint16(m_model.snapshots() - 1)), pagesAt(m_model.leastAt()),
        pagesAt(m_model.greatestAt()));
    if (m_shadedSnapshots) {
        text += u" Выбран период с %1 по %2."_s.arg(m_store.dateText(m_shadedSnapshots->first),
                                                   m_store.dateText(m_shadedSnapshots->second));
    }
    setAccessibleDescription(text);
}

int HistoryChart::heightOf(const QRect &plot, double pages) const
{
    const int range = m_model.greatest() - m_model.least();
    if (range == 0)
        return plot.center().y();
    return plot.bottom() - int(std::lround((pages - m_model.least()) * (plot.height() - 1) / range));
}

QPoint HistoryChart::pointOf(int snapshot) const
{
    const QRect plot = plotArea();
    return QPoint(plot.left() + m_model.columnOf(snapshot), heightOf(plot, m_model.pagesOf(snapshot)));
}

QString HistoryChart::snapshotText(int snapshot) const
{
    return m_store.dateText(qint16(snapshot)) + u": прочитано "_s + TextForms::integerText(m_model.pagesOf(snapshot))
           + u" стр."_s;
}

void HistoryChart::paintEvent(QPaintEvent *event)
{
    if (m_model.isEmpty())
        return;
    QPainter painter(this);
    const QRect frame = frameArea();
    const QRect plot = plotArea();
    // A change of focus repaints the outline alone, which the plot does not reach.
    if (event->region().intersects(frame))
        paintPlot(painter, frame, plot);

    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int valueWidth = frame.left() - 3;
    painter.drawText(QRect(0, frame.top() - metrics.height() / 2, valueWidth, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, TextForms::integerText(m_model.greatest()));
    painter.drawText(QRect(0, frame.bottom() - metrics.height() / 2, valueWidth, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, TextForms::integerText(m_model.least()));
    const QRect dates(frame.left(), frame.bottom() + 2, frame.width(), metrics.height());
    painter.drawText(dates, Qt::AlignLeft | Qt::AlignTop, m_store.dateText(0));
    painter.drawText(dates, Qt::AlignRight | Qt::AlignTop, m_store.dateText(m_store.last_index()));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void HistoryChart::paintPlot(QPainter &painter, const QRect &frame, const QRect &plot) const
{
    painter.fillRect(frame, palette().base());
    if (m_shaded)
        painter.fillRect(plot.left() + m_shaded->first, plot.top(), m_shaded->second - m_shaded->first + 1,
                         plot.height(), shadeColour(palette()));

    // One stroke per column from its least to its greatest pages, joined to the column before.
    QList<QLine> lines;
    const ChartColumn *previous = nullptr;
    int previousX = 0;
    for (int column = 0; column < int(m_model.columns().size()); ++column) {
        const ChartColumn &shown = m_model.columns()[column];
        if (shown.empty())
            continue;
        const int x = plot.left() + column;
        if (previous)
            lines.append(QLine(previousX, heightOf(plot, previous->lastPages), x, heightOf(plot, shown.firstPages)));
        lines.append(QLine(x, heightOf(plot, shown.least), x, heightOf(plot, shown.greatest)));
        previous = &shown;
        previousX = x;
    }
    const QColor line = lineColour(palette());
    painter.setPen(QPen(line, 1));
    painter.drawLines(lines);
    if (m_marked) {
        // A dotted upright through the marked snapshot, and a ring round its point.
        const QPoint point = pointOf(*m_marked);
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawLine(point.x(), plot.top(), point.x(), plot.bottom());
        painter.setPen(QPen(line, 1));
        painter.drawRect(QRect(point - QPoint(2, 2), QSize(4, 4)));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void HistoryChart::keyPressEvent(QKeyEvent *event)
{
    const int last = m_model.snapshots() - 1;
    if (m_model.isEmpty() || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The first key places the marker: → and Home at the first snapshot, ← and End at the last.
    switch (event->key()) {
    case Qt::Key_Home:
        mark(0);
        break;
    case Qt::Key_End:
        mark(last);
        break;
    case Qt::Key_Right:
        mark(m_marked ? std::min(*m_marked + 1, last) : 0);
        break;
    case Qt::Key_Left:
        mark(m_marked ? std::max(*m_marked - 1, 0) : last);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void HistoryChart::focusInEvent(QFocusEvent *)
{
    update(focusOutline());
}

void HistoryChart::focusOutEvent(QFocusEvent *)
{
    update(focusOutline());
}

QRegion HistoryChart::focusOutline() const
{
    return QRegion(rect()).subtracted(rect().adjusted(1, 1, -1, -1));
}

void HistoryChart::mark(int snapshot)
{
    m_marked = snapshot;
    update();
    const QString text = snapshotText(snapshot);
    showToolTip(mapToGlobal(pointOf(snapshot)), text);
    if (!m_markerId)
        m_markerId = QAccessible::registerAccessibleInterface(new MarkerInterface(this));
    // The marker takes the focus within the chart, and says what it marks.
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(0);
    QAccessible::updateAccessibility(&focused);
    QAccessibleEvent named(this, QAccessible::NameChanged);
    named.setChild(0);
    QAccessible::updateAccessibility(&named);
}

void HistoryChart::showToolTip(QPoint globalPosition, const QString &text)
{
    // Escaped and marked as rich text, so that a date line that looks like HTML shows as it stands.
    QToolTip::showText(globalPosition, u"<p style='white-space:pre'>"_s + text.toHtmlEscaped() + u"</p>"_s, this);
}

bool HistoryChart::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const std::optional<int> snapshot = snapshotAt(help->pos());
    if (!snapshot) {
        QToolTip::hideText();
        event->ignore();
    } else {
        showToolTip(help->globalPos(), snapshotText(*snapshot));
    }
    return true;
}

std::optional<int> HistoryChart::snapshotAt(QPoint position) const
{
    // Anywhere over the plot, its border included: the snapshot nearest in time to the pointer.
    if (!frameArea().contains(position))
        return std::nullopt;
    return m_model.snapshotNearest(position.x() - plotArea().left());
}
