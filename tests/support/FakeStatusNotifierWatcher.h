#pragma once

#include <QString>

// A StatusNotifierWatcher with a host registered, as a desktop panel (Xfce, KDE, GNOME with the
// AppIndicator extension) provides it. It runs in a process of its own: the toolkit asks it,
// blocking, whether a host exists before it decides how to show the tray icon.
namespace FakeStatusNotifierWatcher {

inline const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
inline const QString path = QStringLiteral("/StatusNotifierWatcher");

// Serves the watcher on the session bus until the bus goes or the process that started this one
// ends; 1 when the name cannot be had. Needs a QCoreApplication.
int serve();

} // namespace FakeStatusNotifierWatcher
