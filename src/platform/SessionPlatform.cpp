/*
 * Decides whether Qt in this process should run on XWayland, and sets QT_QPA_PLATFORM for as long
 * as a Choice lives. isWayland reads the environment's Wayland display or socket and the session
 * type. preferred returns "xcb" only when no platform was chosen, the session is Wayland and the X
 * display answers its probe. Choice applies that answer when it is made.
 */
#include "platform/SessionPlatform.h"

#include <QtGlobal>

namespace SessionPlatform {

bool isWayland(const DisplayCheck::Environment &environment, const QByteArray &sessionType)
{
    return !environment.waylandDisplay.isEmpty() || !environment.waylandSocket.isEmpty() ||
           sessionType == "wayland";
}

bool isWaylandSession()
{
    return isWayland(DisplayCheck::Environment::current({}), qgetenv("XDG_SESSION_TYPE"));
}

QByteArray preferred(const DisplayCheck::Environment &environment, const QByteArray &sessionType,
                     const DisplayCheck::Probes &probes)
{
    if (!environment.platform.isEmpty() || !isWayland(environment, sessionType))
        return {};
    if (environment.display.isEmpty() || !probes.x(environment.display))
        return {};
    return "xcb";
}

Choice::Choice(const QStringList &arguments)
{
    const QByteArray platform = preferred(DisplayCheck::Environment::current(arguments),
                                          qgetenv("XDG_SESSION_TYPE"), DisplayCheck::Probes::real());
    if (platform.isEmpty())
        return;
    qputenv("QT_QPA_PLATFORM", platform);
    m_set = true;
}

Choice::~Choice()
{
    // Only a value this object set is removed; a QT_QPA_PLATFORM set beforehand makes preferred()
    // return empty, so it stays.
    if (m_set)
        qunsetenv("QT_QPA_PLATFORM");
}

} // namespace SessionPlatform
