// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/text_box.h"
#include "history_fixtures.h"
#include "test_folder.h"
#include "window_driver.h"
#include "window_fixtures.h"

#include <QAccessible>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace WindowDriver;

// Checks what a TextBox answers a screen reader through QAccessibleTextInterface. One test fills a
// lone box and compares the items at, before and after an offset with expected ones. The other
// opens an entry window over a written history and puts the same questions to boxes in it, at each
// offset of their text. Each test slot takes its rows from the slot of the same name ending in
// _data, and cleanup runs after every row. Declaring the boundary enum as a metatype lets it be a
// column of the test table.
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

// What a screen reader reads of a text box at an offset: the item there, before it and after it,
// each as "text [start, end)".
class TextBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void itemsAroundAnOffset_data();
    void itemsAroundAnOffset();
    void everyBoxAnswersAtEveryOffset_data();
    void everyBoxAnswersAtEveryOffset();
};

namespace {

// Puts the text and its range into one string, so that a single comparison covers both and a
// failure prints both. "98" with 0 and 2 gives "98 [0, 2)"; an empty text leaves just the space,
// as in " [2, 2)".
QString shown(const QString &text, int start, int end)
{
    return u"%1 [%2, %3)"_s.arg(text).arg(start).arg(end);
}

} // namespace

void TextBoxTest::initTestCase()
{
    failTheTestOnAFailedStep();
}

void TextBoxTest::cleanup()
{
    // Keeps processing events while it waits, so windows whose deletion is still pending can go.
    // Hidden windows count as top-level widgets too: closing one is not enough, it must be
    // destroyed.
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), qPrintable(leftOverWindows()));
}

void TextBoxTest::itemsAroundAnOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("kind");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const auto word = QAccessible::WordBoundary;
    // Ctrl+→ to the end of a pages box, where the screen reader asks for the word at the caret.
    QTest::newRow("word at the end") << u"98"_s << 2 << word << u" [2, 2)"_s << u"98 [0, 2)"_s << u" [2, 2)"_s;
    // Nothing precedes the first word, so the item before it is an empty range at 0, and the item
    // after the last word is an empty range at the end.
    QTest::newRow("word at the start") << u"98"_s << 0 << word << u"98 [0, 2)"_s << u" [0, 0)"_s << u" [2, 2)"_s;
    QTest::newRow("word inside") << u"98"_s << 1 << word << u"98 [0, 2)"_s << u" [0, 0)"_s << u" [2, 2)"_s;
    // The space at 5 is an item of its own when the offset is on it, yet the items before and
    // after it are the words, not gaps.
    QTest::newRow("the gap between words") << u"Война и Мир"_s << 5 << word << u"  [5, 6)"_s << u"Война [0, 5)"_s
                                           << u"и [6, 7)"_s;
    QTest::newRow("the last word, from its start")
        << u"Война и Мир"_s << 8 << word << u"Мир [8, 11)"_s << u"  [7, 8)"_s << u" [11, 11)"_s;
    QTest::newRow("the last word, at the end")
        << u"Война и Мир"_s << 11 << word << u" [11, 11)"_s << u"Мир [8, 11)"_s << u" [11, 11)"_s;
    QTest::newRow("a character") << u"98"_s << 1 << QAccessible::CharBoundary << u"8 [1, 2)"_s << u"9 [0, 1)"_s
                                 << u" [2, 2)"_s;
    QTest::newRow("a character at the end") << u"98"_s << 2 << QAccessible::CharBoundary << u" [2, 2)"_s
                                            << u"8 [1, 2)"_s << u" [2, 2)"_s;
    QTest::newRow("a sentence at the end") << u"Мир. Война"_s << 10 << QAccessible::SentenceBoundary
                                           << u" [10, 10)"_s << u"Война [5, 10)"_s << u" [10, 10)"_s;
    QTest::newRow("the line") << u"Мир. Война"_s << 3 << QAccessible::LineBoundary << u"Мир. Война [0, 10)"_s
                              << u" [0, 0)"_s << u" [10, 10)"_s;
    // A line still includes its end offset: at 2 the whole "98" is read, where a word, a character
    // or a sentence gives an empty item.
    QTest::newRow("the line at the end") << u"98"_s << 2 << QAccessible::LineBoundary << u"98 [0, 2)"_s
                                         << u" [0, 0)"_s << u" [2, 2)"_s;
    QTest::newRow("an empty box") << QString() << 0 << word << u" [0, 0)"_s << u" [0, 0)"_s << u" [0, 0)"_s;
}

void TextBoxTest::itemsAroundAnOffset()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, kind);
    QFETCH(QString, at);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TextBox box;
    box.setText(text);
    QAccessibleTextInterface *read = QAccessible::queryAccessibleInterface(&box)->textInterface();
    QVERIFY(read);
    // No text has an offset of -1, so a first call that sets no range shows up as [-1, -1).
    int start = -1;
    int end = -1;
    QString found = read->textAtOffset(offset, kind, &start, &end);
    QCOMPARE(shown(found, start, end), at);
    found = read->textBeforeOffset(offset, kind, &start, &end);
    QCOMPARE(shown(found, start, end), before);
    found = read->textAfterOffset(offset, kind, &start, &end);
    QCOMPARE(shown(found, start, end), after);
    // Read in one piece: the whole text is one run of the same attributes.
    found = read->attributes(offset, &start, &end);
    // The attribute string is expected to be empty and the range to span the text whatever the
    // offset: " [0, 2)" for "98", " [0, 0)" for the empty box.
    QCOMPARE(shown(found, start, end), shown({}, 0, int(text.size())));
}

void TextBoxTest::everyBoxAnswersAtEveryOffset_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("pages read") << u"PagesRead(0)"_s;
    QTest::newRow("total pages") << u"PagesTotal(5)"_s;
    QTest::newRow("rating") << u"Rating(2)"_s;
}

void TextBoxTest::everyBoxAnswersAtEveryOffset()
{
    QFETCH(QString, box);
    TestFolder folder;
    QVERIFY(TestFolder::write(u"History.ini"_s, Fixtures::history(4)));
    Fixtures::AnalysedHistory open;
    QWidget *entry = open.openEntry();
    QVERIFY(entry);
    QAccessibleInterface *boxInterface = QAccessible::queryAccessibleInterface(control(entry, box));
    QAccessibleTextInterface *read = boxInterface->textInterface();
    QVERIFY(read);
    const QString text = boxInterface->text(QAccessible::Value);
    // With an empty text the loop below would ask at offset 0 alone and prove little.
    QVERIFY(!text.isEmpty());
    // Every offset from the start to the end, where a box that goes round for ever never answers.
    for (int offset = 0; offset <= text.size(); ++offset) {
        for (const auto kind : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary}) {
            int start = -1;
            int end = -1;
            const QString word = read->textAtOffset(offset, kind, &start, &end);
            // The range must cut the returned item out of the box's own value: in "98", a
            // character at 1 has the range [1, 2) and must be "8".
            QCOMPARE(word, text.mid(start, end - start));
            read->textBeforeOffset(offset, kind, &start, &end);
            // For the neighbours only the order of the range is checked, since the values depend
            // on the history; itemsAroundAnOffset compares exact ones.
            QVERIFY(start <= end);
            read->textAfterOffset(offset, kind, &start, &end);
            QVERIFY(start <= end);
        }
    }
    open.form.close();
}

QTEST_MAIN(TextBoxTest)
#include "tst_text_box.moc"
