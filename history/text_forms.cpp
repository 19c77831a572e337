// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/text_forms.h"

#include "history/codepage.h"
#include "history/date_reading.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace TextForms {

namespace {

std::optional<qint16> fitInt16(long long value)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(value);
}

Failure<Int16Failure> notANumber()
{
    return {Int16Failure::NotANumber, u"не число"_s};
}

Failure<Int16Failure> outOfRange()
{
    return {Int16Failure::OutOfRange, u"выходит за пределы от -32768 до 32767"_s};
}

} // namespace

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

QString integerText(qint64 value)
{
    return QString::number(value);
}

double roundHalfEven(double value)
{
    // The default floating-point rounding mode rounds an exact half to the even neighbour.
    return std::nearbyint(value);
}

QString roundedText(double value, int decimals, const QLocale &locale)
{
    return roundedText(value, decimals, locale.decimalPoint());
}

QString roundedText(double value, int decimals, QStringView decimalPoint)
{
    const double scale = std::pow(10.0, decimals);
    double rounded = roundHalfEven(value * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    QString text = QString::number(rounded, 'g', 15);
    text.replace(u"."_s, decimalPoint.toString());
    return text;
}

QString pageDecimalPoint(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    return Codepage::canEncode(point) ? point : u"."_s;
}

Int16Reading toInt16(double value)
{
    if (!std::isfinite(value))
        return notANumber();
    const double rounded = roundHalfEven(value);
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return outOfRange();
    return static_cast<qint16>(rounded);
}

Int16Reading toInt16(QStringView text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // A number beyond a double fails the same way as letters, but with infinity for a value: it
    // is a number all the same, far out of range.
    if (!ok)
        return std::isinf(value) ? outOfRange() : notANumber();
    return toInt16(value);
}

Int16Reading toInt16(QByteArrayView text, const QLocale &locale)
{
    // The regional reading is slow, and the program's own form gives the same value without it.
    if (const auto plain = plainPagesAt(text); plain && plain->length == text.size())
        return plain->value;
    return toInt16(Codepage::decode(text), locale);
}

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

std::optional<qint16> add16(int a, int b)
{
    return fitInt16(static_cast<long long>(a) + b);
}

std::optional<qint16> subtract16(int a, int b)
{
    return fitInt16(static_cast<long long>(a) - b);
}

} // namespace TextForms
