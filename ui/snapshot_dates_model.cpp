// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/snapshot_dates_model.h"

#include "history/history_store.h"

#include <algorithm>

// Presents consecutive snapshots as a flat list that starts empty, gets its length from setCount
// and asks the store, which must outlive it, for a text only when data() is called.
SnapshotDatesModel::SnapshotDatesModel(const HistoryStore &store, int firstSnapshot)
    : m_store(store), m_firstSnapshot(firstSnapshot)
{
}

void SnapshotDatesModel::setCount(int count)
{
    // The reset makes attached views drop their old indexes and ask for the row count again.
    beginResetModel();
    m_count = std::max(count, 0);
    endResetModel();
}

QModelIndex SnapshotDatesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= m_count || column != 0 || parent.isValid())
        return {};
    return createIndex(row, column);
}

int SnapshotDatesModel::rowCount(const QModelIndex &parent) const
{
    // Items have no children.
    return parent.isValid() ? 0 : m_count;
}

QVariant SnapshotDatesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // With m_firstSnapshot 1, row 0 shows snapshot 1.
    return m_store.dateText(qint16(m_firstSnapshot + index.row()));
}
