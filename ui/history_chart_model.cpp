// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/history_chart_model.h"

#include "history/codepage.h"
#include "history/date_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

// Seconds from the first snapshot to each, when every date reads and none goes back.
std::optional<std::vector<qint64>> timeline(const HistoryStore &store)
{
    // One date that doesn't read, or one earlier than the date before it, gives up the whole
    // timeline, and build() then spaces the snapshots evenly. Equal neighbouring moments are
    // allowed. The store must hold at least one snapshot, or back() below has nothing to return;
    // build() calls this only with two or more.
    const DateReader reader(store.locale(), store.clock());
    Codepage::Decoder decoder;
    std::vector<qint64> seconds;
    seconds.reserve(store.quantity());
    std::optional<qint64> first;
    for (qint16 snapshot = 0; snapshot < store.quantity(); ++snapshot) {
        const std::optional<qint64> moment = reader.seconds(decoder.decode(store.dateBytes(snapshot)));
        if (!moment)
            return std::nullopt;
        if (!first)
            first = moment;
        const qint64 since = *moment - *first;
        if (!seconds.empty() && since < seconds.back())
            return std::nullopt;
        seconds.push_back(since);
    }
    // A history whose moments are all the same has no time to spread it over.
    if (seconds.back() == 0)
        return std::nullopt;
    return seconds;
}

} // namespace

void HistoryChartModel::build(const HistoryStore &store, int columns)
{
    // An early return leaves the model empty, and the resize below yields blank columns only
    // because the old ones are gone.
    clear();
    const int count = store.quantity();
    if (count < 2 || columns < 1)
        return;
    m_pages.reserve(count);
    for (qint16 snapshot = 0; snapshot < count; ++snapshot) {
        const auto &read = store.snapshot(snapshot).pagesRead;
        m_pages.push_back(std::accumulate(read.begin(), read.end(), 0));
    }
    const auto seconds = timeline(store);
    m_byTime = seconds.has_value();
    // Never zero, so the division below is sound: timeline() refuses a history without duration,
    // and count is at least 2.
    const double last = m_byTime ? double(seconds->back()) : double(count - 1);

    m_columns.resize(columns);
    m_columnOf.reserve(count);
    m_least = m_greatest = m_pages.front();
    for (int snapshot = 0; snapshot < count; ++snapshot) {
        const double at = m_byTime ? double((*seconds)[snapshot]) : double(snapshot);
        // The first snapshot lands in column 0 and the last in columns - 1. Spaced evenly,
        // snapshot 1 of 5 over 101 columns gets 1 / 4 * 100 = 25.
        const int column = int(std::lround(at / last * (columns - 1)));
        const int pages = m_pages[snapshot];
        m_columnOf.push_back(column);
        ChartColumn &shown = m_columns[column];
        if (shown.empty()) {
            shown = {snapshot, snapshot, pages, pages, pages, pages};
        } else {
            // Columns never decrease from one snapshot to the next, so a column holds an unbroken
            // run from first to last, which snapshotAt() walks.
            shown.last = snapshot;
            shown.least = std::min(shown.least, pages);
            shown.greatest = std::max(shown.greatest, pages);
            shown.lastPages = pages;
        }
        m_least = std::min(m_least, pages);
        m_greatest = std::max(m_greatest, pages);
    }
}

void HistoryChartModel::clear()
{
    m_columns.clear();
    m_pages.clear();
    m_columnOf.clear();
    m_byTime = false;
    m_least = m_greatest = 0;
}

std::optional<std::pair<int, int>> HistoryChartModel::span(int start, int end) const
{
    if (start < 0 || end < 0 || start >= snapshots() || end >= snapshots())
        return std::nullopt;
    // Puts the columns in order whichever snapshot comes first; two snapshots sharing a column
    // give a pair of equal numbers.
    return std::minmax(m_columnOf[start], m_columnOf[end]);
}

std::optional<int> HistoryChartModel::snapshotAt(int column, double pages, int reach) const
{
    // Searches outwards, left before right: the closest filled column wins, however far its pages
    // are from those asked for.
    for (int distance = 0; distance <= reach; ++distance) {
        for (const int candidate : {column - distance, column + distance}) {
            if (candidate < 0 || candidate >= int(m_columns.size()) || m_columns[candidate].empty())
                continue;
            const ChartColumn &shown = m_columns[candidate];
            int nearest = shown.first;
            for (int snapshot = shown.first + 1; snapshot <= shown.last; ++snapshot) {
                // On a tie the earlier snapshot stays: with 100 and 140 pages, asking at 120 gives
                // the 100.
                if (std::abs(m_pages[snapshot] - pages) < std::abs(m_pages[nearest] - pages))
                    nearest = snapshot;
            }
            return nearest;
        }
    }
    return std::nullopt;
}
