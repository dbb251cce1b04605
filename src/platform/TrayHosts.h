#pragma once

#include <QObject>

// Whether a tray is there to show the program's icon, and when one comes up later (a panel that
// starts after the program, at login or after a crash).
class TrayHosts : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isPresent() const = 0;

Q_SIGNALS:
    // A tray came up where there was none; isPresent() is true from now on.
    void appeared();
};
