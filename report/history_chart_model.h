// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "books/book_timeline.h"
#include "history/history_store.h"

#include <optional>
#include <utility>
#include <vector>

// One pixel column of the chart: the run of snapshots that falls in it and their pages read.
struct ChartColumn
{
    int first = -1;  // the first snapshot in the column; -1 for a column without one
    int last = -1;
    qint64 least = 0;
    qint64 greatest = 0;
    qint64 firstPages = 0;  // the first and last snapshot's pages, where the line joins its neighbours
    qint64 lastPages = 0;

    bool empty() const { return first < 0; }
};

// The main window's chart of the pages read over the history, laid out in pixel columns once per
// analysis, so that drawing it and pointing at it do not slow down as the history grows. The pages of
// a snapshot are the pages read of all books so far: the first snapshot's over the six books and
// those read from it to the snapshot as every figure counts them (pagesReadOver), in full (a sum
// beyond 16 bits is drawn as it is), the books replaced on the way included, so that the line does
// not drop where a new book begins.
class HistoryChartModel
{
public:
    // Lays the store's history out over `columns` columns: by time when every date text reads as
    // a date, none goes back and the last is less than 68 years after the first, by snapshot
    // number otherwise. Fewer than two snapshots leave nothing to draw. The store must outlive
    // the model, or its next build.
    void build(const HistoryStore &store, int columns);
    void clear();
    // Which book each slot holds, for the builds that follow; the design's books until then. The
    // timeline must outlive the model, or its next build.
    void setBooks(const BookTimeline &books) { m_books = &books; }

    bool isEmpty() const { return m_columns.empty(); }
    bool byTime() const { return m_byTime; }
    const std::vector<ChartColumn> &columns() const { return m_columns; }
    qint64 least() const { return m_least; }
    qint64 greatest() const { return m_greatest; }
    // The first snapshot at the least and at the greatest pages.
    int leastAt() const { return m_leastAt; }
    int greatestAt() const { return m_greatestAt; }
    int snapshots() const { return m_snapshots; }
    // The pages read of all books so far at a snapshot.
    qint64 pagesOf(int snapshot) const;
    // The column that snapshot `snapshot` is drawn in.
    int columnOf(int snapshot) const;

    // The first and last column of the period between two snapshots in either order; nothing when
    // either is not in the history.
    std::optional<std::pair<int, int>> span(int start, int end) const;
    // The snapshot nearest in time, or by number, to the point `column` of the columns (a
    // fraction between two); nothing while there is nothing laid out.
    std::optional<int> snapshotNearest(double column) const;

private:
    // Places the store's snapshots, at least two, in `columns` columns: by m_moments when there
    // are any, by number otherwise.
    void layOut(int columns);
    qint64 pagesAt(int snapshot) const;

    std::vector<ChartColumn> m_columns;
    // The store laid out last, which the model reads the pages from rather than keeping a copy.
    const HistoryStore *m_store = nullptr;
    const BookTimeline *m_books = &BookTimeline::design();
    int m_snapshots = 0;
    // The moment of every snapshot in seconds from the first's, when every date reads, none goes
    // back and the history is not too long; empty otherwise.
    std::vector<qint32> m_moments;
    bool m_byTime = false;
    qint64 m_least = 0;
    qint64 m_greatest = 0;
    int m_leastAt = 0;
    int m_greatestAt = 0;
};
