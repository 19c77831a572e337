// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/history_chart_model.h"

#include "history/date_text.h"
#include "report/history_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A history longer than this, in seconds from its first moment (68 years), has a mistyped year
// rather than the reading of a lifetime, and is drawn by snapshot number; within it, a moment
// takes half the memory.
constexpr qint64 kLongestTimeline = std::numeric_limits<qint32>::max();

// Puts the moment of each snapshot into `moments`, in seconds from the first's, when every date
// reads, none goes back and the history is not longer than kLongestTimeline; leaves it empty
// otherwise.
void readTimeline(const HistoryStore &store, std::vector<qint32> &moments)
{
    const DateReader reader(store.locale(), store.clock());
    moments.clear();
    const std::optional<qint64> first = reader.secondsOfFileText(store.dateBytes(0));
    if (!first)
        return;
    for (int snapshot = 0; snapshot < store.quantity(); ++snapshot) {
        const std::optional<qint64> moment = reader.secondsOfFileText(store.dateBytes(qint16(snapshot)));
        const qint64 offset = moment ? *moment - *first : -1;
        if (!moment || offset > kLongestTimeline || (!moments.empty() && offset < moments.back())) {
            moments.clear();
            return;
        }
        moments.push_back(qint32(offset));
    }
}

} // namespace

void HistoryChartModel::build(const HistoryStore &store, int columns)
{
    clear();
    const int count = store.quantity();
    if (count < 2 || columns < 1)
        return;
    m_store = &store;
    m_snapshots = count;
    m_moments.reserve(count);
    readTimeline(store, m_moments);
    layOut(columns);
}

void HistoryChartModel::layOut(int columns)
{
    const int count = snapshots();
    // A history whose moments are all the same has no time to spread it over.
    m_byTime = !m_moments.empty() && m_moments.back() > m_moments.front();
    m_columns.assign(columns, {});
    m_least = m_greatest = pagesAt(0);
    m_leastAt = m_greatestAt = 0;
    for (int snapshot = 0; snapshot < count; ++snapshot) {
        const qint64 pages = pagesAt(snapshot);
        ChartColumn &shown = m_columns[columnOf(snapshot)];
        if (shown.empty()) {
            shown = {snapshot, snapshot, pages, pages, pages, pages};
        } else {
            shown.last = snapshot;
            shown.least = std::min(shown.least, pages);
            shown.greatest = std::max(shown.greatest, pages);
            shown.lastPages = pages;
        }
        if (pages < m_least) {
            m_least = pages;
            m_leastAt = snapshot;
        }
        if (pages > m_greatest) {
            m_greatest = pages;
            m_greatestAt = snapshot;
        }
    }
}

qint64 HistoryChartModel::pagesOf(int snapshot) const
{
    // The store may have changed since the layout, until the analysis lays it out again.
    if (!m_store || snapshot < 0 || snapshot >= m_store->quantity())
        return 0;
    return pagesAt(snapshot);
}

qint64 HistoryChartModel::pagesAt(int snapshot) const
{
    // Drawn from the first snapshot's pages, so that the line's rise to the last snapshot is the
    // history's pages read.
    return sumOverBooks(m_store->pagesRead(0)) + pagesReadOver(m_books->span(*m_store, 0, qint16(snapshot)));
}

int HistoryChartModel::columnOf(int snapshot) const
{
    const qint64 at = m_byTime ? qint64(m_moments[snapshot]) - m_moments.front() : snapshot;
    const qint64 last = m_byTime ? qint64(m_moments.back()) - m_moments.front() : snapshots() - 1;
    // Rounded to the nearest column, a half up, in whole numbers: within 31 bits each, their
    // product with a column count cannot overflow.
    return int((2 * at * qint64(m_columns.size() - 1) + last) / (2 * last));
}

void HistoryChartModel::clear()
{
    m_columns.clear();
    m_store = nullptr;
    m_snapshots = 0;
    m_moments.clear();
    m_byTime = false;
    m_least = m_greatest = 0;
    m_leastAt = m_greatestAt = 0;
}

std::optional<std::pair<int, int>> HistoryChartModel::span(int start, int end) const
{
    if (start < 0 || end < 0 || start >= snapshots() || end >= snapshots())
        return std::nullopt;
    return std::minmax(columnOf(start), columnOf(end));
}

std::optional<int> HistoryChartModel::snapshotNearest(double column) const
{
    if (isEmpty())
        return std::nullopt;
    const double share = std::clamp(column / std::max<qsizetype>(1, qsizetype(m_columns.size()) - 1), 0.0, 1.0);
    if (!m_byTime)
        return int(std::lround(share * (snapshots() - 1)));
    const double moment = share * (m_moments.back() - m_moments.front()) + m_moments.front();
    const auto later = std::lower_bound(m_moments.begin(), m_moments.end(), moment);
    if (later == m_moments.begin())
        return 0;
    if (later == m_moments.end())
        return snapshots() - 1;
    // Of the two snapshots around the moment, the nearer; the earlier of two as near.
    const auto earlier = later - 1;
    return int((moment - *earlier <= *later - moment ? earlier : later) - m_moments.begin());
}
