// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/clock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// Reads a snapshot's date-time text back as a moment, in the forms the program writes: the
// short date and the time with seconds of the current regional settings, then of Russian ones
// (the settings of existing histories), then ISO ("2003-04-19 0:03:56"); each form also with
// Latin digits and as the date alone, which stands for midnight; a short month name ("19 Apr 2003",
// as the C locale writes) is read too. A two-digit year is read in the century that puts it
// nearest to the clock's today; the clock is read only for such a year, and once, since a test's
// clock may step on each reading. The moment is a wall-clock time without a time zone (kept as
// UTC), so that a day between two texts is always 86400 seconds.
class DateReader
{
public:
    DateReader(const QLocale &locale, Clock clock);

    // The moment of the text, or nothing when no form reads it.
    std::optional<QDateTime> read(QStringView text) const;
    // The same moment as seconds from the start of the calendar's day count, or nothing: for the
    // many texts of a history, which a QDateTime each would cost more than reading them.
    std::optional<qint64> seconds(QStringView text) const;
    // A moment of the clock in the same seconds, its time zone left aside as a text's has none.
    static qint64 secondsOf(const QDateTime &moment);
    // The same for a date-time text as History.ini holds it, in Windows-1251. Most are ASCII and
    // are read as they stand, without a conversion.
    std::optional<qint64> secondsOfFileText(QByteArrayView bytes) const;

    // Reads the date texts of a history one after another, each as secondsOfFileText() does.
    class Sequence;

private:
    // A date that a text began with, as the first form read it: its length and its day.
    struct KnownDate
    {
        qsizetype length = 0;
        qint64 dayNumber = 0;
    };

    // One piece of a form, with the literal text before it: a number of one kind, the
    // morning/afternoon mark, a short month name, or nothing more, for text that ends a part.
    struct Field
    {
        enum class Kind { Day, Month, MonthName, Year, ShortYear, Hour, Hour12, Minute, Second, DayHalf, Text };
        QString before;
        Kind kind = Kind::Text;
        int minDigits = 0;
        int maxDigits = 0;
    };
    // A date form, or a date and time form, with the digits, day-half marks and short month
    // names it is read with.
    struct Form
    {
        std::vector<Field> date;
        std::vector<Field> time;  // the first one's text before it is the blank after the date
        QChar zero;
        QString am;
        QString pm;
        std::array<QString, 12> months;
        bool shortYear;  // whether it has a two-digit year
        bool hour12;     // whether its hour is of a half day
        bool ascii;      // whether all its pieces are ASCII, so that it reads no other letter
        // The signs before the hour, minutes and seconds, when its time is a plain one (see
        // readPlainTime).
        std::optional<std::array<char16_t, 3>> plainTime;
    };
    // The numbers that a text holds, a slot for each kind, and its half of the day if it says.
    struct Values
    {
        std::array<int, std::size_t(Field::Kind::Text) + 1> numbers{};
        std::optional<bool> afternoon;
    };

    void addForms(const QString &dateFormat, const QString &timeFormat, const QLocale &locale);
    void addForm(const QString &dateFormat, const QString &timeFormat, const QLocale &digits, const QLocale &names);
    // Reads `text`, a QStringView or, for ASCII text, a QLatin1StringView, with one form. With
    // `dateKnown`, the text begins with the date of `date` and only the time is read; otherwise
    // `date` is given the date that was read.
    template <typename Text>
    std::optional<qint64> readWith(const Form &form, Text text, KnownDate &date, bool dateKnown = false) const;
    // Reads `fields` from `at` on, which they leave after what they read; false when the text
    // does not go on as they say.
    template <typename Text>
    static bool readFields(const std::vector<Field> &fields, const Form &form, Text text, qsizetype &at,
                           Values &values);
    // Reads the time of a form with a plain time, from `at` to the text's end, as readFields would.
    // A plain time is an hour of one or two digits, then minutes and seconds of two, each after one
    // sign that is not a digit ("19.04.2003 0:03:56"): the text's length tells where each sign
    // stands, so that the many texts of a long history are read without going field by field.
    template <typename Text>
    static bool readPlainTime(const Form &form, Text text, qsizetype at, Values &values);
    // An ASCII text read with the forms from `firstForm` on.
    std::optional<qint64> readAscii(QByteArrayView bytes, std::size_t firstForm) const;
    // The month whose short name begins `text`, and the name's length.
    template <typename Text>
    static std::optional<std::pair<int, qsizetype>> monthNameAt(const Form &form, Text text);
    int nearestYear(int twoDigits) const;

    std::vector<Form> m_forms;
    Clock m_clock;
    mutable std::optional<int> m_thisYear;
};

// Most snapshots share their day with the one before: a text that begins with the date of the one
// before, which the first form read, has only its time read. Each text's bytes must stay as they
// are until the next one is read, as a history's do.
class DateReader::Sequence
{
public:
    explicit Sequence(const DateReader &reader) : m_reader(reader) {}
    std::optional<qint64> secondsOfFileText(QByteArrayView bytes);

private:
    const DateReader &m_reader;
    QByteArrayView m_date;  // the date of the text before; empty when the first form did not read it
    KnownDate m_known;
};
