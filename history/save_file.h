// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// A file that was saved.
struct Saved
{
    // The folder's sync after the rename: until the folder reaches the disk, a power cut can bring
    // the old file back. A failure's text is the system's reason.
    Result<void> folderSynced;

    // What the user is told of the save besides: that a power cut may bring the old file back,
    // when the folder did not reach the disk; nothing when it did. `file` is what the message
    // calls the file after its first word, "Файл": "истории History.ini".
    QStringList notices(const QString &file) const;
};

// Replaces the file at `path` by `pieces`, one after another, as a whole: they go to a temporary file beside it, which
// is flushed to disk and renamed over the old one, so a failure leaves the old file as it was.
// The new file keeps the old one's owner, group and mode as far as the system allows, and the
// folder is synced after the rename. A failure's text is the reason, the system's where it gave one.
Result<Saved> saveFile(const QString &path, const QList<QByteArrayView> &pieces);

// A file-size limit (ulimit -f) ends a process that writes past it with SIGXFSZ, before any error
// can be told. Ignoring the signal makes such a write fail like any other: the old file stays and
// the user is told why. Called once at start.
void letWritesFailPastTheFileSizeLimit();

// Writes all of `bytes` to the open file `descriptor`. A short write is followed by another for the
// rest: that one fails with the system's reason (a full disk, a file-size limit), which the short
// write alone does not tell.
Result<void> writeAll(int descriptor, QByteArrayView bytes);

// The system's words for the error number `error`, as the user's messages quote them.
QString systemErrorText(int error);
