// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>

class HistoryStore;

// The items of a drop-down list of snapshots: the date-time texts of a run of consecutive
// snapshots, read from the store as the list shows them. Copied out as text, a history of 32767
// snapshots would fill three lists with some 98,000 texts at every analysis.
class SnapshotDatesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Item k will be snapshot `firstSnapshot` + k.
    SnapshotDatesModel(const HistoryStore &store, int firstSnapshot);

    // From now on the list holds `count` items, none when it is below 1. It must hold none while
    // the store loads, since its items are read from the store.
    void setCount(int count);

    // Without the two virtual calls of the general check: opening a list asks the index of every
    // item, 32,766 of them, to lay it out.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const HistoryStore &m_store;
    int m_firstSnapshot;
    int m_count = 0;
};
