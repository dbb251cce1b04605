/*
 * Checks how SessionPlatform reads a session. isWayland decides from the display variables and the
 * session type, and preferred picks the platform to ask Qt for, asking a display only through the
 * probes it is given. A SessionPlatform::Choice applies its effect to QT_QPA_PLATFORM only while
 * it exists. The probes let each row set whether X answers without any display server running.
 */
#include "platform/SessionPlatform.h"

#include <QTest>

using DisplayCheck::Environment;
using DisplayCheck::Probes;

// Which platform Grumblix asks Qt for in which session: XWayland in a Wayland session that has one,
// the user's own choice always, and nothing where XWayland would not answer.
class SessionPlatformTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        // platform is the user's own setting and the next four are the display fields; xAnswers is
        // what the X probe returns, and preferred is empty when Qt is left to decide.
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("waylandSocket");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<bool>("xAnswers");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QByteArray>("preferred");

        QTest::newRow("Plasma on Wayland")
            << QByteArray() << QByteArray(":1") << QByteArray("wayland-0") << QByteArray()
            << QByteArray("wayland") << true << true << QByteArray("xcb");
        // With an empty session type, the Wayland display alone makes this a Wayland session, and
        // X on :1 is chosen.
        QTest::newRow("a Wayland display alone names the session")
            << QByteArray() << QByteArray(":1") << QByteArray("wayland-0") << QByteArray() << QByteArray()
            << true << true << QByteArray("xcb");
        // Only the socket value is set, with no Wayland display and no session type, and this
        // still counts as Wayland.
        QTest::newRow("a socket handed down by the compositor")
            << QByteArray() << QByteArray(":1") << QByteArray() << QByteArray("7") << QByteArray() << true
            << true << QByteArray("xcb");
        QTest::newRow("no XWayland") << QByteArray() << QByteArray() << QByteArray("wayland-0")
                                     << QByteArray() << QByteArray("wayland") << true << true << QByteArray();
        // The X probe is asked and says no, so nothing is preferred rather than a platform that
        // would fail to connect.
        QTest::newRow("XWayland does not answer")
            << QByteArray() << QByteArray(":1") << QByteArray("wayland-0") << QByteArray()
            << QByteArray("wayland") << false << true << QByteArray();
        // Any platform the user set wins, even xcb itself: preferred stays empty.
        QTest::newRow("the user chose Wayland")
            << QByteArray("wayland") << QByteArray(":1") << QByteArray("wayland-0") << QByteArray()
            << QByteArray("wayland") << true << true << QByteArray();
        QTest::newRow("the user chose X11")
            << QByteArray("xcb") << QByteArray(":1") << QByteArray("wayland-0") << QByteArray()
            << QByteArray("wayland") << true << true << QByteArray();
        // An X11 session is not Wayland, and Qt is given no choice there.
        QTest::newRow("an X11 session") << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray()
                                        << QByteArray("x11") << true << false << QByteArray();
        // The session type alone is enough while no Wayland display is set.
        QTest::newRow("a Wayland session type without a display yet")
            << QByteArray() << QByteArray(":1") << QByteArray() << QByteArray() << QByteArray("wayland")
            << true << true << QByteArray("xcb");
    }

    void choice()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, waylandSocket);
        QFETCH(QByteArray, sessionType);
        QFETCH(bool, xAnswers);
        QFETCH(bool, wayland);
        QFETCH(QByteArray, preferred);
        Environment environment;
        environment.platform = platform;
        environment.display = display;
        environment.waylandDisplay = waylandDisplay;
        environment.waylandSocket = waylandSocket;
        QList<QByteArray> tried;
        Probes probes;
        // Records each display name the X probe is asked about, for the check at the end.
        probes.x = [&](const QByteArray &name) {
            tried << name;
            return xAnswers;
        };
        // The Wayland probe always answers, so only xAnswers changes the outcome.
        probes.wayland = [](const QByteArray &) { return true; };
        QCOMPARE(SessionPlatform::isWayland(environment, sessionType), wayland);
        QCOMPARE(SessionPlatform::preferred(environment, sessionType, probes), preferred);
        // XWayland is asked only when it would be chosen.
        QVERIFY(tried.isEmpty() || tried == QList<QByteArray>{display});
    }

    void choiceLastsWhileTheApplicationIsMade()
    {
        // Programs started later get the session's own environment back.
        qunsetenv("QT_QPA_PLATFORM");
        qputenv("XDG_SESSION_TYPE", "x11");
        qunsetenv("WAYLAND_DISPLAY");
        {
            const SessionPlatform::Choice choice({QStringLiteral("grumblix")});
            // In an X11 session nothing is chosen, so the variable stays empty while the Choice
            // lives.
            QVERIFY(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
        }
        // Stricter than the check above: once the Choice is gone, the variable must not exist even
        // as an empty string.
        QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        {
            const SessionPlatform::Choice choice({QStringLiteral("grumblix")});
            // A value the user set passes through untouched and outlives the Choice.
            QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
        }
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    }
};

QTEST_GUILESS_MAIN(SessionPlatformTest)
#include "tst_sessionplatform.moc"
