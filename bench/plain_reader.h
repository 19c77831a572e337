// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// History.ini read in the plainest code that keeps to its layout, for the benchmark's floor of
// ReadFromFile: what any load of the same bytes has to do at the least.
namespace PlainReader {

// One snapshot: its six pages read and six totals, then its six ratings and its date-time as
// slices of the file's bytes, line ends left off.
struct Snapshot
{
    std::array<qint16, 12> pages{};
    std::array<QByteArrayView, 7> texts;
};

// A history read: the file's bytes and the snapshots that point into them.
struct History
{
    QByteArray bytes;
    std::vector<Snapshot> snapshots;
};

// The file at `path` read whole and split into snapshots of 19 lines, each line ending at CR with
// a LF after it; nothing when the file cannot be read, a line is missing or a pages line is no
// plain number.
std::optional<History> read(const QString &path);

} // namespace PlainReader
