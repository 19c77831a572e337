// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/history_chart_model.h"

#include <QWidget>

// The main window's picture of the pages read over the whole history, with the chosen period
// shaded and the least and greatest pages and the first and last date written at its ends. It
// stays hidden while there is nothing to draw.
class HistoryChart : public QWidget
{
    Q_OBJECT

public:
    HistoryChart(const HistoryStore &store, QWidget *parent);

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
    // Where the pages are plotted, inside the widget; the rest holds the small figures.
    QRect plotArea() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Shows the model as laid out anew, unshaded.
    void showLaidOut();
    int heightOf(const QRect &plot, double pages) const;
    QString toolTipAt(QPoint position) const;

    const HistoryStore &m_store;
    HistoryChartModel m_model;
    std::optional<std::pair<int, int>> m_shaded;
};
