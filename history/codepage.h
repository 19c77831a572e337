// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The history file and the page are 8-bit text in Windows-1251.
namespace Codepage {

QString decode(QByteArrayView bytes);

// The bytes of `text`, or nothing when a character has no place in the code page.
std::optional<QByteArray> encode(QStringView text);

bool canEncode(QStringView text);

} // namespace Codepage
