#pragma once

#include "platform/TrayHosts.h"

// A tray as a test has it: there from the start unless told otherwise, coming up when told.
class FakeTrayHosts : public TrayHosts
{
    Q_OBJECT
public:
    explicit FakeTrayHosts(bool present = true) : m_present(present) {}

    bool isPresent() const override { return m_present; }
    void comeUp()
    {
        m_present = true;
        Q_EMIT appeared();
    }

private:
    bool m_present;
};
