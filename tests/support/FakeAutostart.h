#pragma once

#include "platform/Autostart.h"

// Start at login as a test says: it takes every change, or refuses each with the reason a full
// or read-only configuration folder gives.
class FakeAutostart : public Autostart
{
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on, QString *error) override
    {
        ++changes;
        if (fail) {
            *error = QStringLiteral("Could not write the autostart entry: Permission denied.");
            return false;
        }
        enabled = on;
        return true;
    }
    bool enabled = false;
    bool fail = false;
    int changes = 0;
};
