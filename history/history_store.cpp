// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_store.h"

#include "history/codepage.h"
#include "history/date_text.h"
#include "history/text_forms.h"

#include <algorithm>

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

// The reason told of a History.ini that stands there but cannot be used, `why` saying what is
// wrong with it: "Файл истории History.ini есть, но прочитать его нельзя: <why>."
QString unusableHistoryReason(const QString &why)
{
    return u"Файл истории %1 есть, но прочитать его нельзя: %2."_s.arg(kHistoryFileName, why);
}

} // namespace

HistoryStore::HistoryStore(const QLocale &locale, Clock clock) : m_locale(locale), m_clock(std::move(clock)) {}

Result<QString, StoreFailure> HistoryStore::GetDataFromArray(QStringView ArrayType, qint16 x, qint16 y) const
{
    const Key key = keyOf(ArrayType);
    if (key == Key::Unknown)
        return QString();
    // The date-time is the snapshot's alone: the book index is not looked at.
    if (const Result<void, StoreFailure> checked = checkIndices(x, key == Key::histtime ? 0 : y); !checked)
        return checked.failure();
    switch (key) {
    case Key::histtime:
        return dateText(x);
    case Key::PagesRead:
        return TextForms::integerText(m_loaded.snapshots.pagesRead(x)[y]);
    case Key::PagesTotal:
        return TextForms::integerText(m_loaded.snapshots[x].pagesTotal[y]);
    case Key::Rating:
        return rating(x, y);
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
    if (const Result<void, StoreFailure> checked = checkBook(y); !checked)
        return checked.failure();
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
    m_loaded.snapshots = {};
    m_loaded.file = FileContent{};
    return load(readRegularFile(kHistoryFileName));
}

HistoryFile::LoadResult HistoryStore::load(FileRead read)
{
    using HistoryFile::LoadFailure;
    m_loaded.snapshots = {};
    m_loaded.file = std::move(read);
    if (!m_loaded.file) {
        // A file that cannot be read is no history to set aside: no write goes over it.
        return Failure<LoadFailure>{LoadFailure::Unreadable,
                                    unusableHistoryReason(m_loaded.file.text())
                                        + u" Brevikon его не трогает: запись станет возможна, когда файл снова будет "
                                          u"читаться."_s};
    }
    if (m_loaded.file->kind == EntryKind::Missing)
        return Failure<LoadFailure>{LoadFailure::Missing, u"Файл истории отсутствует."_s};
    if (m_loaded.file->kind != EntryKind::File) {
        return Failure<LoadFailure>{LoadFailure::NotAFile, u"На месте файла истории %1 находится не файл, а %2."_s.arg(
                                                               kHistoryFileName, entryKindName(m_loaded.file->kind))};
    }
    Result<SnapshotList, LoadFailure> parsed = HistoryFile::parse(m_loaded.file->bytes, m_locale);
    if (!parsed)
        return Failure<LoadFailure>{parsed.kind(), unusableHistoryReason(parsed.text())};
    m_loaded.snapshots = std::move(parsed).value();
    return {};
}

Result<Written, WriteFailure> HistoryStore::WriteToFile()
{
    return writeWithEntry(m_loaded, pendingSnapshot(), m_locale, m_clock);
}

Result<Written, WriteFailure> HistoryStore::WriteWithout(qint16 x)
{
    return writeWithout(m_loaded, x, m_locale, m_clock);
}

Result<Written, WriteFailure> HistoryStore::restoreBackup()
{
    return ::restoreBackup(m_loaded, m_locale, m_clock);
}

QString HistoryStore::dateText(qint16 x) const noexcept
{
    if (x < 0 || x >= quantity())
        return {};
    return Codepage::decode(m_loaded.snapshots.histtime(x));
}

QString HistoryStore::rating(qint16 x, int book) const
{
    return Codepage::decode(m_loaded.snapshots.rating(x, book));
}

void HistoryStore::forget()
{
    m_loaded.snapshots = {};
}

qint16 HistoryStore::quantity() const
{
    return static_cast<qint16>(m_loaded.snapshots.size());
}

qint16 HistoryStore::last_index() const
{
    return static_cast<qint16>(quantity() - 1);
}

Snapshot HistoryStore::snapshot(qint16 x) const
{
    return m_loaded.snapshots[x];
}

const BookPages &HistoryStore::pagesRead(qint16 x) const
{
    return m_loaded.snapshots.pagesRead(x);
}

Result<void, StoreFailure> HistoryStore::checkIndices(qint16 x, qint16 y) const
{
    if (x < 0 || x >= quantity())
        return Failure<StoreFailure>{StoreFailure::Index, u"в истории нет записи %1"_s.arg(x)};
    return checkBook(y);
}

Result<void, StoreFailure> HistoryStore::checkBook(qint16 y)
{
    if (y < 0 || y >= kBookCount)
        return Failure<StoreFailure>{StoreFailure::Index, u"нет книжки с номером %1"_s.arg(y)};
    return {};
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
        encoded[kBookCount] = Codepage::encode(dateTimeText(*m_pending.histtime, m_locale)).value();
    }
    TextLines texts;
    std::copy(encoded.begin(), encoded.end(), texts.begin());
    SnapshotList snapshot;
    snapshot.append({m_pending.pagesRead, m_pending.pagesTotal}, texts);
    return snapshot;
}
