// SPDX-License-Identifier: GPL-3.0-or-later
#include "plain_reader.h"

#include <QFile>

namespace PlainReader {

std::optional<History> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The slices taken below point into this array, so the bytes have to stay with the history
    // that is returned.
    History history{file.readAll(), {}};
    const QByteArrayView bytes(history.bytes);
    history.snapshots.reserve(std::size_t(bytes.size() / 90)); // about 90 bytes a snapshot
    qsizetype at = 0;
    // An empty file gives a history without snapshots, not a failure.
    while (at < bytes.size()) {
        Snapshot snapshot;
        for (int line = 0; line < 19; ++line) {
            const qsizetype end = bytes.indexOf('\r', at);
            if (end < 0)
                return std::nullopt;
            const QByteArrayView text = bytes.sliced(at, end - at);
            bool number = true;
            if (line < 12)
                snapshot.pages[line] = text.toShort(&number);
            else
                snapshot.texts[line - 12] = text;
            // An empty line or a number above 32,767 ends the whole read.
            if (!number)
                return std::nullopt;
            // Steps over the CR and the byte after it, which is not looked at.
            at = end + 2;
        }
        history.snapshots.push_back(snapshot);
    }
    return history;
}

} // namespace PlainReader
