// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/translations.h"
#include "history/save_file.h"
#include "test_folder.h"
#include "window_driver.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <sys/resource.h>

#include <cerrno>
#include <clocale>
#include <memory>

using namespace Qt::StringLiterals;
using WindowDriver::leftOverWindows;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);

} // namespace

// Qt's own texts and the system's, as the program's messages and boxes show them to a Russian
// user.
class RussianTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void initTestCase();
    void qtErrorTextsAreRussian_data();
    void qtErrorTextsAreRussian();
    void textBoxMenuIsRussian();
    void systemErrorTextsFollowTheCLocale();
};

void RussianTextsTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

void RussianTextsTest::initTestCase()
{
    QVERIFY2(installQtTranslations(russian), "no Russian Qt translations: is qt6-translations-l10n installed?");
}

void RussianTextsTest::qtErrorTextsAreRussian_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("russian");
    QTest::newRow("read-only History.ini")
        << QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable").arg(u"History.ini"_s)
        << u"Существующий файл «History.ini» защищён от записи"_s;
    QTest::newRow("permission denied") << qt_error_string(EACCES) << u"Доступ запрещён"_s;
    QTest::newRow("full disk") << qt_error_string(ENOSPC) << u"Нет свободного места на устройстве"_s;
}

void RussianTextsTest::qtErrorTextsAreRussian()
{
    QFETCH(QString, shown);
    QFETCH(QString, russian);
    QCOMPARE(shown, russian);
}

void RussianTextsTest::textBoxMenuIsRussian()
{
    QLineEdit box;
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    }
    QCOMPARE(texts.value(0), u"&Отменить действие"_s);
    QVERIFY2(texts.contains(u"В&ставить"_s), qPrintable(texts.join(u", "_s)));
}

// The texts that Qt has none of its own for come from the C library in its locale, which the
// program takes from the environment. The test sets it to Russian, when the machine has it: the
// language of the messages and the character set they are given in, without which the C library
// writes Russian in Latin letters.
void RussianTextsTest::systemErrorTextsFollowTheCLocale()
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8"))
        QSKIP("the ru_RU.UTF-8 locale is not generated (scripts/test generates it)");
    TestFolder folder;
    letWritesFailPastTheFileSizeLimit();
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered{4096, limit.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const auto saved = saveFile(u"History.ini"_s, {QByteArray(8192, '7')});
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::setlocale(LC_ALL, previous.c_str());
    QVERIFY(!saved.ok());
    QCOMPARE(saved.text(), u"Файл слишком велик"_s);
}

QTEST_MAIN(RussianTextsTest)
#include "tst_russian_texts.moc"
