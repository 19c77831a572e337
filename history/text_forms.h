// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"

#include <QLocale>
#include <QString>

#include <optional>

// The text forms in which the program shows, stores and reads its figures.
namespace TextForms {

// Decimal digits without grouping, blanks or padding; "-" only before a negative value.
QString integerText(qint64 value);

// value rounded to `decimals` places (half to even, in double precision), in its shortest
// form with the locale's decimal separator: 45.67 -> "45,7", 45.0 -> "45" under Russian settings.
QString roundedText(double value, int decimals, const QLocale &locale);
// The same with the given decimal separator.
QString roundedText(double value, int decimals, QStringView decimalPoint);
// Reading a text as a page count: a number in the locale's notation, blanks around it ignored,
// a fraction rounded half to even. A failure's text says why for the user: "не число", "выходит за
// пределы от -32768 до 32767".
enum class Int16Failure { NotANumber, OutOfRange };
using Int16Reading = Result<qint16, Int16Failure>;
Int16Reading toInt16(QStringView text, const QLocale &locale);
// The same for bytes read from the history file, in its code page. (The loader reads a count in
// the program's own form by itself first; this reads the others.)
Int16Reading toInt16(QByteArrayView text, const QLocale &locale);
// A page count at the start of `bytes` in the form the program writes: at most five decimal
// digits after an optional "-", within 16 bits. Gives the value and the bytes it takes up, or
// nothing for any other form, which is left to the regional reading.
struct PlainPages
{
    qint16 value = 0;
    qsizetype length = 0;
};
std::optional<PlainPages> plainPagesAt(QByteArrayView bytes);
// A number that is already a double, rounded and range-checked as above.
Int16Reading toInt16(double value);

// 16-bit sums and differences that report an overflow instead of wrapping.
std::optional<qint16> add16(int a, int b);
std::optional<qint16> subtract16(int a, int b);

} // namespace TextForms
