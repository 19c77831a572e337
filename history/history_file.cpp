// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_file.h"

#include "history/text_forms.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace HistoryFile {

namespace {

// About one snapshot of the layout, used to reserve room before parsing.
constexpr qsizetype kBytesPerSnapshot = 90;
constexpr int kTextLines = kBookCount + 1;
// The longest pages line the program writes: "-32768" and CR LF.
constexpr qsizetype kMaxPagesLine = 8;

// Reads the file line by line: a line ends at CR, a LF right after it is skipped, and the end of
// the file ends a last line without a line end.
class LineReader
{
public:
    explicit LineReader(QByteArrayView bytes) : m_pos(bytes.data()), m_begin(m_pos), m_end(m_pos + bytes.size())
    {
    }

    bool atEnd() const { return m_pos >= m_end; }
    qsizetype position() const { return m_pos - m_begin; }
    // The lines read so far.
    qsizetype lineCount() const { return m_lines; }
    // Whether the line read last ended with CR LF, as the program writes it.
    bool lastEndedWithCrLf() const { return m_crLf; }

    // The next line, or nothing at the end of the file.
    std::optional<QByteArrayView> next()
    {
        if (atEnd())
            return std::nullopt;
        // Lines are a few bytes long: a plain scan beats a call to a search routine per line.
        const char *end = m_pos;
        while (end < m_end && *end != '\r')
            ++end;
        const QByteArrayView line(m_pos, end - m_pos);
        passLineEnd(end);
        return line;
    }

    // The next line when it is a page count in the form the program writes, read as the line is
    // scanned; otherwise nothing, and the line is left for next().
    std::optional<qint16> nextPlainPages()
    {
        const std::optional<TextForms::PlainPages> plain = TextForms::plainPagesAt({m_pos, m_end - m_pos});
        if (!plain)
            return std::nullopt;
        const char *const end = m_pos + plain->length;
        if (end < m_end && *end != '\r')
            return std::nullopt;
        passLineEnd(end);
        return plain->value;
    }

private:
    // Moves past the CR at `end` and a LF right after it; `end` may be the end of the file.
    void passLineEnd(const char *end)
    {
        m_pos = end < m_end ? end + 1 : end;
        m_crLf = m_pos < m_end && *m_pos == '\n';
        if (m_crLf)
            ++m_pos;
        ++m_lines;
    }

    const char *m_pos;
    const char *m_begin;
    const char *m_end;
    qsizetype m_lines = 0;
    bool m_crLf = false;
};

LoadError readPages(LineReader &reader, std::array<qint16, kBookCount> &pages, const QLocale &locale)
{
    for (qint16 &value : pages) {
        if (const std::optional<qint16> plain = reader.nextPlainPages()) {
            value = *plain;
            continue;
        }
        const auto line = reader.next();
        if (!line)
            return LoadError::Truncated;
        const TextForms::Int16Result number = TextForms::toInt16(*line, locale);
        if (number.error) {
            // The two slips of an editor that the user can mend at once are told apart. A file
            // with LF line ends reads as one line that starts with a page count and an LF.
            if (const qsizetype feed = line->indexOf('\n');
                feed > 0 && !TextForms::toInt16(line->first(feed), locale).error)
                return LoadError::BareLineFeeds;
            if (line->isEmpty() && reader.atEnd())
                return LoadError::BlankLineAtEnd;
            return LoadError::BadPages;
        }
        value = number.value;
    }
    return LoadError::None;
}

// The lines of `texts`, each ended with CR LF.
QByteArray withLineEnds(QByteArrayView texts)
{
    QByteArray lines;
    LineReader reader(texts);
    while (const auto line = reader.next())
        lines.append(*line).append("\r\n");
    return lines;
}

LoadError readSnapshot(const QByteArray &bytes, LineReader &reader, SnapshotList &snapshots, const QLocale &locale)
{
    std::array<qint16, kBookCount> pagesRead;
    std::array<qint16, kBookCount> pagesTotal;
    if (const LoadError error = readPages(reader, pagesRead, locale); error != LoadError::None)
        return error;
    if (const LoadError error = readPages(reader, pagesTotal, locale); error != LoadError::None)
        return error;
    const qsizetype textsBegin = reader.position();
    bool asWritten = true;
    for (int line = 0; line < kTextLines; ++line) {
        if (!reader.next())
            return LoadError::Truncated;
        asWritten = asWritten && reader.lastEndedWithCrLf();
    }
    // The texts as the file has them, unless their lines end otherwise than the program ends them.
    const QByteArrayView texts = QByteArrayView(bytes).sliced(textsBegin, reader.position() - textsBegin);
    if (asWritten)
        snapshots.append(pagesRead, pagesTotal, texts);
    else
        snapshots.append(pagesRead, pagesTotal, withLineEnds(texts));
    return LoadError::None;
}

// Writes a page count's line at `out` and gives the end of what it wrote.
char *writePages(char *out, qint16 pages)
{
    out = std::to_chars(out, out + kMaxPagesLine, pages).ptr;
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// The characters of a page count's line with its CR LF.
qsizetype pagesLineSize(qint16 pages)
{
    const int magnitude = std::abs(int(pages));
    const qsizetype digits = magnitude >= 10000 ? 5
                             : magnitude >= 1000 ? 4
                             : magnitude >= 100  ? 3
                             : magnitude >= 10   ? 2
                                                 : 1;
    return (pages < 0 ? 1 : 0) + digits + 2;
}

// The bytes of snapshot `x` of `list` in the file.
qsizetype snapshotSize(const SnapshotList &list, qsizetype x)
{
    qsizetype size = list.textLines(x).size();
    for (const qint16 pages : list[x].pagesRead)
        size += pagesLineSize(pages);
    for (const qint16 pages : list[x].pagesTotal)
        size += pagesLineSize(pages);
    return size;
}

// Writes the 19 lines of snapshot `x` of `list` at `out` and gives the end of what it wrote.
char *writeSnapshot(char *out, const SnapshotList &list, qsizetype x)
{
    for (const qint16 pages : list[x].pagesRead)
        out = writePages(out, pages);
    for (const qint16 pages : list[x].pagesTotal)
        out = writePages(out, pages);
    const QByteArrayView texts = list.textLines(x);
    std::memcpy(out, texts.data(), std::size_t(texts.size()));
    return out + texts.size();
}

} // namespace

ParseResult parse(const QByteArray &bytes, const QLocale &locale, SnapshotList room)
{
    ParseResult result;
    result.snapshots = std::move(room);
    result.snapshots.clear();
    // The texts take less than the file; memory reserved and not written to costs nothing.
    result.snapshots.reserve(std::min<qsizetype>(bytes.size() / kBytesPerSnapshot + 1, kMaxSnapshots), bytes.size());
    LineReader reader(bytes);
    // The end of the file is looked for only before a snapshot.
    while (!reader.atEnd()) {
        if (result.snapshots.size() == kMaxSnapshots) {
            result.error = LoadError::TooManySnapshots;
            result.errorLine = reader.lineCount() + 1;
            return result;
        }
        result.error = readSnapshot(bytes, reader, result.snapshots, locale);
        if (result.error != LoadError::None) {
            // A bad pages line has been read; a missing line is the one after the last.
            result.errorLine = reader.lineCount() + (result.error == LoadError::Truncated ? 1 : 0);
            return result;
        }
    }
    return result;
}

QByteArray serialize(const SnapshotList &snapshots, qsizetype skipIndex, const SnapshotList *appended,
                     QByteArray room)
{
    qsizetype size = 0;
    for (qsizetype x = 0; x < snapshots.size(); ++x)
        size += x != skipIndex ? snapshotSize(snapshots, x) : 0;
    for (qsizetype x = 0; appended && x < appended->size(); ++x)
        size += snapshotSize(*appended, x);
    // Written in place: the largest history has 393,204 page counts, and an append apiece would
    // cost more than the writing.
    QByteArray out = std::move(room);
    out.resize(size);
    char *end = out.data();
    for (qsizetype x = 0; x < snapshots.size(); ++x) {
        if (x != skipIndex)
            end = writeSnapshot(end, snapshots, x);
    }
    for (qsizetype x = 0; appended && x < appended->size(); ++x)
        end = writeSnapshot(end, *appended, x);
    return out;
}

} // namespace HistoryFile
