// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    // A converter of its own for each text: one that has met a character it cannot encode keeps
    // saying so for every text after, whatever resetState() promises.
    QStringEncoder encoder(kName);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

bool canEncode(QStringView text)
{
    return encode(text).has_value();
}

} // namespace Codepage
