// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_store.h"

#include "history/codepage.h"
#include "history/save_file.h"
#include "history/text_forms.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

enum class Key { histtime, PagesRead, PagesTotal, Rating, Unknown };

// Keys are compared exactly, case included, in this order.
Key keyOf(QStringView arrayType)
{
    if (arrayType == u"histtime")
        return Key::histtime;
    if (arrayType == u"PagesRead")
        return Key::PagesRead;
    if (arrayType == u"PagesTotal")
        return Key::PagesTotal;
    if (arrayType == u"Rating")
        return Key::Rating;
    return Key::Unknown;
}

// A rating is one line of the file in its code page. A line ends at its CR; a LF alone is one of
// its characters, which a rating loaded from the file may hold.
bool fitsOnOneLine(const QString &rating)
{
    return !rating.contains(u'\r') && Codepage::canEncode(rating);
}

// A write that failed for `reason`, and where the old history is: it stays as it was unless it was
// set aside before the write.
Failure<WriteFailure> writeFailure(WriteFailure kind, const QString &reason, const QString &setAsideName = {})
{
    const QString kept = setAsideName.isEmpty()
                             ? u"Прежний файл истории остался без изменений."_s
                             : u"Прежний файл истории сохранён под именем %1."_s.arg(setAsideName);
    return {kind, u"Не удалось записать файл истории %1: %2. %3"_s.arg(HistoryStore::kFileName, reason, kept)};
}

const QString kChangedAndReread = u"Файл истории %1 изменился после анализа и прочитан заново."_s;

QString backupNotKeptText(const QString &reason)
{
    return u"Запись сделана, но прежний файл истории не сохранён под именем %1: %2."_s.arg(
        backupName(HistoryStore::kFileName), reason);
}

QString freeSetAsideName(const QDateTime &now)
{
    const QString base = HistoryStore::kFileName + u".unreadable-"_s + now.toString(u"yyyyMMdd-HHmm"_s);
    QString name = base;
    for (int suffix = 2; QFileInfo::exists(name); ++suffix)
        name = base + u'-' + QString::number(suffix);
    return name;
}

} // namespace

QString unusableHistoryReason(const QString &why)
{
    return u"Файл истории %1 есть, но прочитать его нельзя: %2."_s.arg(HistoryStore::kFileName, why);
}

HistoryStore::HistoryStore(const QLocale &locale, Clock clock) : m_locale(locale), m_clock(std::move(clock)) {}

Result<QString, StoreFailure> HistoryStore::GetDataFromArray(QStringView ArrayType, qint16 x, qint16 y) const
{
    const Key key = keyOf(ArrayType);
    if (key == Key::Unknown)
        return QString();
    // The date-time is the snapshot's alone: the book index is not looked at.
    if (const auto failure = indexFailure(x, key == Key::histtime ? 0 : y))
        return *failure;
    switch (key) {
    case Key::histtime:
        return Codepage::decode(m_snapshots.histtime(x));
    case Key::PagesRead:
        return TextForms::integerText(m_snapshots.pagesRead(x)[y]);
    case Key::PagesTotal:
        return TextForms::integerText(m_snapshots[x].pagesTotal[y]);
    case Key::Rating:
        return Codepage::decode(m_snapshots.rating(x, y));
    case Key::Unknown:
        break;
    }
    return QString();
}

Result<void, StoreFailure> HistoryStore::AddDataToArray(QStringView ArrayType, qint16 y, const QVariant &DataVar)
{
    const Key key = keyOf(ArrayType);
    if (key == Key::histtime) {
        // The date-time is the snapshot's alone: the book index is not looked at.
        const QDateTime moment = DataVar.toDateTime();
        if (!moment.isValid())
            return Failure<StoreFailure>{StoreFailure::Conversion, u"не дата и время"_s};
        m_pending.histtime = moment;
        return {};
    }
    if (key == Key::Unknown)
        return {};
    if (const auto failure = bookFailure(y))
        return *failure;
    if (key == Key::Rating) {
        if (!DataVar.canConvert<QString>())
            return Failure<StoreFailure>{StoreFailure::Conversion, u"не текст"_s};
        QString rating = DataVar.toString();
        if (!fitsOnOneLine(rating)) {
            return Failure<StoreFailure>{StoreFailure::Conversion,
                                         u"рейтинг должен умещаться в одну строку и состоять из знаков кодировки "
                                         u"Windows-1251"_s};
        }
        m_pending.rating[y] = std::move(rating);
        return {};
    }
    const Result<qint16, StoreFailure> pages = toPages(DataVar);
    if (!pages)
        return pages.failure();
    (key == Key::PagesRead ? m_pending.pagesRead : m_pending.pagesTotal)[y] = *pages;
    return {};
}

HistoryFile::LoadResult HistoryStore::ReadFromFile()
{
    // The history held so far goes first, so that it and the one read are never in memory together.
    m_snapshots = {};
    m_file = FileContent{};
    return load(readRegularFile(kFileName));
}

HistoryFile::LoadResult HistoryStore::loadWritten()
{
    if (!m_file || m_file->kind != EntryKind::File || !m_file->bytes.isSharedWith(m_snapshots.bytes()))
        return ReadFromFile();
    return {};
}

HistoryFile::LoadResult HistoryStore::load(FileRead read)
{
    using HistoryFile::LoadFailure;
    m_snapshots = {};
    m_file = std::move(read);
    if (!m_file) {
        // A file that cannot be read is no history to set aside: no write goes over it.
        return Failure<LoadFailure>{LoadFailure::Unreadable,
                                    unusableHistoryReason(m_file.text())
                                        + u" Brevikon его не трогает: запись станет возможна, когда файл снова будет "
                                          u"читаться."_s};
    }
    if (m_file->kind == EntryKind::Missing)
        return Failure<LoadFailure>{LoadFailure::Missing, u"Файл истории отсутствует."_s};
    if (m_file->kind != EntryKind::File) {
        return Failure<LoadFailure>{LoadFailure::NotAFile, u"На месте файла истории %1 находится не файл, а %2."_s.arg(
                                                               kFileName, entryKindName(m_file->kind))};
    }
    Result<SnapshotList, LoadFailure> parsed = HistoryFile::parse(m_file->bytes, m_locale);
    if (!parsed)
        return Failure<LoadFailure>{parsed.kind(), unusableHistoryReason(parsed.text())};
    m_snapshots = std::move(parsed).value();
    return {};
}

// What every write of History.ini keeps, whatever became of the folder since the analysis:
// - Nothing is lost. Every snapshot that History.ini holds when the write begins is still on disk
//   after it, in History.ini, History.ini.bak or a set-aside file, and so is every snapshot that
//   the store holds when History.ini no longer loads or is gone. A file that changed and still
//   loads is the truth: a new snapshot goes after its snapshots, a deletion is not made. A file
//   that changed and no longer loads is set aside (unless it is empty) and the loaded history is
//   written instead.
// - The backup is always a history that loads: History.ini.bak is made only from a file whose
//   snapshots the write builds on, never from an empty, damaged or unreadable one.
// - A file that cannot be read is no change: nothing is set aside and nothing written.
// - Nothing but a regular file is opened at History.ini, its lock, its backup or a temporary name,
//   so no pipe, device or folder there can hold the program up.
// - A write killed at any moment leaves the old or the new history in History.ini, and the next
//   write finishes what it left (see HistoryWrite).
// - The user is told the truth of each of these, with the system's own reason for a failure.
Result<Written, WriteFailure> HistoryStore::WriteToFile()
{
    Result<HistoryWrite, WriteFailure> write = beginWrite();
    if (!write)
        return write.failure();
    Written report;
    bool keepBackup = !m_snapshots.empty();
    std::optional<QString> damage;
    if (std::optional<FileContent> change = write->takeChange()) {
        const Result<bool, WriteFailure> taken = takeUpChange(std::move(*change), report, damage);
        if (!taken)
            return taken.failure();
        keepBackup = *taken;
    }
    if (m_snapshots.size() >= HistoryFile::kMaxSnapshots) {
        return Failure<WriteFailure>{
            WriteFailure::Full,
            u"В истории уже %1 записей — больше файл истории вместить не может."_s.arg(HistoryFile::kMaxSnapshots)};
    }
    const Result<QString, WriteFailure> setAside = setAsideUnusableFile();
    if (!setAside)
        return setAside.failure();
    if (!setAside->isEmpty()) {
        report.setAsideName = *setAside;
        report.notices << u"Прежний файл истории %1 не удалось прочитать. Он сохранён под именем %2."_s.arg(
            kFileName, *setAside);
    }

    const SnapshotList pending = pendingSnapshot();
    const Result<void, SaveFailure> saved = write->replace({m_snapshots.bytes(), pending.bytes()}, keepBackup);
    return finishWrite(*write, saved, std::move(report), damage, u"с новой записью"_s,
                       [&pending](SnapshotList &snapshots) { snapshots.append(pending); });
}

Result<Written, WriteFailure> HistoryStore::WriteWithout(qint16 x)
{
    Result<HistoryWrite, WriteFailure> write = beginWrite();
    if (!write)
        return write.failure();
    Written report;
    bool keepBackup = true;
    std::optional<QString> damage;
    if (std::optional<FileContent> change = write->takeChange()) {
        // A changed file that loads would be read again, and the chosen snapshot may then be
        // another: nothing is deleted, and the user chooses anew.
        if (!change->bytes.isEmpty() && HistoryFile::parse(change->bytes, m_locale)) {
            return Failure<WriteFailure>{
                WriteFailure::Changed,
                u"Файл истории %1 изменился после анализа, поэтому запись не удалена. Выберите её заново."_s.arg(
                    kFileName)};
        }
        const Result<bool, WriteFailure> taken = takeUpChange(std::move(*change), report, damage);
        if (!taken)
            return taken.failure();
        keepBackup = *taken;
    }
    const QByteArrayView bytes = m_snapshots.bytes();
    const auto [begin, length] = m_snapshots.linesOf(x);
    const Result<void, SaveFailure> saved =
        write->replace({bytes.first(begin), bytes.sliced(begin + length)}, keepBackup);
    return finishWrite(*write, saved, std::move(report), damage, u"без удалённой записи"_s,
                       [x](SnapshotList &snapshots) { snapshots.remove(x); });
}

Result<bool, WriteFailure> HistoryStore::takeUpChange(FileContent change, Written &report,
                                                      std::optional<QString> &damage)
{
    report.historyChanged = true;
    if (change.bytes.isEmpty()) {
        damage = QString();
        return false;
    }
    Result<SnapshotList, HistoryFile::LoadFailure> parsed = HistoryFile::parse(change.bytes, m_locale);
    if (parsed) {
        m_snapshots = std::move(parsed).value();
        m_file = std::move(change);
        report.notices << kChangedAndReread.arg(kFileName);
        return true;
    }
    damage = parsed.text();
    const Result<QString, WriteFailure> setAside = this->setAside();
    if (!setAside)
        return setAside.failure();
    report.setAsideName = *setAside;
    return false;
}

Result<Written, WriteFailure> HistoryStore::finishWrite(const HistoryWrite &write,
                                                        const Result<void, SaveFailure> &saved, Written report,
                                                        const std::optional<QString> &damage,
                                                        const QString &afterWrite,
                                                        const std::function<void(SnapshotList &)> &change)
{
    if (!saved) {
        // A file read again before the failure is told with it; the failure says where a file
        // set aside now is.
        Failure<WriteFailure> failed = writeFailure(WriteFailure::NotWritten, saved.text(), report.setAsideName);
        if (report.historyChanged && !damage)
            failed.text = kChangedAndReread.arg(kFileName) + u' ' + failed.text;
        return failed;
    }
    written(change);
    if (damage && damage->isEmpty()) {
        report.notices << u"Файл истории %1 после анализа стал пустым. В него записана история, прочитанная при "
                           u"анализе, %2."_s.arg(kFileName, afterWrite);
    } else if (damage) {
        report.notices << u"Файл истории %1 изменился после анализа и больше не читается: %2. Он сохранён под именем "
                           u"%3, а в %1 записана история, прочитанная при анализе, %4."_s.arg(
                               kFileName, *damage, report.setAsideName, afterWrite);
    }
    if (!write.backupProblem().isEmpty())
        report.notices << backupNotKeptText(write.backupProblem());
    return report;
}

template <typename Change>
void HistoryStore::written(Change change)
{
    // The file's old bytes are let go first, so that the snapshots' bytes change in their own
    // memory rather than in a copy beside them.
    m_file = FileContent{};
    change(m_snapshots);
    m_file->kind = EntryKind::File;
    m_file->bytes = m_snapshots.bytes();
}

Result<HistoryWrite, WriteFailure> HistoryStore::beginWrite()
{
    const bool fileLoaded = m_file && m_file->kind == EntryKind::File;
    Result<HistoryWrite, WriteFailure> write =
        HistoryWrite::begin(kFileName, fileLoaded ? std::optional<QByteArrayView>(m_file->bytes) : std::nullopt);
    if (!write)
        return writeFailure(write.kind(), write.text());
    return write;
}

QString HistoryStore::dateText(qint16 x) const noexcept
{
    if (x < 0 || x >= quantity())
        return {};
    return Codepage::decode(m_snapshots.histtime(x));
}

void HistoryStore::forget()
{
    m_snapshots = {};
}

qint16 HistoryStore::quantity() const
{
    return static_cast<qint16>(m_snapshots.size());
}

qint16 HistoryStore::last_index() const
{
    return static_cast<qint16>(quantity() - 1);
}

Snapshot HistoryStore::snapshot(qint16 x) const
{
    return m_snapshots[x];
}

const BookPages &HistoryStore::pagesRead(qint16 x) const
{
    return m_snapshots.pagesRead(x);
}

std::optional<Failure<StoreFailure>> HistoryStore::indexFailure(qint16 x, qint16 y) const
{
    if (x < 0 || x >= quantity())
        return Failure<StoreFailure>{StoreFailure::Index, u"в истории нет записи %1"_s.arg(x)};
    return bookFailure(y);
}

std::optional<Failure<StoreFailure>> HistoryStore::bookFailure(qint16 y)
{
    if (y < 0 || y >= kBookCount)
        return Failure<StoreFailure>{StoreFailure::Index, u"нет книжки с номером %1"_s.arg(y)};
    return std::nullopt;
}

Result<qint16, StoreFailure> HistoryStore::toPages(const QVariant &value) const
{
    bool isNumber = true;
    const TextForms::Int16Reading number = value.typeId() == QMetaType::QString
                                               ? TextForms::toInt16(value.toString(), m_locale)
                                               : TextForms::toInt16(value.toDouble(&isNumber));
    if (!isNumber)
        return Failure<StoreFailure>{StoreFailure::Conversion, u"не число"_s};
    if (!number) {
        return Failure<StoreFailure>{number.kind() == TextForms::Int16Failure::NotANumber ? StoreFailure::Conversion
                                                                                            : StoreFailure::Range,
                                     number.text()};
    }
    return *number;
}

SnapshotList HistoryStore::pendingSnapshot() const
{
    std::array<QByteArray, kTextLineCount> encoded;
    for (int book = 0; book < kBookCount; ++book)
        encoded[book] = Codepage::encode(m_pending.rating[book]).value_or(QByteArray());
    if (m_pending.histtime) {
        // The date-time text is always one the code page holds.
        encoded[kBookCount] = Codepage::encode(TextForms::dateTimeText(*m_pending.histtime, m_locale)).value();
    }
    TextLines texts;
    std::copy(encoded.begin(), encoded.end(), texts.begin());
    SnapshotList snapshot;
    snapshot.append({m_pending.pagesRead, m_pending.pagesTotal}, texts);
    return snapshot;
}

Result<QString, WriteFailure> HistoryStore::setAsideUnusableFile() const
{
    // With no snapshot loaded, a non-empty History.ini holds a history that the store could not
    // use; the write must not replace it.
    if (!m_snapshots.empty())
        return QString();
    const QFileInfo existing(kFileName);
    if (!existing.isFile() || existing.size() == 0)
        return QString();
    return setAside();
}

Result<QString, WriteFailure> HistoryStore::setAside() const
{
    const QString name = freeSetAsideName(m_clock());
    if (::rename(QFile::encodeName(kFileName).constData(), QFile::encodeName(name).constData()) != 0) {
        return Failure<WriteFailure>{
            WriteFailure::CannotSetAside,
            u"Не удалось переименовать %1 в %2: %3"_s.arg(kFileName, name, systemErrorText(errno))};
    }
    return name;
}
