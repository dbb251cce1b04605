#include "Platform.h"

#include "SystemTrayHosts.h"
#include "platform/ActiveWindowSource.h"
#include "platform/AudioOutput.h"
#include "platform/DesktopEntries.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/HotKeyBackend.h"
#include "platform/PortalColorScheme.h"
#include "platform/PortalHotKey.h"
#include "platform/QtAudioOutput.h"
#include "platform/SessionPlatform.h"
#include "platform/XcbActiveWindow.h"
#include "platform/XcbHotKey.h"

#include <QDBusConnection>
#include <QGuiApplication>

Platform::Platform() = default;
Platform::Platform(Platform &&) noexcept = default;
Platform &Platform::operator=(Platform &&) noexcept = default;
Platform::~Platform() = default;

std::unique_ptr<HotKeyBackend> Platform::hotKeyBackend(const QString &platformName)
{
    if (platformName == QLatin1String("xcb")) {
        if (auto x11 = X11Connection::fromApplication())
            return std::make_unique<XcbHotKey>(*x11);
    }
    if (platformName.startsWith(QLatin1String("wayland")))
        return std::make_unique<PortalHotKey>();
    return nullptr;
}

Platform Platform::forApplication()
{
    const QString name = QGuiApplication::platformName();
    // Under XWayland an X11 grab hears keys only while an X11 window has the keyboard, and the
    // active X11 window is not the one in front: a Wayland session has the portal and no
    // frontmost application, whichever platform Qt runs on.
    const bool wayland = SessionPlatform::isWaylandSession();
    Platform platform;
    platform.hotKey = hotKeyBackend(wayland ? QStringLiteral("wayland") : name);
    if (name == QLatin1String("xcb") && !wayland) {
        if (auto x11 = X11Connection::fromApplication())
            platform.activeWindow = std::make_unique<XcbActiveWindow>(*x11);
    }
    platform.desktopEntries = std::make_unique<DesktopEntries>();
    platform.notifier = std::make_unique<FreedesktopNotifier>(QDBusConnection::sessionBus());
    platform.audio = std::make_unique<QtAudioOutput>();
    if (QDBusConnection::sessionBus().isConnected())
        platform.colorScheme = std::make_unique<PortalColorScheme>(QDBusConnection::sessionBus());
    platform.trayHosts = std::make_unique<SystemTrayHosts>();
    return platform;
}
