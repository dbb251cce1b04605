#include "support/A11yBus.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QtTest>

namespace TestSupport {

namespace {

// The launcher's one call Qt makes: where the accessibility bus is. Here the session bus itself.
class A11yBusStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public:
    using QObject::QObject;

public Q_SLOTS:
    QString GetAddress() { return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"); }
};

} // namespace

bool startScreenReaderBus()
{
    // Read once, when Qt's bridge first looks at the bus.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto *standIn = new A11yBusStandIn(qApp);
    if (!bus.registerObject(QStringLiteral("/org/a11y/bus"), standIn, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.a11y.Bus")))
        return false;
    return QTest::qWaitFor([] { return QAccessible::isActive(); });
}

} // namespace TestSupport

#include "A11yBus.moc"
