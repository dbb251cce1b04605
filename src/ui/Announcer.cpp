#include "ui/Announcer.h"

#include "ui/KitAccessible.h"

#include <QTimer>

namespace {

const char *const announcerName = "gxAnnouncer";

} // namespace

Announcer::Announcer(QWidget *window) : QWidget(window), m_hide(new QTimer(this))
{
    setObjectName(QLatin1String(announcerName));
    KitAccessible::setRole(this, QAccessible::Notification);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Out of every layout and of sight: the message is for the ear only.
    setGeometry(0, 0, 0, 0);
    hide();
    m_hide->setSingleShot(true);
    m_hide->setInterval(shownMs);
    connect(m_hide, &QTimer::timeout, this, &QWidget::hide);
}

Announcer *Announcer::of(QWidget *widget)
{
    QWidget *window = widget->window();
    if (auto *found =
            window->findChild<Announcer *>(QLatin1String(announcerName), Qt::FindDirectChildrenOnly))
        return found;
    return new Announcer(window);
}

void Announcer::say(const QString &message)
{
    // Hidden first, so the same message said twice shows (and is read out) twice.
    hide();
    setAccessibleName(message);
    show();
    m_hide->start();
}
