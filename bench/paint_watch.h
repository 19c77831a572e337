// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>

class QWidget;

// Waits until a window has been painted as the user would see it: a paint of the window or of one
// of its widgets has been delivered and the event loop has finished that round of painting.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window);
    ~PaintWatch() override;

    // Returns once a paint of the window has been done since the watch was made or last waited
    // for; false when none came within `limit`, which would make a figure meaningless.
    bool waitForPaint(std::chrono::milliseconds limit = std::chrono::seconds(10));

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_painted = false;
    QEventLoop m_loop;
    QTimer m_limit;
};
