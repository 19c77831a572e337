// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_file.h"

#include "history/text_forms.h"

#include <charconv>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace HistoryFile {

namespace {

// About one snapshot of the layout, used to reserve room before parsing.
constexpr qsizetype kBytesPerSnapshot = 90;

// Reads the file line by line: a line ends at CR, a LF right after it is skipped, and the end of
// the file ends a last line without a line end.
class LineReader
{
public:
    explicit LineReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    // The lines read so far.
    qsizetype lineCount() const { return m_lines; }

    // The next line, or nothing at the end of the file.
    std::optional<QByteArrayView> next()
    {
        if (atEnd())
            return std::nullopt;
        // Lines are a few bytes long: a plain scan beats a call to a search routine per line.
        const char *const data = m_bytes.constData();
        const qsizetype size = m_bytes.size();
        qsizetype end = m_pos;
        while (end < size && data[end] != '\r')
            ++end;
        const QByteArrayView line(data + m_pos, end - m_pos);
        passLineEnd(end);
        return line;
    }

    // The next line when it is a page count in the form the program writes, read as the line is
    // scanned; otherwise nothing, and the line is left for next().
    std::optional<qint16> nextPlainPages()
    {
        if (atEnd())
            return std::nullopt;
        const QByteArrayView rest = QByteArrayView(m_bytes).sliced(m_pos);
        const std::optional<TextForms::PlainPages> plain = TextForms::plainPagesAt(rest);
        if (!plain || (plain->length < rest.size() && rest[plain->length] != '\r'))
            return std::nullopt;
        passLineEnd(m_pos + plain->length);
        return plain->value;
    }

private:
    // Moves past the CR at `end` and a LF right after it; `end` may be the end of the file.
    void passLineEnd(qsizetype end)
    {
        m_pos = end + 1;
        if (m_pos < m_bytes.size() && m_bytes.at(m_pos) == '\n')
            ++m_pos;
        ++m_lines;
    }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_lines = 0;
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

// A rating as the store keeps it. The conventional ones ("0" to "10", "*") share one text each
// that needs no memory of its own: a history of 32767 snapshots holds 196,602 ratings, and a copy
// apiece would cost as many allocations at every load.
QByteArray ratingText(QByteArrayView line)
{
    static const std::array<QByteArray, 12> kConventional{"0"_ba, "1"_ba, "2"_ba, "3"_ba, "4"_ba, "5"_ba,
                                                          "6"_ba, "7"_ba, "8"_ba, "9"_ba, "10"_ba, "*"_ba};
    if (line.size() == 1 && line[0] >= '0' && line[0] <= '9')
        return kConventional[line[0] - '0'];
    if (line == "10")
        return kConventional[10];
    if (line == "*")
        return kConventional[11];
    return line.toByteArray();
}

LoadError readSnapshot(LineReader &reader, Snapshot &snapshot, const QLocale &locale)
{
    if (const LoadError error = readPages(reader, snapshot.pagesRead, locale); error != LoadError::None)
        return error;
    if (const LoadError error = readPages(reader, snapshot.pagesTotal, locale); error != LoadError::None)
        return error;
    for (QByteArray &rating : snapshot.rating) {
        const auto line = reader.next();
        if (!line)
            return LoadError::Truncated;
        rating = ratingText(*line);
    }
    const auto line = reader.next();
    if (!line)
        return LoadError::Truncated;
    snapshot.histtime = line->toByteArray();
    return LoadError::None;
}

void appendLine(QByteArray &out, QByteArrayView line)
{
    out.append(line);
    out.append("\r\n", 2);
}

// The characters of a page count's decimal text.
qsizetype pagesLength(qint16 pages)
{
    qsizetype length = pages < 0 ? 2 : 1;
    for (int magnitude = std::abs(int(pages)); magnitude >= 10; magnitude /= 10)
        ++length;
    return length;
}

// The bytes of a snapshot's 19 lines with their line ends.
qsizetype snapshotSize(const Snapshot &snapshot)
{
    qsizetype size = 2 * kLinesPerSnapshot + snapshot.histtime.size();
    for (int book = 0; book < kBookCount; ++book) {
        size += pagesLength(snapshot.pagesRead[book]) + pagesLength(snapshot.pagesTotal[book])
                + snapshot.rating[book].size();
    }
    return size;
}

// Written in place: a rewrite of the largest history writes 393,204 page counts, and a text
// apiece would cost as many allocations.
void appendPages(QByteArray &out, qint16 pages)
{
    char line[8]; // "-32768" and CR LF
    char *end = std::to_chars(line, line + 6, pages).ptr;
    *end++ = '\r';
    *end++ = '\n';
    out.append(line, end - line);
}

} // namespace

ParseResult parse(const QByteArray &bytes, const QLocale &locale, std::vector<Snapshot> room)
{
    ParseResult result;
    result.snapshots = std::move(room);
    result.snapshots.clear();
    result.snapshots.reserve(std::min<qsizetype>(bytes.size() / kBytesPerSnapshot + 1, kMaxSnapshots));
    LineReader reader(bytes);
    // The end of the file is looked for only before a snapshot.
    while (!reader.atEnd()) {
        if (result.snapshots.size() == kMaxSnapshots) {
            result.error = LoadError::TooManySnapshots;
            result.errorLine = reader.lineCount() + 1;
            return result;
        }
        Snapshot &snapshot = result.snapshots.emplace_back();
        result.error = readSnapshot(reader, snapshot, locale);
        if (result.error != LoadError::None) {
            // A bad pages line has been read; a missing line is the one after the last.
            result.errorLine = reader.lineCount() + (result.error == LoadError::Truncated ? 1 : 0);
            return result;
        }
    }
    return result;
}

void appendSnapshot(QByteArray &out, const Snapshot &snapshot)
{
    for (const qint16 pages : snapshot.pagesRead)
        appendPages(out, pages);
    for (const qint16 pages : snapshot.pagesTotal)
        appendPages(out, pages);
    for (const QByteArray &rating : snapshot.rating)
        appendLine(out, rating);
    appendLine(out, snapshot.histtime);
}

QByteArray serialize(std::span<const Snapshot> snapshots, qsizetype skipIndex, const Snapshot *appended)
{
    // Sized beforehand: had the bytes of the largest history to grow, its 3 MB would be copied
    // and held twice.
    qsizetype size = appended ? snapshotSize(*appended) : 0;
    for (const Snapshot &snapshot : snapshots)
        size += snapshotSize(snapshot);
    QByteArray out;
    out.reserve(size);
    for (qsizetype index = 0; index < static_cast<qsizetype>(snapshots.size()); ++index) {
        if (index != skipIndex)
            appendSnapshot(out, snapshots[index]);
    }
    if (appended)
        appendSnapshot(out, *appended);
    return out;
}

} // namespace HistoryFile
