// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/announcement.h"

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

QAccessibleInterface *announcementInterface(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(Announcement::staticMetaObject.className()) && object->isWidgetType())
        return new AnnouncementInterface(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

Announcement::Announcement(QWidget *window) : QWidget(window)
{
    static const bool interfaceKnown = (QAccessible::installFactory(announcementInterface), true);
    Q_UNUSED(interfaceKnown);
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
