// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

#include <functional>

// Where the program reads the time; tests pass their own.
using Clock = std::function<QDateTime()>;

// The local date and time to the second.
inline QDateTime currentMoment()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}
