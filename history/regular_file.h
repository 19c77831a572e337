// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What stands at a path: the program reads and replaces only regular files.
enum class EntryKind { Missing, File, Folder, Pipe, Device, Socket, Other };

// What stands at a path, as the system tells it without opening it.
struct Entry
{
    EntryKind kind = EntryKind::Missing;
    qint64 size = 0;  // a regular file's length
};

// What stands at `path`, following symbolic links. Nothing there, or a name on the way that is no
// folder, is Missing; a failure's text is the system's reason why it cannot be told (a folder on
// the way that may not be entered, a loop of links, a failing disk).
Result<Entry> entryAt(const QString &path);

// The kind in words for the user's messages: "папка", "именованный канал"...
QString entryKindName(EntryKind kind);

// What stands at a path, and the bytes of a file there as a read found them.
struct FileContent
{
    EntryKind kind = EntryKind::Missing;
    QByteArray bytes;  // File alone: the whole file
    bool same = false;  // the file holds the bytes it was compared with; `bytes` are then left empty
};

// A read's outcome: what stands at the path, or the failure of a regular file that is there to
// open or to read to its end, whose text is the system's reason ("Permission denied").
using FileRead = Result<FileContent>;

// Reads the regular file at `path` whole. Anything else that stands there (a pipe, which would
// block the read for good, or a device) is never opened.
FileRead readRegularFile(const QString &path);
// The same, for a file that is expected to hold `expected`: they are compared as the file is read,
// and its bytes are kept only when they differ.
FileRead readChangedRegularFile(const QString &path, QByteArrayView expected);
