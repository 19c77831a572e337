// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <array>

// The six books of the history, numbered 0 to 5.
inline constexpr int kBookCount = 6;

// One recorded moment of the history as the file holds it. The rating and date-time texts
// are kept as the file's bytes, so a rewrite gives them back unchanged.
struct Snapshot
{
    std::array<qint16, kBookCount> pagesRead{};
    std::array<qint16, kBookCount> pagesTotal{};
    std::array<QByteArray, kBookCount> rating;
    QByteArray histtime;
};
