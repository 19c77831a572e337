#pragma once

#include <QByteArray>
#include <QString>

// The outcome of replacing a file: on failure, what went wrong in words.
struct SaveResult
{
    bool ok = true;
    QString errorText;
};

// Replaces the file at `path` by `bytes` as a whole: they go to a temporary file beside it, which
// is flushed to disk and renamed over the old one, so a failure leaves the old file as it was.
SaveResult saveFile(const QString &path, const QByteArray &bytes);
