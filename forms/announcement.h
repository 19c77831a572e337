// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// Tells a screen reader what has just come of the user's action, in one short phrase, without
// taking the focus and without a message box: a notification of the window that it shows anew
// with each phrase, which nothing draws.
class Announcement : public QWidget
{
    Q_OBJECT

public:
    explicit Announcement(QWidget *window);

    void say(const QString &phrase);
};
