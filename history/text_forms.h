// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/result.h"

#include <QLocale>
#include <QString>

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
// The same for bytes read from the history file, in its code page.
Int16Reading toInt16(QByteArrayView text, const QLocale &locale);
// A number that is already a double, rounded and range-checked as above.
Int16Reading toInt16(double value);

} // namespace TextForms
