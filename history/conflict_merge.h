// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/clock.h"
#include "history/history_merge.h"
#include "history/result.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the merge of History.ini's conflict copies did, copy by copy.
struct ConflictMerge
{
    // Every conflict copy found, in the order of their names.
    std::vector<HistoryMerge::CopyOutcome> copies;
    // The old History.ini, which held a history, is now the backup.
    bool backupKept = false;
    // What the write has to tell besides: the backup that could not be kept.
    QStringList notices;
    // What became of each copy that was merged, in the order of `copies`: removed, or left, and
    // the failure's text is the user's sentence of why.
    struct Removal
    {
        QString name;
        Result<void> removed;
    };
    std::vector<Removal> removals;
};

enum class ConflictMergeFailure {
    HistoryUnusable,  // History.ini does not load: nothing is merged into it
    NotWritten,       // the merged history could not be written; the failure's text is the write's
    Changed,          // another program wrote History.ini after it was read here: nothing is merged
};

// Merges every conflict copy of History.ini in the current folder that loads into it, as one
// write of the file like any other: under its lock, the old file kept as the backup. Only once the
// merged file is on disk are the merged copies removed, under the lock too, each only while
// History.ini holds every snapshot it holds; a copy that does not load stays as it is. Without
// conflict copies nothing is touched, not even the lock. A failure leaves the file and every copy
// as they were.
Result<ConflictMerge, ConflictMergeFailure> mergeConflictCopies(const QLocale &locale, const Clock &clock);

// For the tests: `pause` runs once, the next time copies have been read and merged, before the
// merged history is written or any copy removed, so that another program can write History.ini
// in between.
void pauseAfterMergingCopies(std::function<void()> pause);

// What the user is told of a merge, or of its failure, in one message; the empty text when there
// were no conflict copies.
QString conflictMergeText(const Result<ConflictMerge, ConflictMergeFailure> &merge);
