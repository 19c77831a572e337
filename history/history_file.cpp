// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_file.h"

#include "history/text_forms.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace HistoryFile {

namespace {

// About one snapshot of the layout, used to reserve room before parsing.
constexpr qsizetype kBytesPerSnapshot = 90;

// A snapshot read from the file: its page counts, where it begins and ends in the file's bytes,
// and its text lines there.
struct ReadSnapshot
{
    Snapshot pages;
    qsizetype begin = 0;
    TextLines texts;
    qsizetype end = 0;
};

// The characters of `pages` as the program writes it: "-" for a negative count, and its digits.
qsizetype plainPagesLength(qint16 pages)
{
    const int magnitude = pages < 0 ? -int(pages) : int(pages);
    const qsizetype digits = magnitude >= 10000 ? 5
                             : magnitude >= 1000 ? 4
                             : magnitude >= 100  ? 3
                             : magnitude >= 10   ? 2
                                                 : 1;
    return (pages < 0 ? 1 : 0) + digits;
}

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
    // The characters of the line read last, its line end left off.
    qsizetype lastLength() const { return m_lastLength; }

    // The next line, or nothing at the end of the file.
    std::optional<QByteArrayView> next()
    {
        if (atEnd())
            return std::nullopt;
        const char *const end = std::find(m_pos, m_end, '\r');
        const QByteArrayView line(m_pos, end - m_pos);
        m_lastLength = line.size();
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
        m_lastLength = plain->length;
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
    qsizetype m_lastLength = 0;
    bool m_crLf = false;
};

// What is wrong with a file whose load failed with `failure` at `line`, in the user's words.
QString failureText(LoadFailure failure, qsizetype line)
{
    const QString at = QString::number(line);
    switch (failure) {
    case LoadFailure::Truncated:
        return u"файл обрывается на середине записи, строки %1 в нём нет"_s.arg(at);
    case LoadFailure::BadPages:
        return u"строка %1 — не число от -32768 до 32767"_s.arg(at);
    case LoadFailure::BlankLineAtEnd:
        return u"строка %1 — пустая строка в конце файла"_s.arg(at);
    case LoadFailure::BareLineFeeds:
        return u"строка %1 кончается одним LF, а строки файла истории должны кончаться CR LF"_s.arg(at);
    case LoadFailure::TooManySnapshots:
        return u"строкой %1 начинается запись %2, а файл истории вмещает не больше %3 записей"_s.arg(at)
            .arg(kMaxSnapshots + 1)
            .arg(kMaxSnapshots);
    case LoadFailure::Missing:
    case LoadFailure::Unreadable:
    case LoadFailure::NotAFile:
        // Found before the bytes are read, and told by the one who read them.
        break;
    }
    Q_UNREACHABLE();
    return {};
}

// A load that failed with `failure` at `line`.
Failure<LoadFailure> failureAt(LoadFailure failure, qsizetype line)
{
    return {failure, failureText(failure, line)};
}

// Reads six pages lines; `asWritten` is cleared when one of them is not as the program writes it.
LoadResult readPages(LineReader &reader, BookPages &pages, const QLocale &locale, bool &asWritten)
{
    for (qint16 &value : pages) {
        if (const std::optional<qint16> plain = reader.nextPlainPages()) {
            value = *plain;
            asWritten = asWritten && reader.lastEndedWithCrLf() && reader.lastLength() == plainPagesLength(value);
            continue;
        }
        asWritten = false;
        const auto line = reader.next();
        // A missing line is the one after the last read.
        if (!line)
            return failureAt(LoadFailure::Truncated, reader.lineCount() + 1);
        const TextForms::Int16Reading number = TextForms::toInt16(*line, locale);
        if (!number) {
            // The two slips of an editor that the user can mend at once are told apart. A file
            // with LF line ends reads as one line that starts with a page count and an LF.
            if (const qsizetype feed = line->indexOf('\n');
                feed > 0 && TextForms::toInt16(line->first(feed), locale))
                return failureAt(LoadFailure::BareLineFeeds, reader.lineCount());
            if (line->isEmpty() && reader.atEnd())
                return failureAt(LoadFailure::BlankLineAtEnd, reader.lineCount());
            return failureAt(LoadFailure::BadPages, reader.lineCount());
        }
        value = *number;
    }
    return {};
}

// Puts the snapshots read from a file into a list. While they are as the program writes them, the
// list reads its texts in the file's own bytes; from the first that is not, it holds the file in
// the program's form, rewritten from there on.
class ListBuilder
{
public:
    ListBuilder(const QByteArray &bytes, SnapshotList &list) : m_bytes(bytes), m_list(list) {}

    void add(const ReadSnapshot &snapshot, bool asWritten)
    {
        if (asWritten && !m_rewriting) {
            m_list.appendInBytes(snapshot.pages, offsetOf(snapshot.texts.front()), offsetOf(snapshot.texts.back()),
                                 snapshot.end);
            return;
        }
        if (!m_rewriting) {
            m_list.setBytes(m_bytes.first(snapshot.begin));
            m_rewriting = true;
        }
        m_list.append(snapshot.pages, snapshot.texts);
    }

    void finish()
    {
        if (!m_rewriting)
            m_list.setBytes(m_bytes);
    }

private:
    qsizetype offsetOf(QByteArrayView text) const { return text.data() - m_bytes.constData(); }

    const QByteArray &m_bytes;
    SnapshotList &m_list;
    bool m_rewriting = false;
};

LoadResult readSnapshot(LineReader &reader, ListBuilder &builder, const QLocale &locale)
{
    ReadSnapshot snapshot;
    snapshot.begin = reader.position();
    bool asWritten = true;
    for (BookPages *pages : {&snapshot.pages.pagesRead, &snapshot.pages.pagesTotal}) {
        if (LoadResult read = readPages(reader, *pages, locale, asWritten); !read)
            return read;
    }
    for (QByteArrayView &text : snapshot.texts) {
        const std::optional<QByteArrayView> line = reader.next();
        if (!line)
            return failureAt(LoadFailure::Truncated, reader.lineCount() + 1);
        text = *line;
        asWritten = asWritten && reader.lastEndedWithCrLf();
    }
    snapshot.end = reader.position();
    builder.add(snapshot, asWritten);
    return {};
}

} // namespace

Result<SnapshotList, LoadFailure> parse(const QByteArray &bytes, const QLocale &locale)
{
    SnapshotList snapshots;
    snapshots.reserve(std::min<qsizetype>(bytes.size() / kBytesPerSnapshot + 1, kMaxSnapshots));
    ListBuilder builder(bytes, snapshots);
    LineReader reader(bytes);
    // The end of the file is looked for only before a snapshot.
    while (!reader.atEnd()) {
        if (snapshots.size() == kMaxSnapshots)
            return failureAt(LoadFailure::TooManySnapshots, reader.lineCount() + 1);
        if (LoadResult read = readSnapshot(reader, builder, locale); !read)
            return read.failure();
    }
    builder.finish();
    return snapshots;
}

} // namespace HistoryFile
