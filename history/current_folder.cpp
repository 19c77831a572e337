// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/current_folder.h"

#include "history/save_file.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The character that the UTF-8 sequence at the start of `bytes` spells, with the number of bytes
// it takes; none when the first byte starts no whole sequence.
std::pair<QString, qsizetype> characterAtStart(QByteArrayView bytes)
{
    for (qsizetype length = 1; length <= 4 && length <= bytes.size(); ++length) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString character = decoder.decode(bytes.first(length));
        if (!decoder.hasError() && !character.isEmpty())
            return {character, length};
    }
    return {QString(), 0};
}

} // namespace

Result<QByteArray> currentFolderName()
{
    // Without a buffer of its own the C library walks up the folders where the system's answer
    // would be longer than a path may be.
    char *name = ::getcwd(nullptr, 0);
    if (!name)
        return plainFailure(systemErrorText(errno));
    QByteArray bytes(name);
    std::free(name);
    return bytes;
}

QString currentFolderInWords()
{
    const Result<QByteArray> name = currentFolderName();
    if (!name)
        return u"(имя текущей папки система не сообщила: %1)"_s.arg(name.text());
    QString words;
    bool escaped = false;
    for (QByteArrayView rest(*name); !rest.isEmpty();) {
        const auto [character, length] = characterAtStart(rest);
        if (length == 0) {
            words += u"\\x"_s + QString::fromLatin1(rest.first(1).toByteArray().toHex().toUpper());
            rest = rest.sliced(1);
            escaped = true;
        } else {
            words += character;
            rest = rest.sliced(length);
        }
    }
    if (escaped)
        words += u" (в имени папки есть байты не в UTF-8, они показаны как \\xHH)"_s;
    return words;
}
