// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/history_chart_model.h"

#include <QAccessible>
#include <QWidget>

// The main window's picture of the pages read over the whole history, with the chosen period
// shaded and the least and greatest pages and the first and last date written at its ends. It
// stays hidden while there is nothing to draw. With the focus, ←, →, Home and End move a marker
// from snapshot to snapshot, which tells its date and pages as the tooltip does; a screen reader
// hears what the chart shows in its description, and each move of the marker.
class HistoryChart : public QWidget
{
    Q_OBJECT

public:
    // `books` says which book each slot holds; both must outlive the chart.
    HistoryChart(const HistoryStore &store, const BookTimeline &books, QWidget *parent);
    ~HistoryChart() override;

    // Draws the store's history afresh and unshaded, after an analysis.
    void refresh();
    // The same after the analysis that follows the program's own write, which made `edit`.
    void refresh(const HistoryEdit &edit);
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
    // The marker's id with a screen reader; 0 until the marker is first placed.
    QAccessible::Id markerId() const { return m_markerId; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Shows the model as laid out anew, unshaded and unmarked.
    void showLaidOut();
    // The plot with its border: the plot area and a pixel round it.
    QRect frameArea() const;
    int heightOf(const QRect &plot, double pages) const;
    // The plot's background, shading, line, marker and border.
    void paintPlot(QPainter &painter, const QRect &frame, const QRect &plot) const;
    // The dotted outline that shows the focus, a pixel wide round the whole chart.
    QRegion focusOutline() const;
    // The snapshot whose tooltip the pointer at `position` shows, if any.
    std::optional<int> snapshotAt(QPoint position) const;
    void mark(int snapshot);
    void showToolTip(QPoint globalPosition, const QString &text);
    // Tells a screen reader what the chart shows: its dates, its least and greatest pages and the
    // period chosen.
    void describe();

    const HistoryStore &m_store;
    HistoryChartModel m_model;
    std::optional<std::pair<int, int>> m_shaded;
    std::optional<std::pair<qint16, qint16>> m_shadedSnapshots;
    std::optional<int> m_marked;
    // The marker as a screen reader knows it, once it has been placed.
    QAccessible::Id m_markerId = 0;
};
