// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the history load and the page-count conversion on arbitrary bytes. A crash, a
// sanitizer report or an abort() below is a fault; the program's promises checked are that what
// loads writes back in its own form and loads back to itself, and that a pages text means the
// same number read from the file or typed into the entry window.

#include "history/codepage.h"
#include "history/history_file.h"
#include "history/text_forms.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto parsed = HistoryFile::parse(bytes, russian);
    if (parsed) {
        const QByteArray rewritten = parsed->bytes();
        const auto again = HistoryFile::parse(rewritten, russian);
        if (!again || again->bytes() != rewritten)
            std::abort();
    }

    const TextForms::Int16Reading fromFile = TextForms::toInt16(QByteArrayView(bytes), russian);
    const TextForms::Int16Reading typed = TextForms::toInt16(QStringView(Codepage::decode(bytes)), russian);
    if (fromFile.ok() != typed.ok() || (fromFile ? *fromFile != *typed : fromFile.kind() != typed.kind()))
        std::abort();
    return 0;
}
