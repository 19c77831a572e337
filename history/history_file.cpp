#include "history_file.h"

#include "text_forms.h"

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

    // The next line, or nothing at the end of the file.
    std::optional<QByteArrayView> next()
    {
        if (atEnd())
            return std::nullopt;
        const qsizetype cr = m_bytes.indexOf('\r', m_pos);
        const qsizetype end = cr < 0 ? m_bytes.size() : cr;
        const QByteArrayView line(m_bytes.constData() + m_pos, end - m_pos);
        m_pos = end + 1;
        if (cr >= 0 && m_pos < m_bytes.size() && m_bytes.at(m_pos) == '\n')
            ++m_pos;
        return line;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

LoadError readPages(LineReader &reader, std::array<qint16, kBookCount> &pages, const QLocale &locale)
{
    for (qint16 &value : pages) {
        const auto line = reader.next();
        if (!line)
            return LoadError::Truncated;
        const TextForms::Int16Result number = TextForms::toInt16(*line, locale);
        if (number.error)
            return LoadError::BadPages;
        value = number.value;
    }
    return LoadError::None;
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
        rating = line->toByteArray();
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

} // namespace

ParseResult parse(const QByteArray &bytes, const QLocale &locale)
{
    ParseResult result;
    result.snapshots.reserve(std::min<qsizetype>(bytes.size() / kBytesPerSnapshot + 1, kMaxSnapshots));
    LineReader reader(bytes);
    // The end of the file is looked for only before a snapshot.
    while (!reader.atEnd()) {
        if (result.snapshots.size() == kMaxSnapshots) {
            result.error = LoadError::TooManySnapshots;
            return result;
        }
        Snapshot &snapshot = result.snapshots.emplace_back();
        result.error = readSnapshot(reader, snapshot, locale);
        if (result.error != LoadError::None)
            return result;
    }
    return result;
}

void appendSnapshot(QByteArray &out, const Snapshot &snapshot)
{
    for (const qint16 pages : snapshot.pagesRead)
        appendLine(out, QByteArray::number(pages));
    for (const qint16 pages : snapshot.pagesTotal)
        appendLine(out, QByteArray::number(pages));
    for (const QByteArray &rating : snapshot.rating)
        appendLine(out, rating);
    appendLine(out, snapshot.histtime);
}

QByteArray serialize(std::span<const Snapshot> snapshots, qsizetype skipIndex)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(snapshots.size()) * kBytesPerSnapshot);
    for (qsizetype index = 0; index < static_cast<qsizetype>(snapshots.size()); ++index) {
        if (index != skipIndex)
            appendSnapshot(out, snapshots[index]);
    }
    return out;
}

} // namespace HistoryFile
