// SPDX-License-Identifier: GPL-3.0-or-later
#include "shown_texts.h"

#include "window_user.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTextStream>

using namespace Qt::StringLiterals;
using WindowUser::require;

namespace {

// The caption of a frame stands in the frame's first line.
QRect captionPlace(const QGroupBox &frame, const QWidget &window)
{
    // Full frame width, but only one line of the frame's font high, so the label made from it
    // doesn't cover the frame's contents.
    return {frame.mapTo(&window, QPoint(0, 0)), QSize(frame.width(), frame.fontMetrics().height())};
}

QRect placeIn(const QWidget &widget, const QWidget &window)
{
    // A nested widget's own position is relative to its parent; showAsLabels() makes direct
    // children of the window, so the place has to be in window coordinates.
    return {widget.mapTo(&window, QPoint(0, 0)), widget.size()};
}

} // namespace

ShownTexts ShownTexts::of(const QWidget &window)
{
    ShownTexts shown{window.windowTitle(), window.size(), {}};
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        // Asks whether the widget would show if the window did, so this also works before the
        // window is shown and skips whatever sits in a hidden parent.
        if (!widget->isVisibleTo(&window))
            continue;
        // A label without text fails this test and the two casts below, so it is left out; buttons
        // and frames are kept even with an empty text.
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty())
            shown.texts.append({placeIn(*label, window), label->font(), label->text()});
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            shown.texts.append({placeIn(*button, window), button->font(), button->text()});
        else if (const auto *frame = qobject_cast<const QGroupBox *>(widget))
            shown.texts.append({captionPlace(*frame, window), frame->font(), frame->title()});
    }
    return shown;
}

void ShownTexts::write(const QString &fileName) const
{
    QFile file(fileName);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the window's texts cannot be written");
    QTextStream out(&file);
    out << title << '\n' << size.width() << ' ' << size.height() << '\n';
    for (const ShownText &shown : texts) {
        // The order of the fields is the one read() indexes: four numbers, the font, then the
        // text, with five tabs in all.
        out << shown.place.x() << '\t' << shown.place.y() << '\t' << shown.place.width() << '\t'
            << shown.place.height() << '\t' << shown.font.toString() << '\t' << shown.text << '\n';
    }
    out.flush();
    // The stream was flushed into the file first; flushing the file then hands its buffer to the
    // system, where a write error such as a full disk can first appear.
    require(out.status() == QTextStream::Ok && file.flush(), "the window's texts cannot be written");
}

ShownTexts ShownTexts::read(const QString &fileName)
{
    QFile file(fileName);
    require(file.open(QIODevice::ReadOnly), "the window's texts cannot be read");
    QTextStream in(&file);
    ShownTexts shown;
    shown.title = in.readLine();
    const QStringList size = in.readLine().split(u' ');
    require(size.size() == 2, "the window's size is missing");
    shown.size = QSize(size[0].toInt(), size[1].toInt());
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u'\t');
        // split() keeps empty parts, so a button without a caption still yields six fields.
        require(fields.size() == 6, "a text of the window is damaged");
        ShownText text{QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt()), {},
                       fields[5]};
        require(text.font.fromString(fields[4]), "a font of the window is damaged");
        shown.texts.append(text);
    }
    return shown;
}

void ShownTexts::showAsLabels(QWidget &window) const
{
    window.setWindowTitle(title);
    window.resize(size);
    for (const ShownText &shown : texts) {
        // The window becomes the label's parent and deletes it.
        auto *label = new QLabel(shown.text, &window);
        label->setFont(shown.font);
        label->setGeometry(shown.place);
    }
    // Shown last, because children added to a window that is already visible stay hidden until
    // shown themselves.
    window.show();
}
