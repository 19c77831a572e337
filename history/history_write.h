// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/clock.h"
#include "history/regular_file.h"
#include "history/result.h"
#include "history/snapshot.h"

#include <QLocale>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>

// How History.ini is replaced. What every write keeps, whatever became of the folder since the
// analysis:
// - Nothing is lost. Every snapshot that History.ini holds when the write begins is still on disk
//   after it, in History.ini, History.ini.bak or a set-aside file, and so is every snapshot that
//   the store holds when History.ini no longer loads or is gone. A file that changed and still
//   loads is the truth: a new snapshot goes after its snapshots, a deletion, a restore or a merge
//   is not made. A file that changed and no longer loads is set aside (unless it is empty) and
//   the loaded history is written instead.
// - The analysed history is never only in memory: where something other than a regular file
//   stands at History.ini, the history with the change is written beside it under a dated name.
// - The backup is always a history that loads: History.ini.bak is made only from a file whose
//   snapshots the write builds on, never from an empty, damaged or unreadable one. A backup that
//   loads, found by a write from no history (after a start that could not use History.ini), is
//   kept under a dated name too, so that the backups of the writes after it do not replace it.
// - A file that cannot be read is no change: nothing is set aside and nothing written.
// - Nothing but a regular file is opened at History.ini, its lock and Qt's marks beside it, its
//   backup or a temporary name, so no pipe, device or folder there can hold the program up.
// - One write at a time among the copies of the program (WriteLock). A lock that cannot be made
//   stops the write, unless the folder refuses every new file and the write's own failure says so.
// - A write killed at any moment leaves the old or the new history in History.ini, and the next
//   write finishes what it left: it makes the staged backup the backup, and removes a new file
//   left under its temporary name. A file set aside gets its new name while History.ini still
//   holds it, and the new file then replaces History.ini in one rename: the folder is never
//   without History.ini. A write that fails takes back the names it made.
// - Every name is relative to the current folder, so any folder works, whatever its name or depth.
// - The user is told the truth of each of these, with the system's own reason for a failure, and
//   that a written file may not survive a power cut when its folder could not be synced.

// The file that holds the history, in the current folder.
inline const QString kHistoryFileName = QStringLiteral("History.ini");

// One write of a file (History.ini, Books.ini) at a time among the copies of the program: a lock
// file beside it, named as the file with ".lock" after it. A lock left by a program that was
// killed does not block the next write.
class WriteLock
{
public:
    explicit WriteLock(const QString &path);
    // Takes the lock, waiting a little for a copy that holds it; once it is held, what killed
    // copies left beside the file (Qt's marks, new files under a temporary name) is removed. In
    // a folder that takes no new file no lock can be made, nor any write: that is no failure
    // here, and the write's own failure tells why. A failure's text says which copy holds the
    // lock, what stands at the lock's name, why it cannot be removed and what to remove, or why
    // it could not be made.
    Result<void> lock();

    // For the tests: `pause` runs once, the next time a copy has read a dead copy's lock that Qt
    // could not remove and is about to remove it, so that another copy can come in between.
    static void pauseBeforeRemovingADeadLock(std::function<void()> pause);

private:
    // After a first try that failed: a running copy's lock is waited for, a dead copy's that Qt
    // could not remove (it opens the lock for writing before removing it) is removed here.
    Result<void> takeOver();
    void clearWhatKilledCopiesLeft();

    QString m_path;
    QLockFile m_file;
};

// Why a write of History.ini did not come off; the failure's text is the whole of what the user
// is told: why, and where the history is.
enum class WriteFailure {
    NotWritten,  // the file was not written: the lock, a file that cannot be read, a full history, a failed save
    Changed,     // a deletion, a restore or a merge over a file that changed since it was read and still loads
};

// What a write of History.ini that came off has to tell the user.
struct Written
{
    // In this order: what became of a file that changed, what was set aside, the backup that
    // could not be kept, a folder that may not have reached the disk.
    QStringList notices;
    // The file was no longer what the last load found.
    bool historyChanged = false;
};

// The history a write builds on: the snapshots in memory, and what History.ini held when they were
// read or last written, which the write compares the file with. When the snapshots hold the file
// as it was read or written, its bytes are theirs, shared with them. A write that comes off leaves
// both as the file now is.
struct LoadedHistory
{
    SnapshotList snapshots;
    FileRead file = FileContent{};
};

// Replaces History.ini by `history`'s snapshots followed by `entry`. A changed file that loads is
// read into `history` first and `entry` goes after its snapshots; a failure's text is the whole of
// what the user is told. `locale` reads a changed file, `clock` dates the names of the files kept aside.
Result<Written, WriteFailure> writeWithEntry(LoadedHistory &history, const SnapshotList &entry,
                                             const QLocale &locale, const Clock &clock);
// Replaces History.ini by `history`'s snapshots without snapshot `x`, one of them. A file changed
// since the analysis that still loads is left as it is, and nothing is deleted.
Result<Written, WriteFailure> writeWithout(LoadedHistory &history, qint16 x, const QLocale &locale,
                                           const Clock &clock);

// Replaces History.ini by `merged`: `history`'s snapshots with those of other versions of the file
// merged into them. A file changed since `history` was read that still loads holds another
// writer's history: it is left as it is, with its backup, and nothing is merged into it.
Result<Written, WriteFailure> writeMerged(LoadedHistory &history, const SnapshotList &merged, const QLocale &locale,
                                          const Clock &clock);

// The history that History.ini.bak holds.
struct BackupContent
{
    SnapshotList snapshots;
};

// Reads History.ini.bak; a failure's text says why it is no history to restore.
Result<BackupContent> readBackup(const QLocale &locale);
// Puts the history of History.ini.bak in History.ini's place, as a write of that history: with the
// lock, a History.ini that could not be used set aside first, and `history` brought to it.
Result<Written, WriteFailure> restoreBackup(LoadedHistory &history, const QLocale &locale, const Clock &clock);

// The name of the file that keeps the history from before the last write.
QString backupName(const QString &path);
