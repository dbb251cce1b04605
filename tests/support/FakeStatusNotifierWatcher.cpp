/*
 * Serves a minimal StatusNotifierWatcher on the session bus through a virtual object that answers
 * raw D-Bus messages by member name. An item registration is recorded and announced with the
 * StatusNotifierItemRegistered signal. A host registration is acknowledged but not stored, because
 * the host is reported as registered in every property answer. Properties are built into a fresh
 * map on each call, so RegisteredStatusNotifierItems lists every item registered so far. serve()
 * installs the object, claims the name, then runs the event loop until the parent dies or the bus
 * drops.
 */
#include "support/FakeStatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace FakeStatusNotifierWatcher {

namespace {

const QString &watcherService = service;
const QString &watcherPath = path;

class FakeWatcher : public QDBusVirtualObject
{
public:
    // Replies and signals go out on the connection captured here, not on the one handed to
    // handleMessage.
    explicit FakeWatcher(QDBusConnection bus) : m_bus(bus) {}

    // The toolkit reads the watcher's properties through an introspected proxy.
    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.kde.StatusNotifierWatcher\">"
                              "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" "
                              "direction=\"in\"/></method>"
                              "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" "
                              "direction=\"in\"/></method>"
                              "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
                              "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
                              "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
                              "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
                              "<signal name=\"StatusNotifierItemUnregistered\"><arg type=\"s\"/></signal>"
                              "<signal name=\"StatusNotifierHostRegistered\"/>"
                              "</interface>");
    }

    // Any member not matched below returns false, which tells Qt D-Bus this object did not handle
    // the message.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        const QString member = message.member();
        if (member == QLatin1String("Introspect")) {
            // Introspect gets the interface wrapped in a node element, the shape D-Bus
            // introspection data takes.
            m_bus.send(message.createReply(QStringLiteral("<node>%1</node>").arg(introspect(watcherPath))));
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierItem")) {
            QString item = message.arguments().value(0).toString();
            // An item that registers with an object path alone is recorded as its sender's unique
            // name followed by the path. For example, ":1.42" sending "/StatusNotifierItem"
            // becomes ":1.42/StatusNotifierItem".
            if (item.startsWith(QLatin1Char('/')))
                item = message.service() + item;
            m_items << item;
            m_bus.send(message.createReply());
            QDBusMessage signal = QDBusMessage::createSignal(watcherPath, watcherService,
                                                             QStringLiteral("StatusNotifierItemRegistered"));
            signal << item;
            m_bus.send(signal);
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            m_bus.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("Get") || member == QLatin1String("GetAll")) {
            // Get's arguments are the interface, then the property name, so the name is at index
            // 1. GetAll has no such argument, and this value goes unused for it.
            const QString property = message.arguments().value(1).toString();
            QVariantMap all{{QStringLiteral("IsStatusNotifierHostRegistered"), true},
                            {QStringLiteral("ProtocolVersion"), 0},
                            {QStringLiteral("RegisteredStatusNotifierItems"), m_items}};
            if (member == QLatin1String("GetAll"))
                m_bus.send(message.createReply(all));
            else
                m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(property)))));
            return true;
        }
        return false;
    }

private:
    QDBusConnection m_bus;
    QStringList m_items;
};

} // namespace

int serve()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeWatcher watcher(bus);
    // The object is registered before the name is claimed, so a client that sees the name can call
    // it at once. Either step failing returns 1 without entering the event loop.
    if (!bus.registerVirtualObject(watcherPath, &watcher) || !bus.registerService(watcherService))
        return 1;
    // Ends with the test that started it, or with the bus.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QTimer poll;
    // The parent-death signal covers the parent ending. This 100 ms poll also ends the loop when
    // the bus disconnects, or when the process has been reparented to pid 1 because the parent
    // died before prctl ran.
    QObject::connect(&poll, &QTimer::timeout, [&bus] {
        if (!bus.isConnected() || ::getppid() == 1)
            QCoreApplication::quit();
    });
    poll.start(100);
    // Needs the QCoreApplication made by the caller. The result is exec()'s exit code, 0 after
    // quit().
    return QCoreApplication::exec();
}

} // namespace FakeStatusNotifierWatcher
