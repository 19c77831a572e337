// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/text_forms.h"

#include "history/codepage.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace TextForms {

namespace {

Failure<Int16Failure> notANumber()
{
    return {Int16Failure::NotANumber, u"не число"_s};
}

Failure<Int16Failure> outOfRange()
{
    return {Int16Failure::OutOfRange, u"выходит за пределы от -32768 до 32767"_s};
}

// value rounded to a whole number, an exact half going to the even neighbour.
double roundHalfEven(double value)
{
    // The default floating-point rounding mode rounds an exact half to the even neighbour.
    return std::nearbyint(value);
}

} // namespace

QString integerText(qint64 value)
{
    return QString::number(value);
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
    return toInt16(Codepage::decode(text), locale);
}

} // namespace TextForms
