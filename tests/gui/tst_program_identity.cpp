// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop shows of the program's windows: the icon of the icon theme, or the built-in one
// where no theme has it, on every window, and the menu entry the windows belong to.
#include "forms/program_identity.h"
#include "test_folder.h"
#include "window_fixtures.h"

#include <QApplication>
#include <QIcon>
#include <QTest>

using namespace Qt::StringLiterals;
using WindowDriver::leftOverWindows;

namespace {

QImage drawn(const QIcon &icon)
{
    return icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
}

// An icon theme of one icon, a red square, in the folder `root`.
void makeTheme(const QString &root)
{
    QVERIFY(QDir().mkpath(root + u"/hicolor/scalable/apps"_s));
    QFile index(root + u"/hicolor/index.theme"_s);
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=hicolor\nDirectories=scalable/apps\n\n"
                "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    QFile icon(root + u"/hicolor/scalable/apps/org.example.brevikon.svg"_s);
    QVERIFY(icon.open(QIODevice::WriteOnly));
    icon.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
               "<rect width=\"48\" height=\"48\" fill=\"#ff0000\"/></svg>");
}

} // namespace

class ProgramIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void namesTheMenuEntry();
    void drawsTheBuiltInIconWhereNoThemeHasIt();
    void takesTheThemesIcon();
};

void ProgramIdentityTest::cleanup()
{
    QTRY_COMPARE(leftOverWindows(), QString());
}

void ProgramIdentityTest::namesTheMenuEntry()
{
    ProgramIdentity::apply();
    QCOMPARE(QGuiApplication::desktopFileName(), u"org.example.brevikon"_s);
}

void ProgramIdentityTest::drawsTheBuiltInIconWhereNoThemeHasIt()
{
    TestFolder folder;
    QIcon::setThemeSearchPaths({folder.path()});
    QIcon::setThemeName(u"hicolor"_s);
    ProgramIdentity::apply();

    // The packaged icon, drawn from its file as the desktop draws it.
    const QImage packaged = drawn(QIcon(QStringLiteral(BREVIKON_ICON_FILE)));
    QVERIFY(!packaged.isNull());
    QVERIFY(packaged.pixelColor(24, 24).alpha() > 0);
    QCOMPARE(drawn(QApplication::windowIcon()), packaged);

    Fixtures::AnalysedHistory history;
    QCOMPARE(drawn(history.form.windowIcon()), packaged);
    QWidget *entry = history.openEntry();
    QVERIFY(entry);
    QCOMPARE(drawn(entry->windowIcon()), packaged);
    entry->close();
    history.form.close();
}

void ProgramIdentityTest::takesTheThemesIcon()
{
    TestFolder folder;
    makeTheme(folder.path());
    if (QTest::currentTestFailed())
        return;
    QIcon::setThemeSearchPaths({folder.path()});
    QIcon::setThemeName(u"hicolor"_s);
    ProgramIdentity::apply();

    const QImage icon = drawn(QApplication::windowIcon());
    QCOMPARE(icon.size(), QSize(48, 48));
    QCOMPARE(icon.pixelColor(24, 24), QColor(Qt::red));
    QCOMPARE(icon.pixelColor(0, 47), QColor(Qt::red));
}

QTEST_MAIN(ProgramIdentityTest)
#include "tst_program_identity.moc"
