// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/history_chart.h"

#include "forms/accessible_interface.h"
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

// How far the marker's ring reaches from the point it marks.
constexpr int kMarkerReach = 2;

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

// The period: the highlight a third of the way over the plot, or less where the line would not
// stand out of it by 3:1; lighter than the line on a light palette and darker on a dark one. The
// shade may be faint: the period's edges show it without its hue (periodEdgePen).
QColor shadeColour(const QPalette &palette, const QColor &line)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    const auto mixed = [&](float share) {
        const auto channel = [share](float under, float over) { return under + (over - under) * share; };
        return QColor::fromRgbF(channel(base.redF(), highlight.redF()), channel(base.greenF(), highlight.greenF()),
                                channel(base.blueF(), highlight.blueF()));
    };
    constexpr int kSteps = 8;
    for (int step = kSteps; step > 1; --step) {
        const QColor shade = mixed(float(step) / (3 * kSteps));
        if (contrast(line, shade) >= 3)
            return shade;
    }
    return mixed(1.0f / (3 * kSteps));
}

// The period's edges: dashed, in the text's colour, which stands out of the plot and of the
// faint shade, and unlike the line and the marker's dotted upright.
QPen periodEdgePen(const QPalette &palette)
{
    return QPen(palette.color(QPalette::Text), 1, Qt::DashLine);
}

// A snapshot of the chart, to a screen reader: an item of the chart's list of snapshots, named as
// its tooltip. Each has an interface of its own, so that a move of the marker is a move of the
// focus from one item to another, which a screen reader says; a rename of one item it would not.
class SnapshotItemInterface : public AccessibleListItem
{
public:
    SnapshotItemInterface(HistoryChart *chart, int snapshot) : m_chart(chart), m_snapshot(snapshot) {}

    int snapshot() const { return m_snapshot; }

    bool isValid() const override { return !m_chart.isNull() && m_snapshot < m_chart->model().snapshots(); }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_chart.data()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return m_chart->snapshotText(m_snapshot);
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QPoint point = m_chart->mapToGlobal(m_chart->pointOf(m_snapshot));
        return QRect(point - QPoint(3, 3), QSize(7, 7));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        const bool marked = isValid() && m_chart->markedSnapshot() == m_snapshot;
        state.focused = marked && m_chart->hasFocus();
        state.selected = marked;
        state.invisible = !isValid() || !m_chart->isVisible();
        return state;
    }

private:
    QPointer<HistoryChart> m_chart;
    int m_snapshot;
};

// The chart, to a screen reader: a chart whose items are its snapshots, oldest first; the marked
// one has the focus while the chart has it.
class ChartInterface : public QAccessibleWidget
{
public:
    explicit ChartInterface(HistoryChart *chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

    int childCount() const override { return chart()->model().snapshots(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return QAccessible::accessibleInterface(chart()->snapshotItem(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *item = dynamic_cast<const SnapshotItemInterface *>(child);
        return item && item->parent() == this && item->isValid() ? item->snapshot() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = chart()->mapFromGlobal(QPoint(x, y));
        const std::optional<int> snapshot = chart()->snapshotAt(at);
        return snapshot ? child(*snapshot) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const std::optional<int> marked = chart()->markedSnapshot();
        return chart()->hasFocus() && marked ? child(*marked) : nullptr;
    }

private:
    HistoryChart *chart() const { return static_cast<HistoryChart *>(widget()); }
};

} // namespace

HistoryChart::HistoryChart(const HistoryStore &store, const BookTimeline &books, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    m_model.setBooks(books);
    useAccessibleInterface<HistoryChart, ChartInterface>();
    setObjectName(u"HistoryChart"_s);
    setFont(smallFont());
    setFocusPolicy(Qt::StrongFocus);
    // Inside its frame, a screen reader would otherwise name it after the frame's caption.
    setAccessibleName(u"График прочитанных страниц"_s);
    hide();
}

HistoryChart::~HistoryChart()
{
    forgetSnapshotItems();
}

QAccessible::Id HistoryChart::snapshotItem(int snapshot) const
{
    QAccessible::Id &id = m_snapshotItems[snapshot];
    if (!id)
        id = QAccessible::registerAccessibleInterface(
            new SnapshotItemInterface(const_cast<HistoryChart *>(this), snapshot));
    return id;
}

void HistoryChart::forgetSnapshotItems()
{
    for (const QAccessible::Id id : std::as_const(m_snapshotItems))
        QAccessible::deleteAccessibleInterface(id);
    m_snapshotItems.clear();
}

QRect HistoryChart::frameArea() const
{
    // Fixed margins, so that the columns stay the same whatever figures a history has.
    const QFontMetrics metrics(font());
    const int left = metrics.horizontalAdvance(kWidestPages) + 4;
    return figureArea().adjusted(left, metrics.height() / 2, 0, -metrics.height() - 2);
}

QRect HistoryChart::figureArea() const
{
    // Clear of the focus's outline by a pixel.
    return rect().adjusted(2, 2, -2, -2);
}

QRect HistoryChart::plotArea() const
{
    // Inside the border, so that the border never hides the line at its least or greatest pages,
    // nor the marker's ring round the first or the last snapshot.
    return frameArea().marginsRemoved(QMargins(1, 1, 1, 1) + kMarkerReach);
}

void HistoryChart::refresh()
{
    m_model.build(m_store, plotArea().width());
    showLaidOut();
}

void HistoryChart::showLaidOut()
{
    m_shaded.reset();
    m_shadedSnapshots.reset();
    m_marked.reset();
    // The items were of the snapshots as they stood before.
    forgetSnapshotItems();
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
    const double range = double(m_model.greatest() - m_model.least());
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
    const QRect figures = figureArea();
    const int valueWidth = frame.left() - 3 - figures.left();
    painter.drawText(QRect(figures.left(), frame.top() - metrics.height() / 2, valueWidth, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, TextForms::integerText(m_model.greatest()));
    painter.drawText(QRect(figures.left(), frame.bottom() - metrics.height() / 2, valueWidth, metrics.height()),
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
    const QColor line = lineColour(palette());
    if (m_shaded) {
        const int first = plot.left() + m_shaded->first;
        const int last = plot.left() + m_shaded->second;
        painter.fillRect(first, plot.top(), last - first + 1, plot.height(), shadeColour(palette(), line));
        painter.setPen(periodEdgePen(palette()));
        painter.drawLine(first, plot.top(), first, plot.bottom());
        painter.drawLine(last, plot.top(), last, plot.bottom());
    }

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
    painter.setPen(QPen(line, 1));
    painter.drawLines(lines);
    if (m_marked) {
        // A dotted upright through the marked snapshot, and a ring round its point.
        const QPoint point = pointOf(*m_marked);
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawLine(point.x(), plot.top(), point.x(), plot.bottom());
        painter.setPen(QPen(line, 1));
        painter.drawRect(QRect(point - QPoint(kMarkerReach, kMarkerReach), QSize(2 * kMarkerReach, 2 * kMarkerReach)));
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
    case Qt::Key_PageDown:
        mark(m_marked ? std::min(*m_marked + pageStep(), last) : 0);
        break;
    case Qt::Key_PageUp:
        mark(m_marked ? std::max(*m_marked - pageStep(), 0) : last);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

int HistoryChart::pageStep() const
{
    return std::max(m_model.snapshots() / 10, 1);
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
    showToolTip(mapToGlobal(pointOf(snapshot)), snapshotText(snapshot));
    // The snapshot's item takes the focus within the chart.
    QAccessibleEvent focused(QAccessible::accessibleInterface(snapshotItem(snapshot)), QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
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
