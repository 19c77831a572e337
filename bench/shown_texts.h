// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// One text that a window shows, at its place in the window and in its font.
struct ShownText
{
    QRect place;
    QFont font;
    QString text;
};

// What a window shows in its labels, buttons and frames' captions, and its size and title: the
// start's floor shows the same as bare labels, so that it paints the same glyphs in the same
// fonts and nothing else.
struct ShownTexts
{
    QString title;
    QSize size;
    QList<ShownText> texts;

    static ShownTexts of(const QWidget &window);

    // The file holds the title, the size and then one text a line, its fields tab-separated.
    void write(const QString &fileName) const;
    static ShownTexts read(const QString &fileName);

    // A window of that size and title with each text as a label at its place.
    void showAsLabels(QWidget &window) const;
};
