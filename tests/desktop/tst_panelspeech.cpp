#include "support/AtSpiBus.h"
#include "support/DesktopTools.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"

#include <QtTest>

using DesktopTools::run;
using DesktopTools::waitFor;
using TestSupport::AtSpiBus;

namespace {

bool is(const AtSpiBus::Event &e, const char *kind, uint role, const QString &name)
{
    return e.kind == QLatin1String(kind) && e.detail == 1 && e.role == role && e.name == name;
}

} // namespace

// What a screen reader hears of the real program over AT-SPI, on an X desktop with a window manager
// and an accessibility bus of the test's own: the tray panel tells where the keyboard is as it opens,
// even when the bus comes up only after the panel took the keyboard, and its presses and picks are
// read out as notices.
class TestPanelSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void panelOpensSpokenAndReadsOutItsResults_data();
    void panelOpensSpokenAndReadsOutItsResults();
};

namespace {

// Every object shown or hidden, with the role and name the listener read for it: a notice missing
// from what was said may have come with neither.
QString shown(const AtSpiBus &bus)
{
    QStringList seen;
    for (const AtSpiBus::Event &e : bus.events())
        if (e.kind == QLatin1String("showing"))
            seen << QStringLiteral("%1 role %2 '%3'").arg(e.detail).arg(e.role).arg(e.name);
    return seen.join(QLatin1String(" | "));
}

} // namespace

void TestPanelSpeech::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    for (const char *program : {"xdotool", "openbox", "dbus-daemon"})
        QVERIFY2(DesktopTools::hasProgram(QLatin1String(program)), program);
    TestSupport::isolateFolders();
    QVERIFY(DesktopTools::startWindowManager(this));
}

void TestPanelSpeech::panelOpensSpokenAndReadsOutItsResults_data()
{
    QTest::addColumn<bool>("busLate");
    QTest::newRow("bus there first") << false;
    // As on a desktop where the bridge connects a moment after the program started.
    QTest::newRow("bus after the panel took the keyboard") << true;
}

void TestPanelSpeech::panelOpensSpokenAndReadsOutItsResults()
{
    QFETCH(bool, busLate);
    AtSpiBus bus;
    QVERIFY(bus.start());
    if (!busLate)
        QVERIFY(bus.offer());
    ProgramFixture program;
    QVERIFY(program.isReady());
    program.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    program.start({QStringLiteral("--panel")});
    if (busLate) {
        // The panel has the keyboard before the program can reach any screen reader.
        QVERIFY(waitFor(
            [] {
                return run(QStringLiteral("xdotool"),
                           {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")})
                           .trimmed() == QLatin1String("Grumblix");
            },
            15000));
        QVERIFY(bus.offer());
    }
    // Opening: the panel's window comes forward with its big button holding the keyboard.
    const QString name = QStringLiteral("Grumblix");
    QVERIFY2(bus.waitFor(
                 [&](const AtSpiBus::Event &e) { return is(e, "focused", AtSpiBus::rolePushButton, name); },
                 15000),
             "the keyboard's place on the panel was never told");
    QVERIFY2(bus.waitFor(
                 [&](const AtSpiBus::Event &e) { return is(e, "activate", AtSpiBus::roleFrame, name); }, 0),
             "the panel's window was never told");

    // A press: the count, and the achievement the first incident unlocks, read out.
    const QStringList pressed{QStringLiteral("Logged. 1 today."),
                              QStringLiteral("Achievement unlocked: First of Many")};
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("space")});
    // Generous: on a machine busy with other suites the bridge's answers can lag by seconds.
    QVERIFY2(waitFor([&] { return bus.said().size() >= pressed.size(); }, 30000),
             qPrintable(QStringLiteral("the press was not read out; shown: ") + shown(bus)));
    QCOMPARE(bus.said(), pressed);
    // A trigger picked by its digit.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("1")});
    QVERIFY2(waitFor([&] { return bus.said().size() > pressed.size(); }, 30000),
             qPrintable(QStringLiteral("the pick was not read out; shown: ") + shown(bus)));
    QCOMPARE(bus.said().last(), QStringLiteral("Filed under Meeting."));
    program.kill();
}

QTEST_MAIN(TestPanelSpeech)
#include "tst_panelspeech.moc"
