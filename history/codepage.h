// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <optional>

// The history file and the page are 8-bit text in Windows-1251.
namespace Codepage {

// Whether `bytes` are ASCII, which reads the same in the code page as in Latin-1: told by all of
// them or-ed together, without a test of each, for the many dates of a history.
inline bool isAscii(QByteArrayView bytes)
{
    uchar highBits = 0;
    for (const char byte : bytes)
        highBits |= uchar(byte);
    return highBits < 0x80;
}

QString decode(QByteArrayView bytes);

// The bytes of `text`, or nothing when a character has no place in the code page.
std::optional<QByteArray> encode(QStringView text);

// Encodes one text after another with the same converter, which costs more to make than a line
// of text does to encode: for the page's 93 lines.
class Encoder
{
public:
    Encoder();
    std::optional<QByteArray> encode(QStringView text);

private:
    QStringEncoder m_encoder;
};

bool canEncode(QStringView text);

} // namespace Codepage
