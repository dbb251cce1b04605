/*
 * Runs a real AT-SPI accessibility bus and listens on it as a screen reader does. start() launches
 * dbus-daemon with the at-spi2-core configuration at a socket in this object's folder, joins that
 * bus and registers with the registry for object and window events. offer() then publishes the
 * address on the session bus under the launcher's name, so programs that ask for the accessibility
 * bus find this one; call it after start(), which sets the address. Each signal heard is stored
 * with its sender's role and name, asked at once. waitFor() and said() read that record.
 */
#include "support/AtSpiBus.h"

#include "support/DesktopTools.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>

namespace TestSupport {

namespace {

// The configuration that at-spi2-core installs; start() gives up when it is absent.
const QString busConfig = QStringLiteral("/usr/share/defaults/at-spi2/accessibility.conf");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");

// The session bus's pointer to the accessibility bus, which a launcher publishes.
class BusName : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public:
    explicit BusName(const QString &address) : m_address(address) {}

public Q_SLOTS:
    Q_SCRIPTABLE QString GetAddress() const { return m_address; }

private:
    QString m_address;
};

} // namespace

AtSpiBus::AtSpiBus() = default;

AtSpiBus::~AtSpiBus()
{
    // m_name is only set by offer(), so only what offer() registered is taken back.
    if (m_name) {
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.a11y.Bus"));
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/org/a11y/bus"));
    }
    // Disconnected by the name given in start(), which Qt keeps until then.
    if (m_bus.isConnected())
        QDBusConnection::disconnectFromBus(m_bus.name());
    // The registry leaves with its bus.
    if (m_daemon) {
        m_daemon->terminate();
        // Five seconds to end on its own, then a kill and another wait, so the process has exited
        // before the QProcess is destroyed.
        if (!m_daemon->waitForFinished(5000))
            m_daemon->kill();
        m_daemon->waitForFinished(5000);
    }
}

bool AtSpiBus::start()
{
    if (!QFile::exists(busConfig)) {
        qWarning("no accessibility bus configuration (at-spi2-core)");
        return false;
    }
    // An address known before the bus runs: the registry it starts finds the bus by it, without
    // asking the session bus (where this process names it, and may be waiting on the registry).
    m_address = QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("bus"));
    m_daemon = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), m_address);
    m_daemon->setProcessEnvironment(environment);
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + busConfig, QStringLiteral("--nofork"),
                     QStringLiteral("--address=") + m_address, QStringLiteral("--print-address=1")});
    // --print-address=1 makes the daemon write its address to stdout once it listens, so a
    // readable line shows the bus is up; ten seconds at most.
    if (!DesktopTools::waitFor([this] { return m_daemon->canReadLine(); }, 10000)) {
        qWarning("the accessibility bus did not start");
        return false;
    }
    // A connection of its own under a fixed name, separate from the session bus connection.
    m_bus = QDBusConnection::connectToBus(m_address, QStringLiteral("gx-atspi-listener"));
    if (!m_bus.isConnected()) {
        qWarning("could not join the accessibility bus: %s", qPrintable(m_bus.lastError().message()));
        return false;
    }
    // Empty service and path match these signals from any sender on the bus.
    m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                  QStringLiteral("StateChanged"), this, SLOT(heard(QDBusMessage)));
    m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Window"),
                  QStringLiteral("Activate"), this, SLOT(heard(QDBusMessage)));
    // Every object and window event, as a screen reader asks; the registry (activated by the first
    // call) tells the programs that join.
    for (const QString &events : {QStringLiteral("object:"), QStringLiteral("window:")}) {
        const QDBusMessage reply =
            m_bus.call(QDBusMessage::createMethodCall(registry, QStringLiteral("/org/a11y/atspi/registry"),
                                                      registry, QStringLiteral("RegisterEvent"))
                           << events,
                       QDBus::Block, 30000);
        // A refusal for either prefix fails start(), and the window events are never requested.
        if (reply.type() == QDBusMessage::ErrorMessage) {
            qWarning("the registry refused the listener: %s", qPrintable(reply.errorMessage()));
            return false;
        }
    }
    return true;
}

bool AtSpiBus::offer()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    m_name = std::make_unique<BusName>(m_address);
    return session.registerObject(QStringLiteral("/org/a11y/bus"), m_name.get(),
                                  QDBusConnection::ExportScriptableSlots) &&
           session.registerService(QStringLiteral("org.a11y.Bus"));
}

// A state change arrives as the state's name and whether it came on: ("showing", 1) is an object
// appearing. Signals with fewer than two arguments are dropped.
void AtSpiBus::heard(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    // A window's activation comes as a signal of its own, without a state.
    Event event;
    const bool activation = message.member() == QLatin1String("Activate");
    event.kind = activation ? QStringLiteral("activate") : args.at(0).toString();
    event.detail = activation ? 1 : args.at(1).toInt();
    // Asked at once, as a screen reader does: the object may be gone a moment later.
    const QDBusMessage role =
        m_bus.call(QDBusMessage::createMethodCall(message.service(), message.path(),
                                                  QStringLiteral("org.a11y.atspi.Accessible"),
                                                  QStringLiteral("GetRole")),
                   QDBus::Block, 5000);
    // A failed or timed-out query leaves the role as Event starts it; the same holds for the name
    // below.
    if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
        event.role = role.arguments().constFirst().toUInt();
    const QDBusMessage name =
        m_bus.call(QDBusMessage::createMethodCall(message.service(), message.path(),
                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"))
                       << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name"),
                   QDBus::Block, 5000);
    if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty())
        event.name = name.arguments().constFirst().value<QDBusVariant>().variant().toString();
    m_events << event;
}

// Checks the whole record each time, so an event heard before the call also satisfies it.
bool AtSpiBus::waitFor(const std::function<bool(const Event &)> &match, int timeoutMs)
{
    return DesktopTools::waitFor(
        [this, &match] { return std::any_of(m_events.cbegin(), m_events.cend(), match); }, timeoutMs);
}

// The names of notification objects that became showing, in the order heard: what a screen reader
// would read out.
QStringList AtSpiBus::said() const
{
    QStringList names;
    for (const Event &e : m_events)
        if (e.kind == QLatin1String("showing") && e.detail == 1 && e.role == roleNotification)
            names << e.name;
    return names;
}

} // namespace TestSupport

#include "AtSpiBus.moc"
