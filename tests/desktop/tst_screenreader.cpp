/*
 * Drives each kit control through a table of key sequences and compares what Qt's accessibility
 * layer announces for the last key of each sequence. Each row builds a fresh Scene: a window with
 * the control between two buttons and the keyboard on the first button. press sends the keys one
 * at a time to whichever widget has focus, then lets the event loop run. An A11yEvents recorder is
 * cleared before each key, so only the final key's focus, checked-state and value events are left
 * to compare. initTestCase must run first: it needs the xcb platform, starts the accessibility bus
 * and openbox, and waits until the window manager has announced itself on the root window.
 */
#include "features/achievements/AchievementsView.h"
#include "support/A11yBus.h"
#include "support/A11yEvents.h"
#include "support/DesktopTools.h"
#include "support/ModelFixture.h"
#include "support/TestSupport.h"
#include "support/TriggerFixtures.h"
#include "ui/ChunkySegmented.h"
#include "ui/GXDropdown.h"
#include "ui/OverlayHost.h"
#include "ui/SpringAnimator.h"
#include "ui/TriggerGrid.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using TestSupport::A11yEvents;

namespace {

// A window as a user meets it: a button, the control, another button; the keyboard on the first.
struct Scene
{
    // Only the achievements kind fills this. Declared before window, so it is destroyed after it:
    // the AchievementsView in the window is built on the fixture's model, and the model still
    // exists while the window deletes its children.
    std::unique_ptr<TestSupport::ModelFixture> fixture;
    QWidget window;
    // Not owned by Scene: addWidget below puts it in the window's layout, and the window deletes
    // it.
    QWidget *control = nullptr;

    // Any kind other than the three named ones builds the achievements view; the rows call it
    // "achievements".
    explicit Scene(const QString &kind)
    {
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("before"));
        layout->addWidget(before);
        if (kind == QLatin1String("segmented picker")) {
            // Index 0 makes "Week" the chosen segment, which is why the first Tab row expects
            // "Week (RadioButton, checked)".
            auto *picker = new ChunkySegmented(
                {QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("All time")}, 0);
            picker->setAccessibleName(QStringLiteral("Time range"));
            control = picker;
        } else if (kind == QLatin1String("chips")) {
            // As in the history's editor: picking the chosen chip again clears it.
            auto *grid = new TriggerGrid(Fixtures::numberedTriggers(6), QStringLiteral("t0"), 3, true, {});
            // The pick toggles: with "t0" selected, Space on Trigger 0 sets nullopt and only
            // "Trigger 0 unchecked" is told; Space after moving to Trigger 1 selects "t1", telling
            // both changes.
            grid->setOnPick([grid](const Trigger &t) {
                grid->setSelected(grid->selected() == t.key ? std::nullopt : std::optional(t.key));
            });
            control = grid;
        } else if (kind == QLatin1String("drop-down")) {
            OverlayHost::install(&window);
            // "_all" starts chosen and is first, so Up changes nothing, one Down reaches
            // "Uncategorized", and End reaches "Meeting".
            const QList<GXOption> options{
                {QStringLiteral("_all"), QStringLiteral("All triggers"), QStringLiteral("\u2731"), false},
                {QStringLiteral("_none"), QStringLiteral("Uncategorized"), std::nullopt, false},
                {QStringLiteral("meeting"), QStringLiteral("Meeting"), QStringLiteral("\U0001F4C5"), true}};
            auto *dropdown = new GXDropdown(options, QStringLiteral("_all"), 180, 210);
            dropdown->setAccessibleName(QStringLiteral("Filter by trigger"));
            control = dropdown;
        } else {
            fixture = std::make_unique<TestSupport::ModelFixture>();
            control = new AchievementsView(*fixture->model);
        }
        layout->addWidget(control);
        layout->addWidget(new QPushButton(QStringLiteral("after")));
        window.resize(900, 640);
        window.show();
        // A failed activation only warns, so the rows still run and their comparisons show what
        // the reader was told.
        if (!DesktopTools::activate(window))
            qWarning("scene window not active");
        // The keyboard starts on the button before the control, so a first Tab moves into the
        // control and produces the focus events the Tab rows expect.
        before->setFocus(Qt::MouseFocusReason);
    }
};

// key is a Qt key code, optionally combined with modifier bits as in the Alt+Down row;
// fromCombined splits it back into key and modifiers.
void press(int key)
{
    const auto combination = QKeyCombination::fromCombined(key);
    // Sent to the current focus widget, so once the keyboard is inside an open menu the next key
    // goes to the menu.
    QTest::keyClick(QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
    // What the keyboard's new place tells on the next turn is part of the key.
    QCoreApplication::processEvents();
}

} // namespace

// What a screen reader is told of the kit's controls, through Qt's own AT-SPI bridge: where the
// keyboard lands (the focus events, each on a focused object with its role, name, value and state),
// which checked states change and which values, key by key.
class TestScreenReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Each row gives the control kind, the keys in order, and the expected focus trail, checked
    // changes and value changes; an empty list means no event of that kind may be told.
    void eachKeyIsTold_data();
    void eachKeyIsTold();
};

void TestScreenReader::initTestCase()
{
    // AT-SPI over D-Bus and the openbox window manager both need X.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server and a session bus");
    QVERIFY2(DesktopTools::hasProgram(QStringLiteral("openbox")), "openbox is missing");
    TestSupport::isolateFolders();
    // Fixed so every name and value told is in English and matches the rows' strings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SpringAnimator::setAnimationsEnabled(false);
    QVERIFY2(TestSupport::startScreenReaderBus(), "Qt's accessibility did not come on");
    // Parented to the test object, which ties the window manager's process to it.
    DesktopTools::startDetachedChild(QStringLiteral("openbox"), {}, this);
    // Polls until xprop finds _NET_SUPPORTING_WM_CHECK on the root window, the property a running
    // window manager sets.
    QVERIFY(DesktopTools::waitFor([] {
        return !DesktopTools::run(QStringLiteral("xprop"),
                                  {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("not found"));
    }));
}

void TestScreenReader::eachKeyIsTold_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("focus");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("values");
    // Plain ints so they fit in QList<int> next to combined values such as Alt+Down.
    const int tab = Qt::Key_Tab, space = Qt::Key_Space, right = Qt::Key_Right, down = Qt::Key_Down;
    const QStringList none;
    // Only the last key's events count; the keys before it bring the control where it is tried.
    QTest::newRow("segmented picker: Tab lands on the chosen segment")
        << "segmented picker" << QList<int>{tab}
        << QStringList{"Time range (Grouping)", "Week (RadioButton, checked)"} << none << none;
    QTest::newRow("segmented picker: an arrow chooses the next")
        << "segmented picker" << QList<int>{tab, right} << QStringList{"Month (RadioButton, checked)"}
        << QStringList{"Week unchecked", "Month checked"} << none;
    QTest::newRow("chips: Tab lands on the chosen chip")
        << "chips" << QList<int>{tab} << QStringList{"Trigger 0 (RadioButton, checked)"} << none << none;
    QTest::newRow("chips: an arrow moves without choosing")
        << "chips" << QList<int>{tab, right} << QStringList{"Trigger 1 (RadioButton)"} << none << none;
    QTest::newRow("chips: Space chooses") << "chips" << QList<int>{tab, right, space} << none
                                          << QStringList{"Trigger 0 unchecked", "Trigger 1 checked"} << none;
    QTest::newRow("chips: Space on the chosen one clears it")
        << "chips" << QList<int>{tab, space} << none << QStringList{"Trigger 0 unchecked"} << none;
    QTest::newRow("drop-down: Tab lands on it with its value")
        << "drop-down" << QList<int>{tab} << QStringList{"Filter by trigger = All triggers (ComboBox)"}
        << none << none;
    QTest::newRow("drop-down: Down chooses the next option and says it")
        << "drop-down" << QList<int>{tab, down} << QStringList{"Uncategorized (ListItem, selected)"} << none
        << QStringList{"Filter by trigger = Uncategorized"};
    QTest::newRow("drop-down: Up on the first says nothing")
        << "drop-down" << QList<int>{tab, int(Qt::Key_Up)} << none << none << none;
    QTest::newRow("drop-down: End on the last option")
        << "drop-down" << QList<int>{tab, int(Qt::Key_End)} << QStringList{"Meeting (ListItem, selected)"}
        << none << QStringList{"Filter by trigger = Meeting"};
    QTest::newRow("drop-down: Alt+Down opens it on the option shown")
        << "drop-down" << QList<int>{tab, down, (Qt::AltModifier | Qt::Key_Down).toCombined()}
        << QStringList{"Filter by trigger (List)", "Uncategorized (ListItem, checked, selected)"} << none
        << none;
    QTest::newRow("drop-down: Down in its menu")
        << "drop-down" << QList<int>{tab, space, down} << QStringList{"Uncategorized (ListItem, selected)"}
        << none << none;
    QTest::newRow("drop-down: Return picks and the keyboard is back on it with the new value")
        << "drop-down" << QList<int>{tab, space, down, int(Qt::Key_Return)}
        << QStringList{"Filter by trigger = Uncategorized (ComboBox)"} << none
        << QStringList{"Filter by trigger = Uncategorized"};
    QTest::newRow("achievements: Tab lands on the first")
        << "achievements" << QList<int>{tab} << QStringList{"First of Many (ListItem)"} << none << none;
    QTest::newRow("achievements: an arrow moves to the next")
        << "achievements" << QList<int>{tab, right} << QStringList{"Monday Survivor (ListItem)"} << none
        << none;
}

void TestScreenReader::eachKeyIsTold()
{
    QFETCH(QString, control);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, focus);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, values);
    Scene scene(control);
    A11yEvents events;
    // Id of the object focused before the last key; 0 means no focus event was seen yet, which
    // skips the check after the loop.
    QAccessible::Id wasOn = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Read before clearing: the focus told by the previous keys becomes wasOn, then events
        // keeps only what the next key tells.
        if (!events.of(QAccessible::Focus).isEmpty())
            wasOn = events.lastFocus().id;
        events.clear();
        press(keys.at(i));
    }
    // The object the keyboard left is still there when a screen reader asks about it as it speaks of
    // the new one (a menu that closed, say).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only checked when the last key moved the keyboard somewhere; otherwise nothing was left.
    if (wasOn && !events.of(QAccessible::Focus).isEmpty()) {
        QAccessibleInterface *left = QAccessible::accessibleInterface(wasOn);
        QVERIFY2(left && left->isValid(), "the object the keyboard left is gone");
    }
    // Joined, so that a failure shows what was told.
    QCOMPARE(events.focusTrail().join(QStringLiteral(" | ")), focus.join(QStringLiteral(" | ")));
    // Where the keyboard lands is focused, as a screen reader checks before it speaks.
    for (const A11yEvents::Event &e : events.of(QAccessible::Focus)) {
        // Events on objects with the Client role are exempt from the focused and focusable check.
        if (e.role != QAccessible::Client)
            QVERIFY2(e.state.focused && e.state.focusable, qPrintable(e.name));
    }
    QCOMPARE(events.checkedChanges().join(QStringLiteral(" | ")), checked.join(QStringLiteral(" | ")));
    QStringList changed;
    // Each value change becomes "name = value", e.g. "Filter by trigger = Uncategorized" after
    // Down on the drop-down.
    for (const A11yEvents::Event &e : events.of(QAccessible::ValueChanged))
        changed << e.name + QStringLiteral(" = ") + e.value;
    QCOMPARE(changed.join(QStringLiteral(" | ")), values.join(QStringLiteral(" | ")));
}

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
