// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/codepage.h"

#include <QStringDecoder>

#include <algorithm>

namespace Codepage {

namespace {

constexpr char kName[] = "windows-1251";

// Whether `bytes` are ASCII, which reads the same in the code page as in Latin-1.
bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) < 0x80; });
}

} // namespace

QString decode(QByteArrayView bytes)
{
    // Dates and numbers are ASCII; only titles and ratings need the converter.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(kName);
    return decoder.decode(bytes);
}

std::optional<QByteArray> encode(QStringView text)
{
    return Encoder().encode(text);
}

Encoder::Encoder() : m_encoder(kName) {}

std::optional<QByteArray> Encoder::encode(QStringView text)
{
    m_encoder.resetState();
    QByteArray bytes = m_encoder.encode(text);
    if (m_encoder.hasError())
        return std::nullopt;
    return bytes;
}

bool canEncode(QStringView text)
{
    return encode(text).has_value();
}

} // namespace Codepage
