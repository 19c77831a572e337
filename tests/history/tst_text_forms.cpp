// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/text_forms.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Pins down the conversions between numbers and text: whole and rounded numbers to text, and text
// or raw file bytes to 16-bit integers. They are called directly, without a store or a folder.
// toInt16 takes either a QString or bytes; each form has its own table, and a last test requires
// both to agree on the same input. The two locales differ in their decimal separator, a comma in
// Russian and a point in US English, so one text can be a number under one and an error under the
// other.
const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale american(QLocale::English, QLocale::UnitedStates);
} // namespace

// In the tables with failures, -1 in the error column means success. The last table has no
// expected results, because its test compares two readings with each other.
class TextFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integerText_data();
    void integerText();
    void roundedText_data();
    void roundedText();
    void textToInt16_data();
    void textToInt16();
    void fileLineToInt16_data();
    void fileLineToInt16();
    void fileLineReadsAsTheRegionalReading_data();
    void fileLineReadsAsTheRegionalReading();
};

void TextFormsTest::integerText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("positive") << 73 << u"73"_s;
    QTest::newRow("zero") << 0 << u"0"_s;
    QTest::newRow("negative") << -5 << u"-5"_s;
    // Digits stay together, without the group separator a locale might put in, such as 32 767.
    QTest::newRow("largest, never grouped") << 32767 << u"32767"_s;
    QTest::newRow("beyond 16 bits") << 40000 << u"40000"_s;
}

void TextFormsTest::integerText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(TextForms::integerText(value), text);
}

void TextFormsTest::roundedText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("35 of 261") << 35.0 / 261.0 * 100.0 << 1 << russian << u"13,4"_s;
    // 1.25 and 0.75 are exact in binary, so they are true ties: the first goes down to the even
    // 1,2, the second up to the even 0,8.
    QTest::newRow("half to even, down") << 1.25 << 1 << russian << u"1,2"_s;
    QTest::newRow("half to even, up") << 0.75 << 1 << russian << u"0,8"_s;
    // A fraction that rounds to zero goes together with its separator: 50, not 50,0.
    QTest::newRow("whole, no separator") << 50.0 << 1 << russian << u"50"_s;
    QTest::newRow("two of three") << 2.0 / 3.0 * 100.0 << 1 << russian << u"66,7"_s;
    QTest::newRow("zero") << 0.0 << 1 << russian << u"0"_s;
    QTest::newRow("negative") << -30.0 / 261.0 * 100.0 << 1 << russian << u"-11,5"_s;
    // -0.04 rounds to zero from below; the minus sign must not remain as -0.
    QTest::newRow("tiny negative is zero") << -0.04 << 1 << russian << u"0"_s;
    QTest::newRow("whole, half to even") << 86.5 << 0 << russian << u"86"_s;
    QTest::newRow("whole, rounded up") << 166.67 << 0 << russian << u"167"_s;
    QTest::newRow("US separator") << 45.67 << 1 << american << u"45.7"_s;
    QTest::newRow("large, not grouped") << 3276700.0 << 1 << russian << u"3276700"_s;
}

void TextFormsTest::roundedText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(TextForms::roundedText(value, decimals, locale), text);
}

void TextFormsTest::textToInt16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("error"); // -1 for none

    const int none = -1;
    const int notANumber = int(TextForms::Int16Failure::NotANumber);
    const int outOfRange = int(TextForms::Int16Failure::OutOfRange);
    QTest::newRow("blanks around") << u" 42 "_s << russian << 42 << none;
    QTest::newRow("half down to even") << u"12,5"_s << russian << 12 << none;
    QTest::newRow("half up to even") << u"13,5"_s << russian << 14 << none;
    QTest::newRow("US fraction") << u"13.5"_s << american << 14 << none;
    // The other region's separator is an error. Skipping it as a group mark would read 1.5 as 15.
    QTest::newRow("point under Russian settings") << u"1.5"_s << russian << 0 << notANumber;
    QTest::newRow("comma under US settings") << u"12,5"_s << american << 0 << notANumber;
    QTest::newRow("negative") << u"-5"_s << russian << -5 << none;
    QTest::newRow("plus sign") << u"+5"_s << russian << 5 << none;
    QTest::newRow("smallest") << u"-32768"_s << russian << -32768 << none;
    QTest::newRow("largest") << u"32767"_s << russian << 32767 << none;
    // The range is checked after rounding: 32767,4 becomes 32767 and fits, while 32767,5 is a tie
    // that goes to the even 32768 and does not.
    QTest::newRow("rounds into range") << u"32767,4"_s << russian << 32767 << none;
    QTest::newRow("rounds out of range") << u"32767,5"_s << russian << 0 << outOfRange;
    QTest::newRow("too large") << u"40000"_s << russian << 0 << outOfRange;
    QTest::newRow("too small") << u"-32769"_s << russian << 0 << outOfRange;
    QTest::newRow("exponent") << u"1e3"_s << russian << 1000 << none;
    // The value is too large for a double, whose limit is about 1.8e308, but the text is still a
    // well-formed number. The failure is therefore outOfRange, not notANumber.
    QTest::newRow("exponent beyond a double") << u"1e400"_s << russian << 0 << outOfRange;
    QTest::newRow("digits beyond a double") << u"1"_s + QString(400, u'0') << russian << 0 << outOfRange;
    // Both the no-break space and a plain blank are accepted between groups, but the groups must
    // be right: 10 00 below is refused.
    QTest::newRow("grouped as in Russian") << u"1\u00a0000"_s << russian << 1000 << none;
    QTest::newRow("grouped with a blank") << u"1 000"_s << russian << 1000 << none;
    QTest::newRow("grouped wrongly") << u"10 00"_s << russian << 0 << notANumber;
    QTest::newRow("empty") << QString() << russian << 0 << notANumber;
    QTest::newRow("blanks only") << u"   "_s << russian << 0 << notANumber;
    QTest::newRow("letters") << u"abc"_s << russian << 0 << notANumber;
    // Common number parsers accept inf and nan as doubles, but neither has an integer value, so
    // both count as text that is no number.
    QTest::newRow("infinity") << u"inf"_s << russian << 0 << notANumber;
    QTest::newRow("not a number") << u"nan"_s << russian << 0 << notANumber;
    QTest::newRow("hexadecimal") << u"0x10"_s << russian << 0 << notANumber;
}

void TextFormsTest::textToInt16()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(int, value);
    QFETCH(int, error);
    const TextForms::Int16Reading result = TextForms::toInt16(text, locale);
    QCOMPARE(result ? -1 : int(result.kind()), error);
    // Failing rows carry 0 as a filler value, which is not compared.
    if (result)
        QCOMPARE(int(*result), value);
}

void TextFormsTest::fileLineToInt16_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("error");

    const int none = -1;
    const int notANumber = int(TextForms::Int16Failure::NotANumber);
    const int outOfRange = int(TextForms::Int16Failure::OutOfRange);
    QTest::newRow("plain") << QByteArray("73") << 73 << none;
    QTest::newRow("negative") << QByteArray("-5") << -5 << none;
    QTest::newRow("leading blank") << QByteArray(" 73") << 73 << none;
    // A line of the file follows the regional rules too: the comma is a decimal separator and the
    // tie 12,5 goes to 12.
    QTest::newRow("regional fraction") << QByteArray("12,5") << 12 << none;
    QTest::newRow("out of range") << QByteArray("32768") << 0 << outOfRange;
    // This exceeds even a 64-bit integer. It must be reported as out of range, not wrap round to a
    // value that fits.
    QTest::newRow("far out of range") << QByteArray("99999999999999999999999") << 0 << outOfRange;
    QTest::newRow("digits beyond a double") << "1" + QByteArray(400, '0') << 0 << outOfRange;
    QTest::newRow("exponent beyond a double") << QByteArray("1e400") << 0 << outOfRange;
    QTest::newRow("empty") << QByteArray() << 0 << notANumber;
    QTest::newRow("minus alone") << QByteArray("-") << 0 << notANumber;
    // The whole line has to be a number; the leading 73 is not taken on its own.
    QTest::newRow("digits then text") << QByteArray("73abc") << 0 << notANumber;
    // The length is given, so the array holds exactly these three bytes, none of them a digit.
    QTest::newRow("binary") << QByteArray("\x01\xff\x80", 3) << 0 << notANumber;
}

void TextFormsTest::fileLineToInt16()
{
    QFETCH(QByteArray, line);
    QFETCH(int, value);
    QFETCH(int, error);
    // QByteArrayView selects the overload for bytes; a QString would test the other one.
    const TextForms::Int16Reading result = TextForms::toInt16(QByteArrayView(line), russian);
    QCOMPARE(result ? -1 : int(result.kind()), error);
    if (result)
        QCOMPARE(int(*result), value);
}

void TextFormsTest::fileLineReadsAsTheRegionalReading_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QLocale>("locale");
    // The forms the program writes, their edges, and look-alikes that must take the slow way.
    const QByteArrayList lines{"0",     "7",      "73",     "-5",     "-0",    "00073", "32767",  "-32768",
                               "32768", "-32769", "99999",  "-99999", "100000", "000001", "+5",   " 73",
                               "73 ",   "12,5",   "12.5",   "1e3",    "--5",    "7-",     "-",     "0x10"};
    // The 24 lines under two locales give 48 rows. The quotes in the row names make the blanks of
    // " 73" and "73 " visible.
    for (const QByteArray &line : lines) {
        QTest::addRow("\"%s\", Russian", line.constData()) << line << russian;
        QTest::addRow("\"%s\", US", line.constData()) << line << american;
    }
}

void TextFormsTest::fileLineReadsAsTheRegionalReading()
{
    QFETCH(QByteArray, line);
    QFETCH(QLocale, locale);
    const TextForms::Int16Reading fromFile = TextForms::toInt16(QByteArrayView(line), locale);
    // The QString reading serves as the reference. For 12,5 both must give 12 under Russian
    // settings and the same failure under US ones.
    const TextForms::Int16Reading regional = TextForms::toInt16(QString::fromLatin1(line), locale);
    // This comes first because QCOMPARE leaves the test on a mismatch. Below it both readings hold
    // a value or both hold a failure, so looking at fromFile alone is enough.
    QCOMPARE(fromFile.ok(), regional.ok());
    if (fromFile)
        QCOMPARE(*fromFile, *regional);
    else
        QCOMPARE(fromFile.kind(), regional.kind());
}

QTEST_APPLESS_MAIN(TextFormsTest)
#include "tst_text_forms.moc"
