#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace TestSupport {

// A private accessibility bus with its registry, as a desktop's at-spi-bus-launcher gives one, and a
// listener on it that hears what a screen reader hears of the programs that join it: the object that
// took the keyboard and the notices that showed, each by its role and name. Programs on the session
// bus find it once offer() has named it there (org.a11y.Bus); start them with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
class AtSpiBus : public QObject
{
    Q_OBJECT
public:
    // The AT-SPI roles a test looks for.
    static constexpr uint roleFrame = 23;
    static constexpr uint rolePushButton = 43;
    static constexpr uint roleNotification = 101;

    struct Event
    {
        QString kind; // "activate" for a window, else the state that changed: "focused", "showing"
        int detail = 0;
        uint role = 0;
        QString name;
    };

    AtSpiBus();
    ~AtSpiBus() override;

    // Starts the bus, lets the registry come up and registers the listener; false (with why in the
    // test log) when a piece is missing.
    bool start();
    // Names the bus on the session bus, as the launcher does: a program already running joins it now.
    bool offer();

    const QList<Event> &events() const { return m_events; }
    // Waits, pumping events, for an event that `match` accepts; the events heard so far count.
    bool waitFor(const std::function<bool(const Event &)> &match, int timeoutMs = 10000);
    // The notices that showed, by name, in order.
    QStringList said() const;

private Q_SLOTS:
    void heard(const QDBusMessage &message);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;
    QDBusConnection m_bus{QString()};
    std::unique_ptr<QObject> m_name;
    QList<Event> m_events;
};

} // namespace TestSupport
