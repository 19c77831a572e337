// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/history_chart_model.h"

#include <QAccessible>
#include <QHash>
#include <QWidget>

// The main window's picture of the pages read over the whole history, with the chosen period
// shaded and the least and greatest pages and the first and last date written at its ends. It
// stays hidden while there is nothing to draw. With the focus, ←, →, Home, End, PageUp and
// PageDown move a marker from snapshot to snapshot, which tells its date and pages as the tooltip
// does. To a screen reader the chart is a list of its snapshots, each an item named as its
// tooltip, with what the chart shows in its description; the marked item has the focus.
class HistoryChart : public QWidget
{
    Q_OBJECT

public:
    // `books` says which book each slot holds; both must outlive the chart.
    HistoryChart(const HistoryStore &store, const BookTimeline &books, QWidget *parent);
    ~HistoryChart() override;

    // Draws the store's history afresh and unshaded, after an analysis.
    void refresh();
    // Leaves the space empty, after an analysis that failed.
    void clear();
    // Shades the period between two snapshots, in either order.
    void shade(qint16 start, qint16 end);

    const HistoryChartModel &model() const { return m_model; }
    // The columns shaded, counted from the plot's left edge.
    std::optional<std::pair<int, int>> shadedColumns() const { return m_shaded; }
    // Where the pages are plotted, inside the widget and inside the plot's border; the rest holds
    // the small figures.
    QRect plotArea() const;
    // The snapshot under the keyboard's marker, if it has been placed since the last analysis.
    std::optional<int> markedSnapshot() const { return m_marked; }
    // What the tooltip and the screen reader say of a snapshot: its date and pages read.
    QString snapshotText(int snapshot) const;
    // The point of a snapshot's pages on the plot.
    QPoint pointOf(int snapshot) const;
    // The snapshot's item, as a screen reader knows it, made when first asked for.
    QAccessible::Id snapshotItem(int snapshot) const;
    // The snapshot whose tooltip the pointer at `position` shows, if any.
    std::optional<int> snapshotAt(QPoint position) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Shows the model as laid out anew, unshaded and unmarked.
    void showLaidOut();
    // The plot with its border, round the plot area and the marker's reach.
    QRect frameArea() const;
    // Where the plot and the small figures round it are drawn, inside the focus's outline.
    QRect figureArea() const;
    int heightOf(const QRect &plot, double pages) const;
    // The plot's background, shading, line, marker and border.
    void paintPlot(QPainter &painter, const QRect &frame, const QRect &plot) const;
    // The dotted outline that shows the focus, a pixel wide round the whole chart.
    QRegion focusOutline() const;
    void mark(int snapshot);
    // How far PageUp and PageDown move the marker: a tenth of the snapshots, at least one.
    int pageStep() const;
    void forgetSnapshotItems();
    void showToolTip(QPoint globalPosition, const QString &text);
    // Tells a screen reader what the chart shows: its dates, its least and greatest pages and the
    // period chosen.
    void describe();

    const HistoryStore &m_store;
    HistoryChartModel m_model;
    std::optional<std::pair<int, int>> m_shaded;
    std::optional<std::pair<qint16, qint16>> m_shadedSnapshots;
    std::optional<int> m_marked;
    // The snapshots' items that a screen reader has asked for or the marker has reached.
    mutable QHash<int, QAccessible::Id> m_snapshotItems;
};
