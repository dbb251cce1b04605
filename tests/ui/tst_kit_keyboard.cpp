/*
 * Drives the kit's controls with simulated keys and mouse clicks inside a small shown window, then
 * checks where focus lands, which signals or callbacks fire, whether the focus border is painted
 * and what the accessibility interfaces report. Most tests build one control and hand it to Row,
 * which places it between two plain buttons, shows and activates the window and focuses the first
 * button, so a single Tab moves onto the control under test. The data-driven tests fill columns in
 * a _data function that the matching test fetches row by row. initTestCase runs once before all of
 * them and turns spring animations off before any widget is built.
 */
#include "support/FocusPixels.h"
#include "support/TestSupport.h"
#include "support/TriggerFixtures.h"
#include "ui/ChunkyButton.h"
#include "ui/ChunkySegmented.h"
#include "ui/EStopButton.h"
#include "ui/FlapCounter.h"
#include "ui/FocusRing.h"
#include "ui/GXDropdown.h"
#include "ui/GXToggles.h"
#include "ui/IconButton.h"
#include "ui/KitAccessible.h"
#include "ui/OverlayHost.h"
#include "ui/RovingFocus.h"
#include "ui/SpringAnimator.h"
#include "ui/ThemedLabel.h"
#include "ui/TriggerGrid.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A shown, active window: a button, then `middle`, then another button.
struct Row
{
    // The layout reparents both buttons and the middle widget to this window, so the control a
    // test creates with new is destroyed with the Row when the test returns.
    QWidget window;
    // before is the stop just ahead of the middle widget, after the one just behind it; focus on
    // after means Tab has left the control.
    QPushButton *before;
    QPushButton *after;
    explicit Row(QWidget *middle)
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("before"));
        after = new QPushButton(QStringLiteral("after"));
        layout->addWidget(before);
        layout->addWidget(middle);
        layout->addWidget(after);
        window.resize(520, 360);
        window.show();
        // Key events go to the focus widget only once the window is active; if activation times
        // out the test goes on with a warning, and the focus comparisons that follow report the
        // failure.
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        // Focus is given with a pointer reason, not a Tab reason, so no keyboard move has happened
        // when a test starts.
        before->setFocus(Qt::MouseFocusReason);
    }
    // Sends to whichever widget holds focus at that moment, so a sequence of keys follows focus as
    // it moves: Tab goes to before, and a following Right goes to the tile that Tab reached.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

} // namespace

// The kit's controls with the keyboard: one Tab stop per chip grid and per segmented picker with the
// arrow keys inside, Space and Return as a click ahead of the window's shortcuts, the focus border only
// for the keyboard, the big button's keys; and what assistive technology reads of each control.
class TestKitKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void gridIsOneTabStopWithArrowsInside_data();
    void gridIsOneTabStopWithArrowsInside();
    void gridPicksOnSpaceAndReturn();
    void arrowsBringTheItemIntoView();
    void segmentedKeys_data();
    void segmentedKeys();
    void focusedButtonTakesItsKeysBeforeTheWindow_data();
    void focusedButtonTakesItsKeysBeforeTheWindow();
    void focusBorderOnlyForTheKeyboard();
    void bigButtonTakesTabSpaceAndReturn();
    void controlsTellTheirRoleNameAndState_data();
    void controlsTellTheirRoleNameAndState();
    void segmentedIsAGroupOfRadioButtons();
};

void TestKitKeyboard::initTestCase()
{
    TestSupport::isolateFolders();
    SpringAnimator::setAnimationsEnabled(false);
}

void TestKitKeyboard::gridIsOneTabStopWithArrowsInside_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("focused");
    // Keys are stored as plain ints in a QList<int> column and cast back to Qt::Key when sent.
    const int right = Qt::Key_Right, left = Qt::Key_Left, up = Qt::Key_Up, down = Qt::Key_Down;
    // Columns: tile chosen before the window shows (-1 for none), keys sent after the first Tab,
    // index of the tile that must end up focused. The numbers fit ten tiles in rows of five: Down
    // from 1 gives 6, Up from 8 gives 3, Right from 4 goes on to 5, and Down from 7 stays because
    // 12 is past the last tile.
    QTest::newRow("Tab reaches the first tile") << -1 << QList<int>{} << 0;
    QTest::newRow("Tab reaches the chosen tile") << 3 << QList<int>{} << 3;
    QTest::newRow("right") << -1 << QList<int>{right, right} << 2;
    QTest::newRow("right goes on to the next row") << 4 << QList<int>{right} << 5;
    QTest::newRow("down a row") << 1 << QList<int>{down} << 6;
    QTest::newRow("up a row") << 8 << QList<int>{up} << 3;
    QTest::newRow("down from the last row stays") << 7 << QList<int>{down} << 7;
    QTest::newRow("left from the first stays") << -1 << QList<int>{left} << 0;
    QTest::newRow("end") << 2 << QList<int>{int(Qt::Key_End)} << 9;
    QTest::newRow("home") << 6 << QList<int>{int(Qt::Key_Home)} << 0;
}

void TestKitKeyboard::gridIsOneTabStopWithArrowsInside()
{
    QFETCH(int, selected);
    QFETCH(QList<int>, keys);
    QFETCH(int, focused);
    // Tiles get the keys t0 to t9, which setSelected below addresses by index; the data rows
    // expect five tiles per row.
    auto *grid = new TriggerGrid(Fixtures::numberedTriggers(10), std::nullopt, 5, false, {});
    if (selected >= 0)
        grid->setSelected(QStringLiteral("t%1").arg(selected));
    // The selection is set before Row shows the window, so the chosen tile already exists when Tab
    // first reaches the grid.
    Row row(grid);
    row.key(Qt::Key_Tab);
    for (int key : keys)
        row.key(Qt::Key(key));
    // Focus is on the tile widget itself, not on the grid.
    QCOMPARE(QApplication::focusWidget(), grid->tiles().at(focused));
    // The arrows brought the keyboard there: the tile wears the border.
    QCOMPARE(FocusRing::shows(grid->tiles().at(focused)), true);
    // One stop: Tab leaves the grid, Shift+Tab comes back to the tile the keyboard was on.
    row.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), row.after);
    // Shift+Tab must return to the same tile, not to the first one, and one more Shift+Tab goes
    // straight to before, so the grid is a single stop in both directions.
    row.key(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), grid->tiles().at(focused));
    row.key(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), row.before);
}

void TestKitKeyboard::gridPicksOnSpaceAndReturn()
{
    QStringList picked;
    // Six tiles, and the callback records each picked trigger's key. Trace: Tab lands on t0, Right
    // moves to t1, Space picks t1, Down moves three on to t4, Return picks t4.
    auto *grid = new TriggerGrid(Fixtures::numberedTriggers(6), std::nullopt, 3, true,
                                 [&](const Trigger &t) { picked << t.key; });
    Row row(grid);
    row.key(Qt::Key_Tab);
    row.key(Qt::Key_Right);
    row.key(Qt::Key_Space);
    row.key(Qt::Key_Down);
    row.key(Qt::Key_Return);
    // Moving with the arrows alone picks nothing, so only the two picks appear.
    QCOMPARE(picked, (QStringList{QStringLiteral("t1"), QStringLiteral("t4")}));
}

void TestKitKeyboard::arrowsBringTheItemIntoView()
{
    // A long column of buttons on a short page that scrolls: the arrows scroll as Tab does.
    auto *scroll = new QScrollArea;
    // At 120 pixels high the page cannot show all twelve buttons, so reaching the last one has to
    // scroll.
    scroll->setFixedHeight(120);
    // With no focus on the scroll area, Tab goes from before straight into the column instead of
    // stopping on the area.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    QList<QWidget *> items;
    for (int i = 0; i < 12; ++i) {
        auto *item = new ChunkyButton(QStringLiteral("Item %1").arg(i), Theme::card, Theme::ink);
        layout->addWidget(item);
        items << item;
    }
    scroll->setWidget(column);
    // RovingFocus is given the buttons in order; the Home, End and Down keys below move among
    // them.
    auto *keys = new RovingFocus(column, 1);
    keys->setItems(items);
    Row row(scroll);
    row.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), items.first());
    // An item counts as in view only when all of it is visible; a partly clipped item fails.
    const auto inView = [](QWidget *w) { return w->visibleRegion().boundingRect() == w->rect(); };
    row.key(Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), items.last());
    QVERIFY(inView(items.last()));
    // The first item must have scrolled out, proving End really scrolled rather than everything
    // fitting.
    QVERIFY(!inView(items.first()));
    row.key(Qt::Key_Home);
    QVERIFY(inView(items.first()));
    // After Home, steps down one item at a time; the failing index is printed if an item is not
    // fully shown.
    for (int i = 1; i < items.size(); ++i) {
        row.key(Qt::Key_Down);
        QVERIFY2(inView(items.at(i)), qPrintable(QString::number(i)));
    }
}

void TestKitKeyboard::segmentedKeys_data()
{
    // Columns: segment chosen at the start (-1 for none), key sent, expected selection, and how
    // many times activated is emitted. With three segments the arrows wrap: Right from 2 gives 0,
    // Left from 0 gives 2; Down acts as Right and Up as Left. From no selection, Right gives the
    // first segment and Left the last.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("activations");
    QTest::newRow("right") << 0 << int(Qt::Key_Right) << 1 << 1;
    QTest::newRow("down as right") << 1 << int(Qt::Key_Down) << 2 << 1;
    QTest::newRow("right round the end") << 2 << int(Qt::Key_Right) << 0 << 1;
    QTest::newRow("left round the start") << 0 << int(Qt::Key_Left) << 2 << 1;
    QTest::newRow("up as left") << 2 << int(Qt::Key_Up) << 1 << 1;
    QTest::newRow("home") << 2 << int(Qt::Key_Home) << 0 << 1;
    QTest::newRow("end") << 0 << int(Qt::Key_End) << 2 << 1;
    // Space or Return on the already chosen segment still emits activated once while the selection
    // stays.
    QTest::newRow("space chooses the chosen again") << 1 << int(Qt::Key_Space) << 1 << 1;
    QTest::newRow("return chooses the chosen again") << 1 << int(Qt::Key_Return) << 1 << 1;
    QTest::newRow("right from none") << -1 << int(Qt::Key_Right) << 0 << 1;
    QTest::newRow("left from none") << -1 << int(Qt::Key_Left) << 2 << 1;
    QTest::newRow("a letter does nothing") << 1 << int(Qt::Key_A) << 1 << 0;
}

void TestKitKeyboard::segmentedKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, selection);
    QFETCH(int, activations);
    auto *picker =
        new ChunkySegmented({QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("All")}, start);
    // A window shortcut on Return must not take the key from the focused picker.
    Row row(picker);
    // The window shortcut's spy must stay at zero in every row, including the Return row, showing
    // the focused picker consumed the key.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &row.window);
    QSignalSpy stolen(shortcut, &QShortcut::activated);
    QSignalSpy activated(picker, &ChunkySegmented::activated);
    row.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), picker);
    row.key(Qt::Key(key));
    QCOMPARE(picker->selection(), selection);
    QCOMPARE(activated.count(), activations);
    QCOMPARE(stolen.count(), 0);
}

void TestKitKeyboard::focusedButtonTakesItsKeysBeforeTheWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("buttonActs");
    // Every plain button kind must click on Space, Return and keypad Enter.
    for (const char *kind : {"chunky", "ghost", "icon", "tile"}) {
        QTest::addRow("%s, Space", kind) << QString::fromLatin1(kind) << int(Qt::Key_Space) << true;
        QTest::addRow("%s, Return", kind) << QString::fromLatin1(kind) << int(Qt::Key_Return) << true;
        QTest::addRow("%s, Enter", kind) << QString::fromLatin1(kind) << int(Qt::Key_Enter) << true;
    }
    // A toggle flips on Space and leaves Return to the window's default action.
    for (const char *kind : {"check box", "switch"}) {
        QTest::addRow("%s, Space", kind) << QString::fromLatin1(kind) << int(Qt::Key_Space) << true;
        // For a toggle, Return expects no click and one window shortcut instead.
        QTest::addRow("%s, Return", kind) << QString::fromLatin1(kind) << int(Qt::Key_Return) << false;
    }
}

void TestKitKeyboard::focusedButtonTakesItsKeysBeforeTheWindow()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(bool, buttonActs);
    QAbstractButton *button = nullptr;
    if (kind == QLatin1String("chunky"))
        button = new ChunkyButton(QStringLiteral("Save"), Theme::card, Theme::ink);
    else if (kind == QLatin1String("ghost"))
        button = new GhostButton(QStringLiteral("Report"));
    else if (kind == QLatin1String("icon"))
        button = new IconButton(QStringLiteral("trash"), Theme::ink, QStringLiteral("Delete"));
    else if (kind == QLatin1String("tile"))
        button = new TriggerTile(Fixtures::numberedTriggers(1).first());
    else if (kind == QLatin1String("check box"))
        button = new GXCheckbox(QStringLiteral("Send me the Friday report"));
    else
        button = new GXSwitch(QStringLiteral("Play a sound"));
    Row row(button);
    // Counts the window shortcuts for Return, Enter and Space together, so whichever key the
    // button leaves alone shows up here.
    int defaults = 0;
    for (const auto k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        auto *shortcut = new QShortcut(QKeySequence(k), &row.window);
        connect(shortcut, &QShortcut::activated, &row.window, [&defaults] { ++defaults; });
    }
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    row.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button);
    // Enter is sent with the keypad modifier, as from the keypad Enter key.
    QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(clicked.count(), buttonActs ? 1 : 0);
    // Exactly one of the two happens for each key: a click and no window action, or the reverse.
    QCOMPARE(defaults, buttonActs ? 0 : 1);
    // Not focused, the keys are the window's.
    row.after->setFocus();
    QTest::keyClick(row.after, Qt::Key_Return);
    QCOMPARE(clicked.count(), buttonActs ? 1 : 0);
}

// The border shows while the keyboard is what the user moves with: reached by Tab, not after a
// click, and back with the next Tab or arrow.
void TestKitKeyboard::focusBorderOnlyForTheKeyboard()
{
    auto *button = new ChunkyButton(QStringLiteral("Save"), Theme::card, Theme::ink);
    Row row(button);
    // The border is measured through TestSupport::redPixels: plain is the count before any
    // keyboard focus, and more than 40 above it is read as the border showing.
    const int plain = TestSupport::redPixels(button);
    row.key(Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    QVERIFY2(TestSupport::redPixels(button) > plain + 40, "reached by Tab, the button shows no border");
    // A click anywhere (here on the window) is the pointer's turn: the focus stays, the border goes.
    QTest::mouseClick(&row.window, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(button->hasFocus());
    QCOMPARE(TestSupport::redPixels(button), plain);
    // Space and Return act without bringing the border back; Tab does.
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(TestSupport::redPixels(button), plain);
    // Tab away and Shift+Tab back returns focus by the keyboard, which must bring the border back.
    row.key(Qt::Key_Tab);
    row.key(Qt::Key_Backtab);
    QVERIFY(button->hasFocus());
    QVERIFY(TestSupport::redPixels(button) > plain + 40);
    // A click on the button itself never gives it the keyboard.
    row.before->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->hasFocus());
}

void TestKitKeyboard::bigButtonTakesTabSpaceAndReturn()
{
    int presses = 0;
    auto *button = new EStopButton(200, ButtonSkin::classic, [&presses] { ++presses; });
    Row row(button);
    // The window's own Return (the panel's) must not press it twice.
    button->addShortcut(QKeySequence(Qt::Key_Return));
    row.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button);
    // A press is counted on release, not on key down: while Space is held the button is down and
    // presses stays 0; the release makes it 1 and waveCount 1.
    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(button->isDown());
    QCOMPARE(presses, 0);
    QTest::keyRelease(button, Qt::Key_Space);
    QCOMPARE(presses, 1);
    QCOMPARE(button->waveCount(), 1);
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(presses, 2);
    // Space let go after the keyboard moved on is no press.
    QTest::keyPress(button, Qt::Key_Space);
    row.key(Qt::Key_Tab);
    QVERIFY(!button->isDown());
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(presses, 2);
    // Its accessible press is a press.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Grumblix"));
    // The accessibility press action reaches the same callback as the keys.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(presses, 3);
}

void TestKitKeyboard::controlsTellTheirRoleNameAndState_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("state");
    // Columns: kind picks the widget built, role is the expected accessible role as an int, name
    // and value are the expected texts (empty meaning the text must be empty), and state is
    // searched for the words checked and pressed.
    QTest::newRow("chunky button") << "chunky" << int(QAccessible::Button) << "Save"
                                   << ""
                                   << "";
    QTest::newRow("icon button named by its tool tip") << "icon" << int(QAccessible::Button) << "Delete"
                                                       << ""
                                                       << "";
    QTest::newRow("check box, ticked")
        << "check box" << int(QAccessible::CheckBox) << "Send me the Friday report"
        << ""
        << "checked";
    QTest::newRow("switch, off") << "switch" << int(QAccessible::CheckBox) << "Play a sound"
                                 << ""
                                 << "";
    // The tile's name comes from the first fixture trigger.
    QTest::newRow("chip, chosen") << "chosen tile" << int(QAccessible::RadioButton) << "Trigger 0"
                                  << ""
                                  << "checked";
    QTest::newRow("chip, not chosen") << "tile" << int(QAccessible::RadioButton) << "Trigger 0"
                                      << ""
                                      << "";
    QTest::newRow("one of a set as a radio button, chosen")
        << "chosen radio" << int(QAccessible::RadioButton) << "Receipt"
        << ""
        << "checked";
    QTest::newRow("one of a set as a radio button, not chosen")
        << "radio" << int(QAccessible::RadioButton) << "Receipt"
        << ""
        << "";
    // The value is the label of the current option, boing giving Boing; the name comes from
    // setAccessibleName in the test.
    QTest::newRow("drop-down says its value") << "dropdown" << int(QAccessible::ComboBox) << "Sound"
                                              << "Boing"
                                              << "";
    QTest::newRow("painted label") << "label" << int(QAccessible::StaticText) << "Track the chaos."
                                   << ""
                                   << "";
    QTest::newRow("split-flap counter") << "counter" << int(QAccessible::StaticText) << "42"
                                        << ""
                                        << "";
}

void TestKitKeyboard::controlsTellTheirRoleNameAndState()
{
    QFETCH(QString, kind);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, state);
    // The widget is never shown or parented, so the unique_ptr deletes it at the end of each row.
    std::unique_ptr<QWidget> widget;
    if (kind == QLatin1String("chunky")) {
        widget = std::make_unique<ChunkyButton>(QStringLiteral("Save"), Theme::card, Theme::ink);
    } else if (kind == QLatin1String("icon")) {
        widget = std::make_unique<IconButton>(QStringLiteral("trash"), Theme::ink, QStringLiteral("Delete"));
    } else if (kind == QLatin1String("check box")) {
        auto box = std::make_unique<GXCheckbox>(QStringLiteral("Send me the Friday report"));
        box->setChecked(true);
        widget = std::move(box);
    } else if (kind == QLatin1String("switch")) {
        widget = std::make_unique<GXSwitch>(QStringLiteral("Play a sound"));
    } else if (kind.endsWith(QLatin1String("tile"))) {
        auto tile = std::make_unique<TriggerTile>(Fixtures::numberedTriggers(1).first());
        tile->setSelected(kind.startsWith(QLatin1String("chosen")));
        widget = std::move(tile);
    } else if (kind.endsWith(QLatin1String("radio"))) {
        widget = std::make_unique<ChunkyButton>(QStringLiteral("Receipt"), Theme::card, Theme::ink);
        // A plain ChunkyButton is given the radio button role, and its selected flag must then
        // read as checked.
        KitAccessible::setRole(widget.get(), QAccessible::RadioButton);
        KitAccessible::setSelected(widget.get(), kind.startsWith(QLatin1String("chosen")));
    } else if (kind == QLatin1String("dropdown")) {
        const QList<GXOption> options{
            {QStringLiteral("thunk"), QStringLiteral("Thunk"), std::nullopt, false},
            {QStringLiteral("boing"), QStringLiteral("Boing"), std::nullopt, false}};
        widget = std::make_unique<GXDropdown>(options, QStringLiteral("boing"), 160);
        widget->setAccessibleName(QStringLiteral("Sound"));
    } else if (kind == QLatin1String("label")) {
        widget = std::make_unique<ThemedLabel>(QStringLiteral("Track the chaos."), QFont(), Theme::ink);
    } else {
        widget = std::make_unique<FlapCounter>(42);
    }
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget.get());
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Value), value);
    const QAccessible::State s = iface->state();
    // Checked must match exactly: set only where the state text contains checked, and clear in
    // every other row.
    QCOMPARE(bool(s.checked), state.contains(QLatin1String("checked")));
    // A radio button must report itself checkable but not selectable.
    if (role == QAccessible::RadioButton)
        QVERIFY(s.checkable && !s.selectable);
    // No row's state contains pressed, so every control must report not pressed.
    QCOMPARE(bool(s.pressed), state.contains(QLatin1String("pressed")));
    // Applies to every kind that is a QAbstractButton: the button, toggle, tile and radio kinds,
    // all stored as such in the test above. Their first accessible action must cause exactly one
    // click.
    if (auto *button = qobject_cast<QAbstractButton *>(widget.get())) {
        // Its action is a click.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        const QStringList actions = iface->actionInterface()->actionNames();
        QVERIFY(!actions.isEmpty());
        iface->actionInterface()->doAction(actions.first());
        QCOMPARE(clicked.count(), 1);
    }
}

void TestKitKeyboard::segmentedIsAGroupOfRadioButtons()
{
    auto *picker =
        new ChunkySegmented({QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("All time")}, 1);
    picker->setAccessibleName(QStringLiteral("Time range"));
    Row row(picker);
    // Queried after Row shows the window, so the segments' rects are real screen geometry that
    // childAt below can hit.
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(picker);
    QCOMPARE(group->role(), QAccessible::Grouping);
    QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Time range"));
    QCOMPARE(group->childCount(), 3);
    QStringList names;
    QList<bool> checked;
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *segment = group->child(i);
        QCOMPARE(segment->role(), QAccessible::RadioButton);
        // Parent and indexOfChild must agree with child(i) in both directions.
        QCOMPARE(segment->parent(), group);
        QCOMPARE(group->indexOfChild(segment), i);
        names << segment->text(QAccessible::Name);
        checked << bool(segment->state().checked);
        // The centre of each segment's rect must map back to that same segment.
        QVERIFY(group->childAt(segment->rect().center().x(), segment->rect().center().y()) == segment);
    }
    QCOMPARE(names,
             (QStringList{QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("All time")}));
    QCOMPARE(checked, (QList<bool>{false, true, false}));
    // With the keyboard on the picker, the chosen segment is where it stands; pressing a segment chooses it.
    row.key(Qt::Key_Tab);
    // After Tab, the accessible focus child is the chosen segment, not the first one.
    QCOMPARE(group->focusChild(), group->child(1));
    // Pressing segment 2 through accessibility selects it and moves the checked state off segment
    // 1.
    group->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(picker->selection(), 2);
    QVERIFY(group->child(2)->state().checked);
    QVERIFY(!group->child(1)->state().checked);
}

// QTEST_MAIN creates the application and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestKitKeyboard)
#include "tst_kit_keyboard.moc"
