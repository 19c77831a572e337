// SPDX-License-Identifier: GPL-3.0-or-later
#include "paint_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PaintWatch::PaintWatch(QWidget *window) : m_window(window)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    // Children paint themselves; watching the application sees them all.
    QCoreApplication::instance()->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PaintWatch::waitForPaint(std::chrono::milliseconds limit)
{
    if (!m_painted) {
        m_limit.start(limit);
        // A round of painting runs within one event; the loop ends after it, when every widget of
        // the window that needed it has been painted and flushed.
        m_loop.exec();
        m_limit.stop();
    }
    const bool painted = m_painted;
    m_painted = false;
    return painted;
}

bool PaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == m_window) {
            m_painted = true;
            m_loop.quit();
        }
    }
    return false;
}
