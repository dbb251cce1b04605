#pragma once

#include "platform/TrayHosts.h"
#include "platform/XEmbedTrayWatch.h"

// The trays Qt's tray icon can show itself in: a StatusNotifier host on the session bus, as Qt
// found when it made the first icon (it decides that once per process), or an XEmbed tray, also
// one that comes up later. Asks nothing of D-Bus that Qt has not answered already.
class SystemTrayHosts : public TrayHosts
{
    Q_OBJECT
public:
    explicit SystemTrayHosts(QObject *parent = nullptr);

    bool isPresent() const override;

private:
    XEmbedTrayWatch m_xembed;
    mutable bool m_present = false;
};
