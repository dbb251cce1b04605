#include "SystemTrayHosts.h"

#include <QSystemTrayIcon>

SystemTrayHosts::SystemTrayHosts(QObject *parent) : TrayHosts(parent)
{
    connect(&m_xembed, &XEmbedTrayWatch::trayStarted, this, [this] {
        if (m_present || !isPresent())
            return;
        Q_EMIT appeared();
    });
}

bool SystemTrayHosts::isPresent() const
{
    // Once there, a tray counts as there: the icon waits in it when it restarts.
    if (!m_present)
        m_present = QSystemTrayIcon::isSystemTrayAvailable();
    return m_present;
}
