// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/announcement.h"

#include "forms/accessible_interface.h"

#include <QAccessibleWidget>
#include <QApplication>

namespace {

// A notification, which screen readers say when it is shown. It stands for the program as a
// whole, so that a screen reader says the phrase alone, not the window's caption before it.
class AnnouncementInterface : public QAccessibleWidget
{
public:
    explicit AnnouncementInterface(QWidget *announcement) : QAccessibleWidget(announcement, QAccessible::Notification) {}

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

} // namespace

Announcement::Announcement(QWidget *window) : QWidget(window)
{
    useAccessibleInterface<Announcement, AnnouncementInterface>();
    setObjectName(QStringLiteral("Announcement"));
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcement::say(const QString &phrase)
{
    hide();
    setAccessibleName(phrase);
    show();
}
