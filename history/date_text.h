// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/clock.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

// The date-time text of a snapshot: written in the user's regional form, and read back in every
// form the program writes.

// The date-time text of a new snapshot: the locale's short date, a blank and its time with
// seconds and an unpadded hour ("19.04.2003 0:03:56" under Russian settings); the date alone
// at exactly midnight. It is always text that Windows-1251 holds and that DateReader reads back
// to the same second: the locale's form with Latin digits and without direction marks where the
// locale's digits are others, and the ISO form ("2026-12-22 5:12:23") where even that has letters
// beyond the code page or does not read back.
QString dateTimeText(const QDateTime &moment, const QLocale &locale);

// Reads a snapshot's date-time text back as a moment, in the forms the program writes: the
// short date and the time with seconds of `locale`; for Qt's system locale, also of each regional
// setting of the session (LC_TIME, then LC_ALL or else LANG, then the first language of LANGUAGE),
// since a history may have been written under any of them; then of Russian settings (the settings
// of existing histories), then ISO ("2003-04-19 0:03:56"). Each form is read also with Latin
// digits and as the date alone, which stands for midnight; a short month name ("19 Apr 2003", as
// the C locale writes) is read too. A two-digit year is read in the century that puts it nearest
// to the clock's today; the clock is read only for such a year, and once, since a test's clock may
// step on each reading. The moment is a wall-clock time without a time zone (kept as UTC), so
// that a day between two texts is always 86400 seconds.
class DateReader
{
public:
    DateReader(const QLocale &locale, Clock clock);

    // The moment of the text, or nothing when no form reads it.
    std::optional<QDateTime> read(QStringView text) const;
    // The same moment as seconds from the start of the calendar's day count, or nothing: the
    // figures over days and the books' dates count in these.
    std::optional<qint64> seconds(QStringView text) const;
    // The same for a date-time text as History.ini holds it, in Windows-1251.
    std::optional<qint64> secondsOfFileText(QByteArrayView bytes) const;
    // A moment of the clock in the same seconds, its time zone left aside as a text's has none.
    static qint64 secondsOf(const QDateTime &moment);

private:
    // The forms the reader reads with, each taken apart once into its pieces.
    struct Forms;

    int nearestYear(int twoDigits) const;

    std::shared_ptr<const Forms> m_forms;
    Clock m_clock;
    mutable std::optional<int> m_thisYear;
};
