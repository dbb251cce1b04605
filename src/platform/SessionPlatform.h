#pragma once

#include "platform/DisplayCheck.h"

#include <QByteArray>
#include <QStringList>

// Grumblix in a Wayland session. Its toast and panel must stay above other windows, at a place of
// its choosing, out of the task bar and the window switcher, and the toast must never take the
// keyboard; a Wayland client can ask none of that of the compositor through Qt, an X11 client can.
// So where the session runs XWayland, the program's windows go there. The global shortcut stays
// the portal's and the frontmost application stays unknown, for XWayland sees only X11 windows.
namespace SessionPlatform {

// The environment names a Wayland display, or the session says it is one.
bool isWayland(const DisplayCheck::Environment &environment, const QByteArray &sessionType);
// This process's session.
bool isWaylandSession();

// "xcb" when Qt is to be asked for XWayland: a Wayland session whose X display answers, where
// neither QT_QPA_PLATFORM nor -platform chose a platform; empty when Qt is left to choose.
QByteArray preferred(const DisplayCheck::Environment &environment, const QByteArray &sessionType,
                     const DisplayCheck::Probes &probes);

// Asks Qt for the preferred platform of this process while it lives (Qt reads it as the
// application object is made), then gives the environment back as it was, so the programs
// Grumblix starts later (a browser, a file manager) run as the session would run them.
class Choice
{
public:
    explicit Choice(const QStringList &arguments);
    ~Choice();
    Choice(const Choice &) = delete;
    Choice &operator=(const Choice &) = delete;

private:
    bool m_set = false;
};

} // namespace SessionPlatform
