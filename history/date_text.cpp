// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/date_text.h"

#include "history/codepage.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// The forms are taken apart once and each text is matched against their pieces: QLocale's own
// reading of a format, text by text, would take longer than all the rest of an analysis of a long
// history. A form with a day's name, a full month name or a time zone is not one the program
// writes and is left out.

namespace {

// The invisible marks of writing direction (U+200F, U+061C...) that some locales put into their
// dates: a date written without them, as the history file must hold it, reads the same.
bool isFormatMark(QChar character)
{
    // No ASCII sign is one, and the dates of a history are ASCII.
    return character.unicode() >= 0x80 && character.category() == QChar::Other_Format;
}

constexpr qint64 kSecondsADay = 24 * 3600;

// A letter of a text being read as its UTF-16 unit; a char is one of ASCII.
char16_t unitOf(QChar letter)
{
    return letter.unicode();
}
char16_t unitOf(char letter)
{
    return uchar(letter);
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

// The form of `dateFormat` and `timeFormat` (none for the date alone), read with the digits of
// `digits` and the names of `names`; nothing when it holds a piece the program does not write.
std::optional<Form> formOf(const QString &dateFormat, const QString &timeFormat, const QLocale &digits,
                           const QLocale &names)
{
    using Kind = Field::Kind;
    const QString zero = digits.zeroDigit();
    if (zero.size() != 1)
        return std::nullopt;
    Form form{{}, {}, zero.front(), names.amText(), names.pmText(), {}, false, false, false, std::nullopt};
    for (int month = 1; month <= 12; ++month)
        form.months[month - 1] = names.monthName(month, QLocale::ShortFormat);
    // The literal text read since the last piece, which goes before the next.
    QString text;
    std::vector<Field> *fields = &form.date;
    const auto add = [&](Kind kind, int minDigits, int maxDigits) {
        fields->push_back({std::exchange(text, {}), kind, minDigits, maxDigits});
    };
    // The date's fields, then the time's after a blank.
    const QString format = timeFormat.isEmpty() ? dateFormat : dateFormat + u' ' + timeFormat;
    for (qsizetype at = 0; at < format.size();) {
        if (at == dateFormat.size()) {
            if (!text.isEmpty())
                add(Kind::Text, 0, 0);
            fields = &form.time;
        }
        const QChar letter = format[at];
        qsizetype run = 1;
        while (at + run < format.size() && format[at + run] == letter)
            ++run;
        const auto number = [&](Kind kind) {
            if (run > 2)
                return false;
            add(kind, int(run), 2);
            return true;
        };
        bool known = true;
        switch (letter.unicode()) {
        case u'd': known = number(Kind::Day); break;
        case u'M':
            if (run == 3)
                add(Kind::MonthName, 0, 0);
            else
                known = number(Kind::Month);
            break;
        case u'H': known = number(Kind::Hour); break;
        case u'h':
            known = number(Kind::Hour12);
            form.hour12 = true;
            break;
        case u'm': known = number(Kind::Minute); break;
        case u's': known = number(Kind::Second); break;
        case u'y':
            known = run == 2 || run == 4;
            form.shortYear = run == 2;
            add(run == 2 ? Kind::ShortYear : Kind::Year, int(run), int(run));
            break;
        case u'A':
        case u'a':
            // "AP", "ap" or a lone "A": the locale's mark for before or after noon.
            run = at + 1 < format.size() && (format[at + 1] == u'P' || format[at + 1] == u'p') ? 2 : 1;
            add(Kind::DayHalf, 0, 0);
            break;
        case u'\'': {
            // Quoted text, in which two quotes stand for one.
            const qsizetype end = format.indexOf(u'\'', at + 1);
            if (end < 0)
                return std::nullopt;
            text += withoutFormatMarks(end == at + 1 ? u"'"_s : format.sliced(at + 1, end - at - 1));
            run = end - at + 1;
            break;
        }
        default:
            // Qt keeps every letter of the Latin alphabet for itself; any other sign is text.
            known = !(letter.isLetter() && letter.unicode() < 0x80);
            if (known)
                text += withoutFormatMarks(format.sliced(at, run));
        }
        if (!known)
            return std::nullopt;
        at += run;
    }
    if (!text.isEmpty())
        add(Kind::Text, 0, 0);
    // Whether every text that the form may read a piece with is ASCII.
    const auto isAscii = [](QStringView piece) {
        return std::all_of(piece.begin(), piece.end(), [](QChar letter) { return letter.unicode() < 0x80; });
    };
    form.ascii = isAscii(zero);
    for (const std::vector<Field> *part : {&form.date, &form.time}) {
        for (const Field &field : *part) {
            form.ascii = form.ascii && isAscii(field.before);
            if (field.kind == Kind::MonthName)
                form.ascii = form.ascii && std::all_of(form.months.begin(), form.months.end(), isAscii);
            if (field.kind == Kind::DayHalf)
                form.ascii = form.ascii && isAscii(form.am) && isAscii(form.pm);
        }
    }
    const auto isPlain = [&form](std::size_t index, Kind kind, int minDigits) {
        const Field &field = form.time[index];
        return field.kind == kind && field.minDigits >= minDigits && field.maxDigits == 2 && field.before.size() == 1
               && !field.before.front().isDigit();
    };
    if (form.time.size() == 3 && isPlain(0, Kind::Hour, 1) && isPlain(1, Kind::Minute, 2) && isPlain(2, Kind::Second, 2))
        form.plainTime = {form.time[0].before.front().unicode(), form.time[1].before.front().unicode(),
                          form.time[2].before.front().unicode()};
    return form;
}

// The month whose short name begins `text`, and the name's length.
template <typename Text>
std::optional<std::pair<int, qsizetype>> monthNameAt(const Form &form, Text text)
{
    // The longest name that fits, should one month's name begin another's.
    std::optional<std::pair<int, qsizetype>> found;
    for (int month = 1; month <= 12; ++month) {
        const QString &name = form.months[month - 1];
        if (!name.isEmpty() && text.startsWith(name, Qt::CaseInsensitive) && (!found || name.size() > found->second))
            found = std::pair{month, name.size()};
    }
    return found;
}

// Reads `fields` from `at` on, which they leave after what they read; false when the text
// does not go on as they say. Inline, as each snapshot's date is read with one or two calls of it.
template <typename Text>
inline bool readFields(const std::vector<Field> &fields, const Form &form, Text text, qsizetype &at, Values &values)
{
    using Kind = Field::Kind;
    const auto *letters = text.data();
    const qsizetype size = text.size();
    const char16_t zero = form.zero.unicode();
    qsizetype next = at;
    for (const Field &field : fields) {
        // The separator, compared in place: a call of Qt's comparison per separator costs more
        // than reading the date.
        const qsizetype length = field.before.size();
        if (size - next < length)
            return false;
        const QChar *expected = field.before.constData();
        for (qsizetype i = 0; i < length; ++i) {
            if (expected[i].unicode() != unitOf(letters[next + i]))
                return false;
        }
        next += length;
        switch (field.kind) {
        case Kind::Text:
            continue;
        case Kind::MonthName: {
            const auto name = monthNameAt(form, text.sliced(next));
            if (!name)
                return false;
            values.numbers[std::size_t(Kind::Month)] = name->first;
            next += name->second;
            continue;
        }
        case Kind::DayHalf: {
            const Text rest = text.sliced(next);
            if (!form.am.isEmpty() && rest.startsWith(form.am, Qt::CaseInsensitive)) {
                values.afternoon = false;
                next += form.am.size();
            } else if (!form.pm.isEmpty() && rest.startsWith(form.pm, Qt::CaseInsensitive)) {
                values.afternoon = true;
                next += form.pm.size();
            } else {
                return false;
            }
            continue;
        }
        default:
            break;
        }
        int value = 0;
        const qsizetype first = next;
        const qsizetype last = std::min(size, next + field.maxDigits);
        for (; next < last; ++next) {
            const unsigned digit = unsigned(unitOf(letters[next])) - zero;
            if (digit > 9)
                break;
            value = value * 10 + int(digit);
        }
        if (next - first < field.minDigits)
            return false;
        values.numbers[std::size_t(field.kind)] = value;
    }
    at = next;
    return true;
}

// Reads the time of a form with a plain time, from `at` to the text's end, as readFields would.
// A plain time is an hour of one or two digits, then minutes and seconds of two, each after one
// sign that is not a digit ("19.04.2003 0:03:56"): the text's length tells where each sign
// stands, so that the many texts of a long history are read without going field by field.
template <typename Text>
bool readPlainTime(const Form &form, Text text, qsizetype at, Values &values)
{
    // The separators and the minutes' and seconds' digits take 7 signs; the hour has the rest.
    const qsizetype hourDigits = text.size() - at - 7;
    if (hourDigits < form.time.front().minDigits || hourDigits > 2)
        return false;
    const auto *letters = text.data() + at;
    const char16_t zero = form.zero.unicode();
    const auto number = [letters, zero](qsizetype first, qsizetype digits, int &value) {
        value = 0;
        for (qsizetype i = first; i < first + digits; ++i) {
            const unsigned digit = unsigned(unitOf(letters[i])) - zero;
            if (digit > 9)
                return false;
            value = value * 10 + int(digit);
        }
        return true;
    };
    const std::array<char16_t, 3> &separators = *form.plainTime;
    auto &numbers = values.numbers;
    using Kind = Field::Kind;
    return unitOf(letters[0]) == separators[0] && unitOf(letters[hourDigits + 1]) == separators[1]
           && unitOf(letters[hourDigits + 4]) == separators[2] && number(1, hourDigits, numbers[std::size_t(Kind::Hour)])
           && number(hourDigits + 2, 2, numbers[std::size_t(Kind::Minute)])
           && number(hourDigits + 5, 2, numbers[std::size_t(Kind::Second)]);
}

} // namespace

struct DateReader::Forms
{
    void add(const QString &dateFormat, const QString &timeFormat, const QLocale &locale);
    // Reads `text`, a QStringView or, for ASCII text, a QLatin1StringView, with one form. With
    // `dateKnown`, the text begins with the date of `date` and only the time is read; otherwise
    // `date` is given the date that was read.
    template <typename Text>
    static std::optional<qint64> readWith(const DateReader &reader, const Form &form, Text text, KnownDate &date,
                                          bool dateKnown = false);

    std::vector<Form> list;
};

void DateReader::Forms::add(const QString &dateFormat, const QString &timeFormat, const QLocale &locale)
{
    const auto addWith = [&](const QString &time, const QLocale &digits) {
        if (std::optional<Form> form = formOf(dateFormat, time, digits, locale))
            list.push_back(std::move(*form));
    };
    for (const QString &time : {timeFormat, QString()}) {
        addWith(time, locale);
        if (locale.zeroDigit() != QLocale::c().zeroDigit())
            addWith(time, QLocale::c());
    }
}

template <typename Text>
std::optional<qint64> DateReader::Forms::readWith(const DateReader &reader, const Form &form, Text text,
                                                  KnownDate &date, bool dateKnown)
{
    using Kind = Field::Kind;
    Values values;
    qsizetype at = dateKnown ? date.length : 0;
    if (!dateKnown && !readFields(form.date, form, text, at, values))
        return std::nullopt;
    const qsizetype dateLength = at;
    const bool timeRead = form.plainTime ? readPlainTime(form, text, at, values)
                                         : readFields(form.time, form, text, at, values) && at == text.size();
    if (!timeRead)
        return std::nullopt;
    const auto valueOf = [&values](Kind kind) { return values.numbers[std::size_t(kind)]; };
    int hour = valueOf(Kind::Hour);
    if (form.hour12) {
        const int hour12 = valueOf(Kind::Hour12);
        if (hour12 < 1 || hour12 > 12)
            return std::nullopt;
        hour = hour12 % 12;
    }
    if (values.afternoon.value_or(false))
        hour += 12;
    const int minute = valueOf(Kind::Minute);
    const int second = valueOf(Kind::Second);
    // The numbers read are never negative.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    if (!dateKnown) {
        const int year = form.shortYear ? reader.nearestYear(valueOf(Kind::ShortYear)) : valueOf(Kind::Year);
        const QDate day(year, valueOf(Kind::Month), valueOf(Kind::Day));
        if (!day.isValid())
            return std::nullopt;
        date = {dateLength, day.toJulianDay()};
    }
    return date.dayNumber * kSecondsADay + hour * 3600 + minute * 60 + second;
}

DateReader::DateReader(const QLocale &locale, Clock clock) : m_clock(std::move(clock))
{
    auto forms = std::make_shared<Forms>();
    forms->add(locale.dateFormat(QLocale::ShortFormat), timeFormatWithSeconds(locale), locale);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (locale.name() != russian.name())
        forms->add(russian.dateFormat(QLocale::ShortFormat), timeFormatWithSeconds(russian), russian);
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
    // Most texts have no mark to leave out, and need no copy.
    QString unmarked;
    if (std::any_of(text.begin(), text.end(), isFormatMark)) {
        unmarked = withoutFormatMarks(text);
        text = unmarked;
    }
    KnownDate date;
    for (const Form &form : m_forms->list) {
        if (const auto moment = Forms::readWith(*this, form, text, date))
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
    if (!Codepage::isAscii(bytes))
        return seconds(Codepage::decode(bytes));
    return readAscii(bytes, 0);
}

// An ASCII text read with the forms from `firstForm` on.
std::optional<qint64> DateReader::readAscii(QByteArrayView bytes, std::size_t firstForm) const
{
    // An ASCII text has no direction marks and reads the same as its Latin-1 letters.
    const QLatin1StringView text(bytes);
    KnownDate date;
    for (std::size_t form = firstForm; form < m_forms->list.size(); ++form) {
        if (const auto moment = Forms::readWith(*this, m_forms->list[form], text, date))
            return moment;
    }
    return std::nullopt;
}

std::optional<qint64> DateReader::Sequence::secondsOfFileText(QByteArrayView bytes)
{
    // A form of ASCII alone reads no other letter, so the text it reads needs no test of its
    // letters first; for another form, a text that is not ASCII is decoded.
    const Form &first = m_reader.m_forms->list.front();
    if (!first.ascii && !Codepage::isAscii(bytes)) {
        m_date = {};
        return m_reader.seconds(Codepage::decode(bytes));
    }
    // The first form is tried first on every text, so what it reads stands. A text that begins
    // with the date it read before reads that date the same way: the time's first field, a blank,
    // ends the date's last number or name where it ended before.
    const QLatin1StringView text(bytes);
    if (!m_date.isEmpty() && bytes.startsWith(m_date)) {
        if (const auto moment = Forms::readWith(m_reader, first, text, m_known, true))
            return moment;
    }
    if (const auto moment = Forms::readWith(m_reader, first, text, m_known)) {
        m_date = bytes.first(m_known.length);
        return moment;
    }
    m_date = {};
    if (!Codepage::isAscii(bytes))
        return m_reader.seconds(Codepage::decode(bytes));
    return m_reader.readAscii(bytes, 1);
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

// Any script's decimal digits as Latin ones, and the invisible direction marks (U+200F,
// U+061C...) left out: the same date as the reader sees it.
QString withLatinDigits(QStringView text)
{
    QString latin;
    latin.reserve(text.size());
    for (const QChar character : text) {
        if (character.category() == QChar::Other_Format)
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
