/*
 * Records notices through an event filter on the whole application, installed for the log's
 * lifetime: each Show of a notification-role widget appends that widget's accessible name.
 */
#include "support/NoticeLog.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace TestSupport {

NoticeLog::NoticeLog()
{
    qApp->installEventFilter(this);
}

NoticeLog::~NoticeLog()
{
    qApp->removeEventFilter(this);
}

bool NoticeLog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(watched);
        if (iface && iface->role() == QAccessible::Notification)
            m_said << iface->text(QAccessible::Name);
    }
    // The event is never swallowed, so the log only watches.
    return QObject::eventFilter(watched, event);
}

} // namespace TestSupport
