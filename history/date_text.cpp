// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/date_text.h"

#include "history/codepage.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// The forms are taken apart once, when the reader is made, and each text is matched against their
// pieces: QLocale's own reading of a format, text by text, would keep the user waiting for the
// analysis of a long history. A form with a day's name, a full month name or a time zone is not
// one the program writes and is left out.

namespace {

constexpr qint64 kSecondsADay = 24 * 3600;

// The invisible marks of writing direction (U+200F, U+061C...) that some locales put into their
// dates: a date written without them, as the history file must hold it, reads the same.
bool isFormatMark(QChar character)
{
    // All of them lie beyond ASCII, where the dates of a history lie.
    return character.unicode() >= 0x80 && character.category() == QChar::Other_Format;
}

QString withoutFormatMarks(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar character : text) {
        if (!isFormatMark(character))
            kept += character;
    }
    return kept;
}

// The locale's time form with seconds, without the time zone, and with the hour unpadded:
// Qt's Russian long form "HH:mm:ss t" becomes "H:mm:ss", the form Russian users know.
QString timeFormatWithSeconds(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't');
    // Persian puts the zone in brackets ("H:mm:ss (t)"), which would stay empty.
    format.remove(u"()"_s);
    format = format.trimmed();
    format.replace(u"HH"_s, u"H"_s);
    format.replace(u"hh"_s, u"h"_s);
    return format;
}

// One piece of a form, with the literal text before it: a number of one kind, the
// morning/afternoon mark, a short month name, or nothing more, for text that ends a part.
struct Field
{
    enum class Kind { Day, Month, MonthName, Year, ShortYear, Hour, Hour12, Minute, Second, DayHalf, Text };
    QString before;
    Kind kind = Kind::Text;
    int minDigits = 0;
    int maxDigits = 0;

    friend bool operator==(const Field &, const Field &) = default;
};

// A date form, or a date and time form, with the digits, day-half marks and short month
// names it is read with.
struct Form
{
    std::vector<Field> fields;  // the date's, then the time's after a blank
    QChar zero;
    QString am;
    QString pm;
    std::array<QString, 12> months;
    bool shortYear = false;  // whether it has a two-digit year
    bool hour12 = false;     // whether its hour is of a half day

    friend bool operator==(const Form &, const Form &) = default;
};

// The numbers that a text holds, a slot for each kind, and its half of the day if it says.
struct Values
{
    std::array<int, std::size_t(Field::Kind::Text) + 1> numbers{};
    std::optional<bool> afternoon;

    int operator[](Field::Kind kind) const { return numbers[std::size_t(kind)]; }
};

// The piece of a format that the letters `letter` x `run` stand for, or nothing when the program
// writes no such piece: a number of one or two digits, a year of two or four, a short month
// name, the mark for before or after noon.
std::optional<Field> pieceOf(QChar letter, qsizetype run)
{
    using Kind = Field::Kind;
    const auto number = [run](Kind kind) -> std::optional<Field> {
        if (run > 2)
            return std::nullopt;
        return Field{{}, kind, int(run), 2};
    };
    switch (letter.unicode()) {
    case u'd': return number(Kind::Day);
    case u'M': return run == 3 ? Field{{}, Kind::MonthName} : number(Kind::Month);
    case u'H': return number(Kind::Hour);
    case u'h': return number(Kind::Hour12);
    case u'm': return number(Kind::Minute);
    case u's': return number(Kind::Second);
    case u'y':
        if (run != 2 && run != 4)
            return std::nullopt;
        return Field{{}, run == 2 ? Kind::ShortYear : Kind::Year, int(run), int(run)};
    case u'A':
    case u'a': return Field{{}, Kind::DayHalf};
    default: return std::nullopt;
    }
}

// How many signs from `at` on the piece there takes: a run of one letter, "AP" or "ap" for the
// day's half, a quoted text with its quotes; nothing for a quote that is never closed.
std::optional<qsizetype> pieceLength(QStringView format, qsizetype at)
{
    const QChar letter = format[at];
    if (letter == u'\'') {
        const qsizetype end = format.indexOf(u'\'', at + 1);
        return end < 0 ? std::nullopt : std::optional<qsizetype>(end - at + 1);
    }
    if (letter == u'A' || letter == u'a')
        return at + 1 < format.size() && (format[at + 1] == u'P' || format[at + 1] == u'p') ? 2 : 1;
    qsizetype run = 1;
    while (at + run < format.size() && format[at + run] == letter)
        ++run;
    return run;
}

// Adds the pieces of `format` to `fields`, each with the text before it, and the text at its end
// as a last piece; false when the format holds a piece the program does not write.
bool addPieces(QStringView format, std::vector<Field> &fields)
{
    QString text;
    for (qsizetype at = 0; at < format.size();) {
        const std::optional<qsizetype> length = pieceLength(format, at);
        if (!length)
            return false;
        const QChar letter = format[at];
        if (letter == u'\'') {
            // Quoted text, in which two quotes stand for one.
            text += *length == 2 ? u"'"_s : withoutFormatMarks(format.sliced(at + 1, *length - 2));
        } else if (letter.isLetter() && letter.unicode() < 0x80) {
            // Qt keeps every letter of the Latin alphabet for itself.
            std::optional<Field> field = pieceOf(letter, *length);
            if (!field)
                return false;
            field->before = std::exchange(text, {});
            fields.push_back(std::move(*field));
        } else {
            text += withoutFormatMarks(format.sliced(at, *length));
        }
        at += *length;
    }
    if (!text.isEmpty())
        fields.push_back({text, Field::Kind::Text});
    return true;
}

// The form of `dateFormat` and `timeFormat` (none for the date alone), read with the digits of
// `digits` and the names of `names`; nothing when it holds a piece the program does not write.
std::optional<Form> formOf(const QString &dateFormat, const QString &timeFormat, const QLocale &digits,
                           const QLocale &names)
{
    const QString zero = digits.zeroDigit();
    if (zero.size() != 1)
        return std::nullopt;
    Form form{{}, zero.front(), names.amText(), names.pmText(), {}};
    for (int month = 1; month <= 12; ++month)
        form.months[month - 1] = names.monthName(month, QLocale::ShortFormat);
    if (!addPieces(dateFormat, form.fields) || (!timeFormat.isEmpty() && !addPieces(u' ' + timeFormat, form.fields)))
        return std::nullopt;
    for (const Field &field : form.fields) {
        form.shortYear = form.shortYear || field.kind == Field::Kind::ShortYear;
        form.hour12 = form.hour12 || field.kind == Field::Kind::Hour12;
    }
    return form;
}

// The month whose short name begins `text`, and the name's length; the longest name that fits,
// should one month's name begin another's.
std::optional<std::pair<int, qsizetype>> monthNameAt(const Form &form, QStringView text)
{
    std::optional<std::pair<int, qsizetype>> found;
    for (int month = 1; month <= 12; ++month) {
        const QString &name = form.months[month - 1];
        if (!name.isEmpty() && text.startsWith(name, Qt::CaseInsensitive) && (!found || name.size() > found->second))
            found = std::pair{month, name.size()};
    }
    return found;
}

// The mark for before or after noon that begins `text`, as afternoon or not, and its length.
std::optional<std::pair<bool, qsizetype>> dayHalfAt(const Form &form, QStringView text)
{
    if (!form.am.isEmpty() && text.startsWith(form.am, Qt::CaseInsensitive))
        return std::pair{false, form.am.size()};
    if (!form.pm.isEmpty() && text.startsWith(form.pm, Qt::CaseInsensitive))
        return std::pair{true, form.pm.size()};
    return std::nullopt;
}

// The number of `field`'s digits that begins `text`, and how many they are.
std::optional<std::pair<int, qsizetype>> numberAt(const Form &form, const Field &field, QStringView text)
{
    int value = 0;
    qsizetype length = 0;
    for (; length < std::min<qsizetype>(text.size(), field.maxDigits); ++length) {
        const unsigned digit = unsigned(text[length].unicode()) - form.zero.unicode();
        if (digit > 9)
            break;
        value = value * 10 + int(digit);
    }
    if (length < field.minDigits)
        return std::nullopt;
    return std::pair{value, length};
}

// The numbers of the whole of `text` read with `form`, or nothing when the text is not in it.
std::optional<Values> valuesOf(const Form &form, QStringView text)
{
    using Kind = Field::Kind;
    Values values;
    qsizetype at = 0;
    for (const Field &field : form.fields) {
        if (!text.sliced(at).startsWith(field.before))
            return std::nullopt;
        at += field.before.size();
        const QStringView rest = text.sliced(at);
        switch (field.kind) {
        case Kind::Text:
            break;
        case Kind::MonthName: {
            const auto name = monthNameAt(form, rest);
            if (!name)
                return std::nullopt;
            values.numbers[std::size_t(Kind::Month)] = name->first;
            at += name->second;
            break;
        }
        case Kind::DayHalf: {
            const auto half = dayHalfAt(form, rest);
            if (!half)
                return std::nullopt;
            values.afternoon = half->first;
            at += half->second;
            break;
        }
        default: {
            const auto number = numberAt(form, field, rest);
            if (!number)
                return std::nullopt;
            values.numbers[std::size_t(field.kind)] = number->first;
            at += number->second;
        }
        }
    }
    if (at != text.size())
        return std::nullopt;
    return values;
}

// The seconds of the moment that `values`, read with `form`, and `year` give; nothing when there
// is no such moment.
std::optional<qint64> momentOf(const Form &form, const Values &values, int year)
{
    using Kind = Field::Kind;
    int hour = values[Kind::Hour];
    if (form.hour12) {
        const int hour12 = values[Kind::Hour12];
        if (hour12 < 1 || hour12 > 12)
            return std::nullopt;
        hour = hour12 % 12;
    }
    if (values.afternoon.value_or(false))
        hour += 12;
    const int minute = values[Kind::Minute];
    const int second = values[Kind::Second];
    // The numbers read are never negative.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDate day(year, values[Kind::Month], values[Kind::Day]);
    if (!day.isValid())
        return std::nullopt;
    return day.toJulianDay() * kSecondsADay + hour * 3600 + minute * 60 + second;
}

// The regional settings that the session's environment names, besides those Qt takes its forms
// from: the user may have written a history under any of them, as desktops set them apart (a
// Russian language with British dates, an English session with a Russian language). In this
// order: LC_TIME, then LC_ALL or else LANG, then the first language of LANGUAGE.
std::vector<QLocale> sessionSettings()
{
    QStringList names{qEnvironmentVariable("LC_TIME")};
    names.append(qEnvironmentVariableIsEmpty("LC_ALL") ? qEnvironmentVariable("LANG") : qEnvironmentVariable("LC_ALL"));
    names.append(qEnvironmentVariable("LANGUAGE").section(u':', 0, 0));
    std::vector<QLocale> settings;
    for (const QString &name : names) {
        if (!name.isEmpty())
            settings.emplace_back(name);
    }
    return settings;
}

} // namespace

struct DateReader::Forms
{
    // The forms of `locale`'s short date and time with seconds.
    void add(const QLocale &locale) { add(locale.dateFormat(QLocale::ShortFormat), timeFormatWithSeconds(locale), locale); }

    // The forms of `dateFormat` and `timeFormat` under `locale`, with its digits and with Latin
    // ones, each also as the date alone; a form that is there already is not added again.
    void add(const QString &dateFormat, const QString &timeFormat, const QLocale &locale)
    {
        const auto addWith = [&](const QString &time, const QLocale &digits) {
            std::optional<Form> form = formOf(dateFormat, time, digits, locale);
            if (form && std::find(list.begin(), list.end(), *form) == list.end())
                list.push_back(std::move(*form));
        };
        for (const QString &time : {timeFormat, QString()}) {
            addWith(time, locale);
            if (locale.zeroDigit() != QLocale::c().zeroDigit())
                addWith(time, QLocale::c());
        }
    }

    std::vector<Form> list;
};

DateReader::DateReader(const QLocale &locale, Clock clock) : m_clock(std::move(clock))
{
    auto forms = std::make_shared<Forms>();
    forms->add(locale);
    // Qt's system locale has the forms of one of the session's settings; a locale given by name
    // stands for itself alone.
    if (locale == QLocale::system()) {
        for (const QLocale &settings : sessionSettings())
            forms->add(settings);
    }
    forms->add(QLocale(QLocale::Russian, QLocale::Russia));
    forms->add(u"yyyy-MM-dd"_s, u"H:mm:ss"_s, QLocale::c());
    m_forms = std::move(forms);
}

std::optional<QDateTime> DateReader::read(QStringView text) const
{
    const std::optional<qint64> moment = seconds(text);
    if (!moment)
        return std::nullopt;
    return QDateTime(QDate::fromJulianDay(*moment / kSecondsADay),
                     QTime::fromMSecsSinceStartOfDay(int(*moment % kSecondsADay) * 1000), Qt::UTC);
}

std::optional<qint64> DateReader::seconds(QStringView text) const
{
    // Most texts have no mark to leave out, and are read as they stand.
    QString unmarked;
    if (std::any_of(text.begin(), text.end(), isFormatMark)) {
        unmarked = withoutFormatMarks(text);
        text = unmarked;
    }
    for (const Form &form : m_forms->list) {
        const std::optional<Values> values = valuesOf(form, text);
        if (!values)
            continue;
        const int year = form.shortYear ? nearestYear((*values)[Field::Kind::ShortYear]) : (*values)[Field::Kind::Year];
        if (const std::optional<qint64> moment = momentOf(form, *values, year))
            return moment;
    }
    return std::nullopt;
}

qint64 DateReader::secondsOf(const QDateTime &moment)
{
    return moment.date().toJulianDay() * kSecondsADay + moment.time().msecsSinceStartOfDay() / 1000;
}

std::optional<qint64> DateReader::secondsOfFileText(QByteArrayView bytes) const
{
    return seconds(Codepage::decode(bytes));
}

int DateReader::nearestYear(int twoDigits) const
{
    if (!m_thisYear)
        m_thisYear = m_clock().date().year();
    const int thisYear = *m_thisYear;
    int year = thisYear - thisYear % 100 + twoDigits;
    // Half a century either way; an exact half goes to the past.
    if (year - thisYear >= 50)
        year -= 100;
    else if (thisYear - year > 50)
        year += 100;
    return year;
}

namespace {

// The date and, unless it is exactly midnight, a blank and the time, in these forms.
QString regionalDateTimeText(const QDateTime &moment, const QLocale &locale, const QString &dateFormat,
                             const QString &timeFormat)
{
    const QString date = locale.toString(moment.date(), dateFormat);
    const QTime time = moment.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + u' ' + locale.toString(time, timeFormat);
}

QString regionalDateTimeText(const QDateTime &moment, const QLocale &locale)
{
    return regionalDateTimeText(moment, locale, locale.dateFormat(QLocale::ShortFormat),
                                timeFormatWithSeconds(locale));
}

// Any script's decimal digits as Latin ones, and the direction marks left out: the same date as
// the reader sees it.
QString withLatinDigits(QStringView text)
{
    QString latin;
    latin.reserve(text.size());
    for (const QChar character : text) {
        if (isFormatMark(character))
            continue;
        if (character.category() == QChar::Number_DecimalDigit)
            latin += QChar(u'0' + character.digitValue());
        else
            latin += character;
    }
    return latin;
}

} // namespace

QString dateTimeText(const QDateTime &moment, const QLocale &locale)
{
    // A two-digit year is read back in the moment's own century: what is checked is the form.
    const DateReader reader(locale, [moment] { return moment; });
    const QTime time = moment.time();
    // The reader's moments are wall-clock times kept as UTC, to the second.
    const QDateTime written(moment.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
    const auto readsBack = [&](const QString &text) { return Codepage::canEncode(text) && reader.read(text) == written; };
    const QString regional = regionalDateTimeText(moment, locale);
    if (readsBack(regional))
        return regional;
    const QString latin = withLatinDigits(regional);
    if (readsBack(latin))
        return latin;
    return regionalDateTimeText(moment, QLocale::c(), u"yyyy-MM-dd"_s, u"H:mm:ss"_s);
}
