// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_file.h"

#include "history/text_forms.h"

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace HistoryFile {

namespace {

// About one snapshot of the layout. The list is given room for the file's snapshots before they
// are read, to hold the memory that the largest history costs ≤ 2 × the file, which a list grown
// snapshot by snapshot misses.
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
        const char *const end = std::find(m_pos, m_end, '\r');
        const QByteArrayView line(m_pos, end - m_pos);
        m_pos = end < m_end ? end + 1 : end;
        m_crLf = m_pos < m_end && *m_pos == '\n';
        if (m_crLf)
            ++m_pos;
        ++m_lines;
        return line;
    }

private:
    const char *m_pos;
    const char *m_begin;
    const char *m_end;
    qsizetype m_lines = 0;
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

// The count of a pages line in the form the program writes it: "-" before a negative count, then
// at most five digits without a leading zero, within 16 bits. Nothing for any other form.
std::optional<qint16> writtenPages(QByteArrayView line)
{
    const bool negative = line.startsWith('-');
    const QByteArrayView digits = line.sliced(negative ? 1 : 0);
    if (digits.isEmpty() || digits.size() > 5 || (digits.front() == '0' && (negative || digits.size() > 1)))
        return std::nullopt;
    int value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

// A pages line read: its count, and whether the line is that count as the program writes it.
struct PagesLine
{
    qint16 value = 0;
    bool asWritten = false;
};

// Reads a pages line: the program's own form directly, any other form in the locale's notation.
// The own form is read without the locale to hold ReadFromFile ≤ 2 × a minimal parser of the
// same bytes, a target that the locale's reading of every pages line misses many times over.
Result<PagesLine, TextForms::Int16Failure> readPagesLine(QByteArrayView line, const QLocale &locale)
{
    if (const std::optional<qint16> written = writtenPages(line))
        return PagesLine{*written, true};
    const TextForms::Int16Reading number = TextForms::toInt16(line, locale);
    if (!number)
        return number.failure();
    return PagesLine{*number, false};
}

// Reads six pages lines; `asWritten` is cleared when one of them is not as the program writes it.
LoadResult readPages(LineReader &reader, BookPages &pages, const QLocale &locale, bool &asWritten)
{
    for (qint16 &value : pages) {
        const auto line = reader.next();
        // A missing line is the one after the last read.
        if (!line)
            return failureAt(LoadFailure::Truncated, reader.lineCount() + 1);
        const auto read = readPagesLine(*line, locale);
        if (!read) {
            // The two slips of an editor that the user can mend at once are told apart. A file
            // with LF line ends reads as one line that starts with a page count and an LF.
            if (const qsizetype feed = line->indexOf('\n'); feed > 0 && readPagesLine(line->first(feed), locale))
                return failureAt(LoadFailure::BareLineFeeds, reader.lineCount());
            if (line->isEmpty() && reader.atEnd())
                return failureAt(LoadFailure::BlankLineAtEnd, reader.lineCount());
            return failureAt(LoadFailure::BadPages, reader.lineCount());
        }
        value = read->value;
        asWritten = asWritten && read->asWritten && reader.lastEndedWithCrLf();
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
