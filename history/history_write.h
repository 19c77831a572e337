// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"
#include "history/save_file.h"

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// What stands at a path: the program reads and replaces only regular files.
enum class EntryKind { Missing, File, Folder, Pipe, Device, Socket, Other };

// What stands at `path`, following symbolic links, without opening it.
EntryKind entryKind(const QString &path);

// The kind in words for the user's messages: "папка", "именованный канал"...
QString entryKindName(EntryKind kind);

// What stands at a path, and the bytes of a file there as a read found them.
struct FileContent
{
    EntryKind kind = EntryKind::Missing;
    QByteArray bytes;  // File alone: the whole file
    bool same = false;  // the file holds the bytes it was compared with; `bytes` are then left empty
};

// Why a regular file could not be read.
enum class ReadFailure {
    CannotOpen,  // the file is there but cannot be opened
    CannotRead,  // the file opened but does not read to its end
};
// A read's outcome: what stands at the path, or the failure of a regular file that is there,
// whose text is the system's reason ("Permission denied").
using FileRead = Result<FileContent, ReadFailure>;

// Reads the regular file at `path` whole. Anything else that stands there (a pipe, which would
// block the read for good, or a device) is never opened.
FileRead readRegularFile(const QString &path);
// The same, for a file that is expected to hold `expected`: they are compared as the file is read,
// and its bytes are kept only when they differ.
FileRead readChangedRegularFile(const QString &path, QByteArrayView expected);

enum class LockFailure {
    HeldByAnother,  // a running copy holds it
    Blocked,        // something no copy holds stands at the lock's name and cannot be taken over
    CannotCreate,   // the folder takes no new file: the write that follows fails and says why
};

// One write of History.ini at a time among the copies of the program: a lock file beside it. A
// lock left by a program that was killed does not block the next write.
class WriteLock
{
public:
    explicit WriteLock(const QString &path);
    // Takes the lock, waiting a little for a copy that holds it; a failure's text says which copy
    // holds it, or what stands at the lock's name, why it cannot be removed and what to remove.
    Result<void, LockFailure> lock();

private:
    // After a first try that failed: a running copy's lock is waited for, a dead copy's that Qt
    // could not remove (it opens the lock for writing before removing it) is removed here.
    Result<void, LockFailure> takeOver();
    void clearMarksOfKilledCopies();

    QLockFile m_file;
};

// Why a write of History.ini did not come off.
enum class WriteFailure {
    HeldByAnother,   // a running copy holds the lock
    Blocked,         // the lock cannot be taken or removed
    NotAFile,        // something other than a file or a folder stands in the file's place
    Unreadable,      // the file cannot be read, which is no change: nothing may go over it
    Changed,         // a deletion over a file that changed since the analysis and still loads
    Full,            // the history holds as many snapshots as the file can
    CannotSetAside,  // a file that does not load could not be moved out of the way
    NotWritten,      // the new file could not be written; the old one stays
};

// A write of History.ini in progress: it holds the lock, knows whether the file is still what the
// last load found, and replaces the file keeping the old one as History.ini.bak.
class HistoryWrite
{
public:
    // Takes the lock, finishes what a write killed before it left, and compares what stands at
    // `path` now with the bytes the last load found there; without them (no file was there, or it
    // could not be read) any file that stands there now is a change. A failure's text is the
    // reason alone, for the caller's sentence: the lock is another copy's or cannot be taken,
    // something other than a file or a folder stands in the file's place, or the file cannot be
    // read.
    static Result<HistoryWrite, WriteFailure> begin(const QString &path, std::optional<QByteArrayView> loadedBytes);

    // The file as it stands now when it is another than the last load found; nothing when it is
    // the same, or gone (the loaded history is then the only copy, and writing it loses nothing),
    // or a folder (left to the write, which names it). Taken once, so that its bytes do not stay
    // in memory beside the new file's.
    std::optional<FileContent> takeChange() { return std::exchange(m_change, std::nullopt); }

    // Replaces the file by `pieces`, one after another. With `keepBackup`, given only when the file
    // that stands at the path is a history that loads, that file becomes History.ini.bak in place
    // of an earlier one, but only once the new file is in place: a failed write leaves the folder
    // as it was.
    Result<void, SaveFailure> replace(const QList<QByteArrayView> &pieces, bool keepBackup);
    // After a replace() that came off: why the old file could not become the backup, or the empty
    // text.
    QString backupProblem() const { return m_backupProblem; }

private:
    explicit HistoryWrite(const QString &path);
    // Takes the lock and finishes a killed write.
    Result<void, WriteFailure> lock();
    // Takes what stands at the path now, compared with the last load.
    Result<HistoryWrite, WriteFailure> look(FileRead current) &&;

    QString m_path;
    std::unique_ptr<WriteLock> m_lock;
    std::optional<FileContent> m_change;
    QString m_backupProblem;
};

// The name of the file that keeps the history from before the last write.
QString backupName(const QString &path);
// The name under which the old file waits, during a write, to become the backup.
QString stagedBackupName(const QString &path);
