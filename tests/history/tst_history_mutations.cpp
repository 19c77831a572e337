// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/codepage.h"
#include "history/history_file.h"
#include "history/text_forms.h"
#include "history_fixtures.h"
#include "reliability.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);

constexpr int kMutatedFiles = 50000;
constexpr quint32 kSeed = 20030419;

// One line of a file as the loader reads it: a line ends at CR, a LF right after the CR belongs to
// the line end, and the end of the file ends a last line that has no line end.
struct FileLine
{
    qsizetype start = 0;   // where the line begins in the file
    qsizetype length = 0;  // its length with its line end
    QByteArray text;
    bool endsWithCrLf = false;
};

QList<FileLine> linesOf(const QByteArray &bytes)
{
    QList<FileLine> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype cr = bytes.indexOf('\r', pos);
        FileLine line;
        line.start = pos;
        line.text = bytes.mid(pos, (cr < 0 ? bytes.size() : cr) - pos);
        qsizetype next = cr < 0 ? bytes.size() : cr + 1;
        if (cr >= 0 && next < bytes.size() && bytes.at(next) == '\n') {
            line.endsWithCrLf = true;
            ++next;
        }
        line.length = next - pos;
        lines.append(line);
        pos = next;
    }
    return lines;
}

// Lines 1 to 12 of each snapshot hold page counts; the others are texts kept as they stand.
bool isPagesLine(qsizetype index)
{
    return index % 19 < 2 * kBookCount;
}

std::optional<qint16> pagesValue(const QByteArray &line)
{
    const TextForms::Int16Reading number = TextForms::toInt16(QByteArrayView(line), russian);
    if (!number)
        return std::nullopt;
    return *number;
}

// What the layout says of a file: it loads when its lines make whole snapshots, no more than the
// largest history of 32767 snapshots, and every pages line is a 16-bit number.
bool layoutAllowsLoading(const QList<FileLine> &lines)
{
    if (lines.size() % 19 != 0 || lines.size() / 19 > 32767)
        return false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (isPagesLine(index) && !pagesValue(lines[index].text))
            return false;
    }
    return true;
}

// Why the rewrite of a loaded file is not what it must be, or nothing when it is. Texts come back
// byte for byte, pages as plain integers of the same value, every line with CR LF; so the file
// comes back unchanged exactly when it was already in that form.
std::optional<QString> rewriteProblem(const QByteArray &file, const QList<FileLine> &lines, const QByteArray &rewritten)
{
    const QList<FileLine> rewrittenLines = linesOf(rewritten);
    if (rewrittenLines.size() != lines.size())
        return u"%1 lines rewritten as %2"_s.arg(lines.size()).arg(rewrittenLines.size());
    bool alreadyPlain = true;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray &before = lines[index].text;
        const QByteArray expected = isPagesLine(index) ? QByteArray::number(*pagesValue(before)) : before;
        if (rewrittenLines[index].text != expected || !rewrittenLines[index].endsWithCrLf)
            return u"line %1 \"%2\" rewritten as \"%3\""_s.arg(index + 1).arg(QString::fromLatin1(before.toHex()),
                                                                         QString::fromLatin1(rewrittenLines[index].text.toHex()));
        alreadyPlain = alreadyPlain && before == expected && lines[index].endsWithCrLf;
    }
    if ((rewritten == file) != alreadyPlain)
        return alreadyPlain ? u"a file in the program's own form was not written back unchanged"_s
                            : u"a changed file was written back unchanged"_s;
    const auto again = HistoryFile::parse(rewritten, russian);
    if (!again || again->bytes() != rewritten)
        return u"the rewritten file does not load back to itself"_s;
    return std::nullopt;
}

// Damages a valid history the way disks, editors and transfers do: bits and bytes changed, bytes
// added or lost, lines doubled, dropped, swapped or replaced by odd numbers, the file cut short or
// run twice.
class Mutator
{
public:
    explicit Mutator(quint32 seed) : m_random(seed) {}

    QByteArray mutate(QByteArray bytes)
    {
        for (int count = 1 + int(m_random.bounded(4)); count > 0; --count)
            mutateOnce(bytes);
        return bytes;
    }

private:
    static constexpr char kOddBytes[] = "\r\n\r\n0123456789-+,.e \xa0\t\x00\xff\xc0";
    static inline const QByteArrayList kOddLines = {
        "", "0", "-0", "+5", "007", " 7 ", "32767", "32768", "-32768", "-32769", "1e3", "1E5", "1,5e2", "12,5",
        "13,5", "1 000", "1\xa0" "000", "10 00", "99999999999999999999", "nan", "inf", "0x10", "\xcc\xed\xee\xe3\xee",
    };

    void mutateOnce(QByteArray &bytes)
    {
        const QList<FileLine> lines = linesOf(bytes);
        const qsizetype at = position(bytes.size());
        switch (m_random.bounded(10)) {
        case 0:
            if (!bytes.isEmpty())
                bytes[at % bytes.size()] = char(bytes.at(at % bytes.size()) ^ (1 << m_random.bounded(8)));
            break;
        case 1:
            if (!bytes.isEmpty())
                bytes[at % bytes.size()] = char(m_random.bounded(256));
            break;
        case 2:
            if (!bytes.isEmpty())
                bytes[at % bytes.size()] = oddByte();
            break;
        case 3:
            bytes.insert(at, oddByte());
            break;
        case 4:
            bytes.remove(at, 1 + m_random.bounded(4));
            break;
        case 5:
            bytes.truncate(at);
            break;
        case 6:
            if (!lines.isEmpty()) {
                const FileLine &line = lines[position(lines.size() - 1)];
                bytes.insert(line.start, bytes.mid(line.start, line.length));
            }
            break;
        case 7:
            if (!lines.isEmpty()) {
                const FileLine &line = lines[position(lines.size() - 1)];
                bytes.remove(line.start, line.length);
            }
            break;
        case 8:
            if (!lines.isEmpty()) {
                const FileLine &line = lines[position(lines.size() - 1)];
                bytes.replace(line.start, line.text.size(), kOddLines[position(kOddLines.size() - 1)]);
            }
            break;
        default:
            bytes += bytes.left(at);
            break;
        }
    }

    // A position from 0 to `last`, both included.
    qsizetype position(qsizetype last) { return qsizetype(m_random.bounded(quint64(last) + 1)); }
    char oddByte() { return kOddBytes[m_random.bounded(int(sizeof kOddBytes - 1))]; }

    QRandomGenerator m_random;
};

} // namespace

class HistoryMutationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mutatedFilesLoadWholeOrNotAtAll();
};

void HistoryMutationsTest::mutatedFilesLoadWholeOrNotAtAll()
{
    // Texts the program never writes itself, so that the mutations start from every kind of line.
    QByteArray fixture = Fixtures::twoSnapshots();
    fixture.replace("\r\n7\r\n", "\r\n" + *Codepage::encode(u"отлично") + "\r\n");
    fixture.replace("\r\n8\r\n", "\r\n\r\n");
    Mutator mutator(kSeed);
    int loaded = 0;
    int unchanged = 0;
    for (int index = 0; index < kMutatedFiles; ++index) {
        const QByteArray file = mutator.mutate(fixture);
        const QList<FileLine> lines = linesOf(file);
        const auto parsed = HistoryFile::parse(file, russian);
        const bool loads = parsed.ok();
        const auto where = [&] {
            return u"mutated file %1 of seed %2 (%3)"_s.arg(index).arg(kSeed).arg(QString::fromLatin1(file.toHex()));
        };
        if (loads != layoutAllowsLoading(lines))
            QFAIL(qPrintable(where() + (loads ? u" loaded"_s : u" was refused"_s)));
        if (!loads)
            continue;
        QCOMPARE(qsizetype(parsed->size()), lines.size() / 19);
        const QByteArray rewritten = parsed->bytes();
        if (const std::optional<QString> problem = rewriteProblem(file, lines, rewritten))
            QFAIL(qPrintable(where() + u": "_s + *problem));
        ++loaded;
        unchanged += rewritten == file;
    }
    Reliability::count("mutated-files", kMutatedFiles);
    Reliability::count("mutated-files-loaded", loaded);
    Reliability::count("mutated-files-refused", kMutatedFiles - loaded);
    Reliability::count("mutated-files-written-back-unchanged", unchanged);
}

QTEST_APPLESS_MAIN(HistoryMutationsTest)
#include "tst_history_mutations.moc"
