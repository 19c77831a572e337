// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// A file that was saved.
struct Saved
{
    // The folder's sync after the rename: until the folder reaches the disk, a power cut can bring
    // the old file back. A failure's text is the system's reason.
    Result<void, Plain> folderSynced;
};

// Replaces the file at `path` by `pieces`, one after another, as a whole: they go to a temporary file beside it, which
// is flushed to disk and renamed over the old one, so a failure leaves the old file as it was.
// The new file keeps the old one's owner, group and mode as far as the system allows, and the
// folder is synced after the rename. A failure's text is the reason, the system's where it gave one.
Result<Saved, Plain> saveFile(const QString &path, const QList<QByteArrayView> &pieces);

// A file-size limit (ulimit -f) ends a process that writes past it with SIGXFSZ, before any error
// can be told. Ignoring the signal makes such a write fail like any other: the old file stays and
// the user is told why. Called once at start.
void letWritesFailPastTheFileSizeLimit();

// The system's words for the error number `error`, as the user's messages quote them.
QString systemErrorText(int error);
