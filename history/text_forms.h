#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The text forms in which the program shows, stores and reads its figures.
namespace TextForms {

// Decimal digits without grouping, blanks or padding; "-" only before a negative value.
QString integerText(int value);

// value rounded to `decimals` places (half to even, in double precision), in its shortest
// form with the locale's decimal separator: 45.67 -> "45,7", 45.0 -> "45" under Russian settings.
QString roundedText(double value, int decimals, const QLocale &locale);

// value rounded to a whole number, an exact half going to the even neighbour.
double roundHalfEven(double value);

// Reading a text as a page count: a number in the locale's notation, blanks around it ignored,
// a fraction rounded half to even.
enum class Int16Error { NotANumber, OutOfRange };
struct Int16Result
{
    qint16 value = 0;
    std::optional<Int16Error> error;
};
Int16Result toInt16(QStringView text, const QLocale &locale);
// The same for bytes read from the history file; plain ASCII integers take a fast path.
Int16Result toInt16(QByteArrayView text, const QLocale &locale);
// A number that is already a double, rounded and range-checked as above.
Int16Result toInt16(double value);

// The date-time text of a new snapshot: the locale's short date, a blank and its time with
// seconds and an unpadded hour ("19.04.2003 0:03:56" under Russian settings); the date alone
// at exactly midnight.
QString dateTimeText(const QDateTime &moment, const QLocale &locale);

// 16-bit sums and differences that report an overflow instead of wrapping.
std::optional<qint16> add16(int a, int b);
std::optional<qint16> subtract16(int a, int b);

} // namespace TextForms
