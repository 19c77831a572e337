// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/history_chart.h"

#include "forms/form_design.h"
#include "history/text_forms.h"

#include <QHelpEvent>
#include <QPainter>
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

// How far from the pointer, in pixels, a point still counts as under it.
constexpr int kReach = 3;

} // namespace

HistoryChart::HistoryChart(const HistoryStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"HistoryChart"_s);
    setFont(smallFont());
    hide();
}

QRect HistoryChart::plotArea() const
{
    // Fixed margins, so that the columns stay the same whatever figures a history has.
    const QFontMetrics metrics(font());
    const int left = metrics.horizontalAdvance(kWidestPages) + 4;
    return rect().adjusted(left, metrics.height() / 2, -1, -metrics.height() - 2);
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
    setVisible(!m_model.isEmpty());
    update();
}

void HistoryChart::clear()
{
    m_shaded.reset();
    m_model.clear();
    hide();
}

void HistoryChart::shade(qint16 start, qint16 end)
{
    m_shaded = m_model.span(start, end);
    update();
}

int HistoryChart::heightOf(const QRect &plot, double pages) const
{
    const int range = m_model.greatest() - m_model.least();
    if (range == 0)
        return plot.center().y();
    return plot.bottom() - int(std::lround((pages - m_model.least()) * (plot.height() - 1) / range));
}

void HistoryChart::paintEvent(QPaintEvent *)
{
    if (m_model.isEmpty())
        return;
    QPainter painter(this);
    const QRect plot = plotArea();
    painter.fillRect(plot, palette().base());
    if (m_shaded)
        painter.fillRect(plot.left() + m_shaded->first, plot.top(), m_shaded->second - m_shaded->first + 1,
                         plot.height(), QColor(255, 224, 128));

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
    painter.setPen(QPen(QColor(0, 0, 160), 1));
    painter.drawLines(lines);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));

    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int valueWidth = plot.left() - 3;
    painter.drawText(QRect(0, plot.top() - metrics.height() / 2, valueWidth, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, TextForms::integerText(m_model.greatest()));
    painter.drawText(QRect(0, plot.bottom() - metrics.height() / 2, valueWidth, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, TextForms::integerText(m_model.least()));
    const QRect dates(plot.left(), plot.bottom() + 2, plot.width(), metrics.height());
    painter.drawText(dates, Qt::AlignLeft | Qt::AlignTop, m_store.dateText(0));
    painter.drawText(dates, Qt::AlignRight | Qt::AlignTop, m_store.dateText(m_store.last_index()));
}

bool HistoryChart::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // Escaped and marked as rich text, so that a date line that looks like HTML shows as it
        // stands.
        QToolTip::showText(help->globalPos(), u"<p style='white-space:pre'>"_s + text.toHtmlEscaped() + u"</p>"_s,
                           this);
    }
    return true;
}

QString HistoryChart::toolTipAt(QPoint position) const
{
    const QRect plot = plotArea();
    if (m_model.isEmpty() || position.y() < plot.top() || position.y() > plot.bottom())
        return {};
    // The pages at the pointer's height, to pick among the snapshots of a crowded column.
    const int range = m_model.greatest() - m_model.least();
    const double pages = m_model.least() + double(plot.bottom() - position.y()) * range / std::max(1, plot.height() - 1);
    const auto snapshot = m_model.snapshotAt(position.x() - plot.left(), pages, kReach);
    if (!snapshot)
        return {};
    return m_store.dateText(qint16(*snapshot)) + u": прочитано "_s + TextForms::integerText(m_model.pagesOf(*snapshot))
           + u" стр."_s;
}
