// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <optional>

// The history file and the page are 8-bit text in Windows-1251.
namespace Codepage {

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
