// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the history load and the page-count conversion on arbitrary bytes. A crash, a
// sanitizer report or an abort() below is a fault; the program's promises checked are that the
// load reads what a plain reading of the layout reads, line by line, 19 lines a snapshot, and
// writes it back in its own form; that what it writes back loads back to itself; and that a pages
// text means the same number read from the file or typed into the entry window.

#include "history/codepage.h"
#include "history/history_file.h"
#include "history/text_forms.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);

// A snapshot as the plain reading gives it: twelve page counts, then seven text lines.
struct PlainSnapshot
{
    std::array<qint16, 2 * kBookCount> pages{};
    std::array<QByteArray, kTextLineCount> texts;
};

// The layout read as its description says and nothing more: a line is the text up to the next CR,
// a LF right after it is skipped, the end of the file ends a last line without a line end; the
// end of the file is looked for only before a snapshot, whose 19 lines must all be there; a
// pages line is a number as the entry window reads one; at most 32767 snapshots. Nothing when the
// file does not load.
std::optional<std::vector<PlainSnapshot>> plainReading(const QByteArray &bytes)
{
    qsizetype at = 0;
    const auto nextLine = [&]() -> std::optional<QByteArray> {
        if (at >= bytes.size())
            return std::nullopt;
        qsizetype end = bytes.indexOf('\r', at);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = bytes.mid(at, end - at);
        at = end + 1;
        if (at < bytes.size() && bytes[at] == '\n')
            ++at;
        return line;
    };
    std::vector<PlainSnapshot> snapshots;
    while (at < bytes.size()) {
        if (snapshots.size() == 32767)
            return std::nullopt;
        PlainSnapshot snapshot;
        for (qint16 &pages : snapshot.pages) {
            const std::optional<QByteArray> line = nextLine();
            if (!line)
                return std::nullopt;
            const TextForms::Int16Reading number = TextForms::toInt16(QStringView(Codepage::decode(*line)), russian);
            if (!number)
                return std::nullopt;
            pages = *number;
        }
        for (QByteArray &text : snapshot.texts) {
            const std::optional<QByteArray> line = nextLine();
            if (!line)
                return std::nullopt;
            text = *line;
        }
        snapshots.push_back(snapshot);
    }
    return snapshots;
}

// The snapshots in the program's own form: each page count in plain digits, each line ending
// with CR LF.
QByteArray programsForm(const std::vector<PlainSnapshot> &snapshots)
{
    QByteArray bytes;
    for (const PlainSnapshot &snapshot : snapshots) {
        for (const qint16 pages : snapshot.pages)
            bytes += QByteArray::number(pages) + "\r\n";
        for (const QByteArray &text : snapshot.texts)
            bytes += text + "\r\n";
    }
    return bytes;
}

bool sameSnapshots(const SnapshotList &loaded, const std::vector<PlainSnapshot> &plain)
{
    if (loaded.size() != qsizetype(plain.size()))
        return false;
    for (qsizetype x = 0; x < loaded.size(); ++x) {
        const PlainSnapshot &expected = plain[std::size_t(x)];
        for (int book = 0; book < kBookCount; ++book) {
            if (loaded[x].pagesRead[book] != expected.pages[book]
                || loaded[x].pagesTotal[book] != expected.pages[kBookCount + book]
                || loaded.rating(x, book) != expected.texts[book])
                return false;
        }
        if (loaded.histtime(x) != expected.texts[kBookCount])
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto parsed = HistoryFile::parse(bytes, russian);
    const std::optional<std::vector<PlainSnapshot>> plain = plainReading(bytes);
    if (parsed.ok() != plain.has_value())
        std::abort();
    if (parsed) {
        if (!sameSnapshots(*parsed, *plain) || parsed->bytes() != programsForm(*plain))
            std::abort();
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
