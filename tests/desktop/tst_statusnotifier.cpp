/*
 * Checks the shell's tray item as a StatusNotifier host sees it over the session D-Bus. The binary
 * doubles as a fake watcher: with --serve-watcher it only runs FakeStatusNotifierWatcher::serve.
 * initTestCase starts that child, waits for its service, builds the ShellFixture, then polls the
 * watcher until an item registers and splits its entry into service and object path. The tests
 * then read the item's properties and call its methods from a separate "host" connection through
 * callAsync, so this process's event loop keeps running and can answer. cleanupTestCase drops the
 * fixture and stops the watcher child.
 */
#include "shell/StatusItemController.h"
#include "support/FakeStatusNotifierWatcher.h"
#include "support/ShellFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

using TestSupport::ShellFixture;

namespace {

const QString watcherService = FakeStatusNotifierWatcher::service;
const QString watcherPath = FakeStatusNotifierWatcher::path;
const QString serveArgument = QStringLiteral("--serve-watcher");

// One D-Bus call from a connection of its own, answered while the event loop runs (the item
// lives in this process, so a blocking call could never be answered).
QDBusMessage callAsync(QDBusConnection &bus, const QDBusMessage &call)
{
    // The call times out after 5 s, and the loop gives up at 6 s so the call's own timeout can
    // still turn into an error reply; processEvents runs in 20 ms slices.
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    QDeadlineTimer deadline(6000);
    while (!pending.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pending.reply();
}

// Walks the menu tree depth first, parent before children; a node without a "label" property adds
// nothing but its children are still read.
QStringList labelsOf(const QDBusArgument &layout)
{
    // (ia{sv}av): id, properties, children
    QStringList labels;
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    if (properties.contains(QStringLiteral("label")))
        labels << properties.value(QStringLiteral("label")).toString();
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        labels << labelsOf(child.variant().value<QDBusArgument>());
    }
    layout.endArray();
    layout.endStructure();
    return labels;
}

// The icon's pictures as a host reads them: (width, height, ARGB bytes) for each size.
QList<QByteArray> iconPixmaps(const QDBusMessage &reply)
{
    QList<QByteArray> pictures;
    // The property comes back as a variant wrapping an array of (width, height, bytes) structures.
    const QDBusArgument images =
        reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    images.beginArray();
    while (!images.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        images.beginStructure();
        images >> width >> height >> bytes;
        images.endStructure();
        // Each picture is kept as "WxH:" followed by its bytes, e.g. "22x22:" plus the pixels, so
        // two lists compare equal only when every size and pixel matches.
        pictures << QByteArray::number(width) + 'x' + QByteArray::number(height) + ':' + bytes;
    }
    images.endArray();
    return pictures;
}

} // namespace

class StatusNotifierTest : public QObject
{
    Q_OBJECT

    QProcess m_watcher;
    // Holds the shell under test; built in initTestCase only after the watcher is on the bus, so
    // the item has a watcher to register with.
    std::unique_ptr<ShellFixture> f;
    QString m_itemService;
    QString m_itemPath;

    // A host's click (Activate) or right click (ContextMenu) on the item at a point of the screen.
    void clickItemAs(const QString &method, QPoint at)
    {
        // connectToBus returns the existing connection when one named "host" is already open, so
        // every host call shares it until cleanupTestCase disconnects it.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
        // The reply is not checked here; callers wait for the effect with QTRY.
        callAsync(bus, QDBusMessage::createMethodCall(m_itemService, m_itemPath,
                                                      QStringLiteral("org.kde.StatusNotifierItem"), method)
                           << at.x() << at.y());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        // Launches this same binary in watcher mode.
        m_watcher.start(QCoreApplication::applicationFilePath(), {serveArgument});
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherService), 10000);
        TestSupport::isolateFolders();
        f = std::make_unique<ShellFixture>();

        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
        QStringList items;
        // Polled for up to 10 s, since the item registers with the watcher asynchronously.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QDBusMessage reply = callAsync(
                    bus, QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"))
                             << watcherService << QStringLiteral("RegisteredStatusNotifierItems"));
                items = reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
                return !items.isEmpty();
            }(),
            10000);
        // An entry is either a bare service or "service/path": ":1.42/StatusNotifierItem" gives
        // service ":1.42" and path "/StatusNotifierItem", while a bare name gets that same default
        // path.
        const QString item = items.first();
        const int slash = item.indexOf(QLatin1Char('/'));
        m_itemService = slash < 0 ? item : item.left(slash);
        m_itemPath = slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash);
    }

    void cleanupTestCase()
    {
        // The fixture goes first, while the watcher it registered with is still running.
        f.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));
        if (m_watcher.state() != QProcess::NotRunning) {
            m_watcher.terminate();
            // Asks the watcher to stop, kills it if it has not finished within 3 s, then waits
            // again for the kill.
            if (!m_watcher.waitForFinished(3000))
                m_watcher.kill();
            m_watcher.waitForFinished(3000);
        }
    }

    void itemExportsTheMenu()
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
        const QDBusMessage menuPath =
            callAsync(bus, QDBusMessage::createMethodCall(m_itemService, m_itemPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"))
                               << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu"));
        const QString path =
            qvariant_cast<QDBusObjectPath>(menuPath.arguments().value(0).value<QDBusVariant>().variant())
                .path();
        // The item must name a real menu object, not the "/NO_DBUSMENU" marker.
        QVERIFY2(!path.isEmpty() && path != QLatin1String("/NO_DBUSMENU"), qPrintable(path));

        const QDBusMessage layout = callAsync(
            bus, QDBusMessage::createMethodCall(m_itemService, path, QStringLiteral("com.canonical.dbusmenu"),
                                                QStringLiteral("GetLayout"))
                     << 0 << -1 << QStringList{});
        QCOMPARE(layout.type(), QDBusMessage::ReplyMessage);
        const QStringList labels = labelsOf(layout.arguments().value(1).value<QDBusArgument>());
        for (const QString &entry :
             {QStringLiteral("GRUMBLIX  (Alt+Shift+F)"), QStringLiteral("Open Dashboard"),
              QStringLiteral("Friday Report"), QStringLiteral("Settings…"),
              QStringLiteral("Check for Updates…"), QStringLiteral("Quit Grumblix")})
            QVERIFY2(labels.contains(entry), qPrintable(labels.join(QLatin1String(" | "))));
    }

    QList<QByteArray> shownIcon()
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
        return iconPixmaps(callAsync(
            bus, QDBusMessage::createMethodCall(m_itemService, m_itemPath,
                                                QStringLiteral("org.freedesktop.DBus.Properties"),
                                                QStringLiteral("Get"))
                     << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap")));
    }

    void activationOpensThePanelAtTheHostsPointOnAHighlightedIcon()
    {
        // The host's point, not the pointer's (under XWayland that is where the pointer last
        // crossed an X11 window), and an icon that shows the panel open until it closes.
        QCursor::setPos(1200, 760);
        // Read after the pointer is moved away, so this is the icon with no panel open.
        const QList<QByteArray> atRest = shownIcon();
        QVERIFY(!atRest.isEmpty());
        const QPoint at(300, 200);
        clickItemAs(QStringLiteral("Activate"), at);
        QTRY_VERIFY(f->statusItem()->isPanelVisible());
        const QRect panel = f->statusItem()->panel()->geometry();
        // The panel is centred on the host's point within 1 pixel and its top sits 2 pixels below
        // it: for (300, 200) the centre x is 299 to 301 and the top is 202.
        QVERIFY2(qAbs(panel.center().x() - at.x()) <= 1 && panel.top() == at.y() + 2,
                 qPrintable(QStringLiteral("panel at %1,%2").arg(panel.x()).arg(panel.y())));
        // The icon changes while the panel is open and goes back to the resting pictures once it
        // closes.
        QTRY_VERIFY(shownIcon() != atRest);
        f->statusItem()->closePanel();
        QTRY_COMPARE(shownIcon(), atRest);
    }

    void contextMenuOpensAtTheHostsPoint()
    {
        const QPoint at(300, 200);
        clickItemAs(QStringLiteral("ContextMenu"), at);
        QTRY_VERIFY(f->statusItem()->menu()->isVisible());
        // The menu's top-left corner is exactly the host's point, not the pointer's.
        QCOMPARE(f->statusItem()->menu()->geometry().topLeft(), at);
        f->statusItem()->menu()->close();
    }
};

int main(int argc, char **argv)
{
    // Only the first argument is compared; a match runs the watcher under a QCoreApplication and
    // never starts the tests.
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == serveArgument) {
        QCoreApplication app(argc, argv);
        return FakeStatusNotifierWatcher::serve();
    }
    QApplication app(argc, argv);
    StatusNotifierTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusnotifier.moc"
