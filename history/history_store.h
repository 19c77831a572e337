// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/clock.h"
#include "history/history_file.h"
#include "history/history_write.h"
#include "history/snapshot.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Why a value asked of or handed to the store could not be taken. The store is left unchanged.
enum class StoreFailure {
    Index,      // a snapshot or book index outside the history
    Conversion, // a value that is not of the key's kind
    Range,      // a page count outside -32768 to 32767
};

// The reading history in memory: the snapshots loaded from History.ini and the pending entry
// that the entry window fills. Values are reached by the keys "histtime", "PagesRead",
// "PagesTotal" and "Rating", snapshot index first, book index second.
class HistoryStore
{
public:
    explicit HistoryStore(const QLocale &locale = QLocale::system(), Clock clock = currentMoment);

    // One stored value as text; an unknown key gives the empty text.
    Result<QString, StoreFailure> GetDataFromArray(QStringView ArrayType, qint16 x, qint16 y) const;
    // One value into the pending entry; an unknown key does nothing.
    Result<void, StoreFailure> AddDataToArray(QStringView ArrayType, qint16 y, const QVariant &DataVar);

    // Loads History.ini from the current folder in place of the loaded snapshots. A failure's text
    // is what the user is told of the file, with the system's reason where it gave one: "Файл
    // истории History.ini есть, но прочитать его нельзя: строка 9 — не число от -32768 до 32767."
    HistoryFile::LoadResult ReadFromFile();
    // Replaces History.ini by the loaded snapshots followed by the pending entry, as writeWithEntry().
    // A failure's text is the whole of what the user is told.
    Result<Written, WriteFailure> WriteToFile();
    // Replaces History.ini by the loaded snapshots without snapshot `x`, one of them.
    Result<Written, WriteFailure> WriteWithout(qint16 x);
    // History.ini.bak, read for an analysis that could not use History.ini.
    Result<BackupContent> readBackup() const { return ::readBackup(m_locale); }
    // Puts History.ini.bak in History.ini's place, as restoreBackup() does.
    Result<Written, WriteFailure> restoreBackup();
    // After an analysis that could not use the file: no snapshots are loaded.
    void forget();

    // The date-time text of snapshot `x`, or the empty text when there is no such snapshot. It
    // never throws, so that a view can ask it from inside Qt's event loop.
    QString dateText(qint16 x) const noexcept;
    // The same text as the file's bytes, for snapshot `x` of the history.
    QByteArrayView dateBytes(qint16 x) const { return m_loaded.snapshots.histtime(x); }
    // The rating of `book` in snapshot `x` of the history, as the file holds it.
    QString rating(qint16 x, int book) const;

    qint16 quantity() const;
    qint16 last_index() const;
    // Snapshot x's page counts; x is one of the history's (see SnapshotList).
    Snapshot snapshot(qint16 x) const;
    // Snapshot x's pages read alone: for the chart, which draws every snapshot's.
    const BookPages &pagesRead(qint16 x) const;
    const QLocale &locale() const { return m_locale; }
    const Clock &clock() const { return m_clock; }

private:
    struct PendingEntry
    {
        std::optional<QDateTime> histtime;
        BookPages pagesRead{};
        BookPages pagesTotal{};
        std::array<QString, kBookCount> rating;
    };

    // Snapshot x's values, and book y's: a failure when either is outside the history.
    Result<void, StoreFailure> checkIndices(qint16 x, qint16 y) const;
    static Result<void, StoreFailure> checkBook(qint16 y);
    Result<qint16, StoreFailure> toPages(const QVariant &value) const;
    // The pending entry as a snapshot of the file.
    SnapshotList pendingSnapshot() const;
    HistoryFile::LoadResult load(FileRead read);

    QLocale m_locale;
    Clock m_clock;
    LoadedHistory m_loaded;
    PendingEntry m_pending;
};
