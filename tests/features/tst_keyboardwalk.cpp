#include "features/dashboard/DashboardView.h"
#include "support/A11yScenes.h"
#include "support/TestSupport.h"
#include "ui/ChunkySegmented.h"
#include "ui/EStopButton.h"
#include "ui/FocusRing.h"
#include "ui/GXDropdown.h"
#include "ui/HoverButton.h"
#include "ui/LineEditor.h"
#include "ui/SpringAnimator.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QtTest>

using namespace TestSupport;

namespace {

QWidget *focusOf(const A11yScene &s)
{
    return s.window->focusWidget();
}

QString nameOf(QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(nowhere)");
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    const QString name = iface ? iface->text(QAccessible::Name) : QString();
    return name.isEmpty()
               ? QStringLiteral("(unnamed %1)").arg(QLatin1String(widget->metaObject()->className()))
               : name;
}

void press(const A11yScene &s, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focusOf(s);
    QTest::keyClick(target ? target : s.window.get(), key, modifiers);
}

// Whether the whole of `widget` is on screen, not cut off by a scrolling page around it.
bool inView(QWidget *widget)
{
    return widget->visibleRegion().boundingRect() == widget->rect();
}

// The stops one key after another reaches, from where the keyboard is, until it comes back to the
// first stop (or gives up). A stop the key left out of view goes into `hidden`.
QList<QWidget *> walk(const A11yScene &s, bool forward, QStringList *hidden = nullptr)
{
    QList<QWidget *> stops;
    if (QWidget *start = focusOf(s))
        stops << start;
    for (int i = 0; i < 80; ++i) {
        press(s, forward ? Qt::Key_Tab : Qt::Key_Backtab);
        QWidget *now = focusOf(s);
        if (!now || (!stops.isEmpty() && now == stops.first()))
            break;
        if (stops.contains(now))
            break; // a loop that skips the start: the comparison of names tells
        if (hidden && !inView(now))
            *hidden << nameOf(now);
        stops << now;
    }
    return stops;
}

// Scrolls the pages around `stop` to show it, as the Tab key that reaches it does.
void bringIntoView(QWidget *stop)
{
    for (QWidget *w = stop->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w))
            scroll->ensureWidgetVisible(stop);
    }
}

// Lets a window lay itself out after a resize: a layout that changes asks for another pass, which Qt
// makes on the next turn of the event loop.
void settle(QWidget *window)
{
    QList<QRect> before;
    for (int pass = 0; pass < 50; ++pass) {
        QApplication::processEvents();
        QList<QRect> now;
        for (const QWidget *w : window->findChildren<QWidget *>())
            now << w->geometry();
        if (now == before)
            return;
        before = now;
    }
}

QStringList names(const QList<QWidget *> &stops)
{
    QStringList list;
    for (QWidget *w : stops)
        list << nameOf(w);
    return list;
}

// The stop looks different with the keyboard on it than without.
bool showsFocus(QWidget *window, QWidget *stop)
{
    const QRect area = QRect(stop->mapTo(window, QPoint(0, 0)), stop->size()).adjusted(-4, -4, 4, 4);
    const QImage with = window->grab(area).toImage();
    stop->clearFocus();
    const QImage without = window->grab(area).toImage();
    stop->setFocus(Qt::TabFocusReason);
    return with != without;
}

// How a stop shows that a key acted on it, watched from before the key is pressed.
struct ActProbe
{
    std::function<bool()> acted;
    bool takesReturn = true;
};

ActProbe probeFor(QWidget *stop, QObject *owner)
{
    if (auto *estop = qobject_cast<EStopButton *>(stop)) {
        const int waves = estop->waveCount();
        return {
            [estop = QPointer<EStopButton>(estop), waves] { return !estop || estop->waveCount() > waves; }};
    }
    if (auto *dropdown = qobject_cast<GXDropdown *>(stop))
        return {[dropdown = QPointer<GXDropdown>(dropdown)] { return !dropdown || dropdown->isMenuOpen(); }};
    if (auto *menu = qobject_cast<DropdownMenu *>(stop)) {
        auto *spy = new QSignalSpy(menu, &DropdownMenu::picked);
        spy->setParent(owner);
        // A list picks the row the arrows brought the keyboard to.
        QTest::keyClick(menu, Qt::Key_Down);
        return {[spy] { return spy->count() > 0; }};
    }
    if (auto *picker = qobject_cast<ChunkySegmented *>(stop)) {
        auto *spy = new QSignalSpy(picker, &ChunkySegmented::activated);
        spy->setParent(owner);
        return {[spy] { return spy->count() > 0; }};
    }
    // A text field types the space and takes Return as its own (a submit, or the end of editing).
    if (auto *edit = qobject_cast<LineEditor *>(stop)) {
        auto *typed = new QSignalSpy(edit, &LineEditor::textChanged);
        auto *submitted = new QSignalSpy(edit, &LineEditor::returnPressed);
        typed->setParent(owner);
        submitted->setParent(owner);
        return {[typed, submitted] { return typed->count() > 0 || submitted->count() > 0; }};
    }
    if (auto *edit = qobject_cast<QPlainTextEdit *>(stop)) {
        auto *typed = new QSignalSpy(edit, &QPlainTextEdit::textChanged);
        typed->setParent(owner);
        return {[typed, edit = QPointer<QPlainTextEdit>(edit)] {
            return typed->count() > 0 || !edit || !edit->hasFocus();
        }};
    }
    // A list puts the keyboard on an item, which a screen reader then hears as focused.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stop);
        iface && iface->role() == QAccessible::List) {
        return {[stop = QPointer<QWidget>(stop)] {
            QAccessibleInterface *list = stop ? QAccessible::queryAccessibleInterface(stop) : nullptr;
            QAccessibleInterface *item = list ? list->focusChild() : nullptr;
            return item && item->state().focused && item->state().selected;
        }};
    }
    // An item that only shows something (an achievement) has no press: a key leaves the keyboard on it.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stop);
        iface && iface->role() == QAccessible::ListItem &&
        !(iface->actionInterface() &&
          iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))) {
        return {[stop = QPointer<QWidget>(stop)] { return stop && stop->hasFocus(); }};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(stop)) {
        auto *spy = new QSignalSpy(button, &QAbstractButton::clicked);
        spy->setParent(owner);
        // A toggle (a kit switch, Qt's check box) leaves Return to the window's default action.
        const auto *kit = qobject_cast<HoverButton *>(button);
        return {[spy] { return spy->count() > 0; }, kit ? kit->clicksOnReturn() : !button->isCheckable()};
    }
    return {};
}

} // namespace

// Tab and Shift+Tab through every scene a user meets: every control is reached in reading order and
// shows that it has the keyboard, a modal keeps the keyboard inside it, and every stop acts on Space
// and Return as on a click.
class TestKeyboardWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tabReachesEveryControlInOrder_data();
    void tabReachesEveryControlInOrder();
    void everyStopIsInViewInTheSmallestWindow_data() { tabReachesEveryControlInOrder_data(); }
    void everyStopIsInViewInTheSmallestWindow();
    void everyStopActsOnItsKeys_data();
    void everyStopActsOnItsKeys();
};

void TestKeyboardWalk::initTestCase()
{
    TestSupport::isolateFolders();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SpringAnimator::setAnimationsEnabled(false);
}

void TestKeyboardWalk::tabReachesEveryControlInOrder_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QStringList>("stops");
    for (const A11ySceneRow &row : a11yScenes())
        QTest::newRow(qPrintable(row.name)) << row.name << row.tabStops;
}

void TestKeyboardWalk::tabReachesEveryControlInOrder()
{
    QFETCH(QString, scene);
    QFETCH(QStringList, stops);
    const auto s = buildA11yScene(scene);
    if (stops.isEmpty())
        QSKIP("shown without taking the keyboard from the application in front");
    QWidget *start = focusOf(*s);
    QStringList hidden;
    const QList<QWidget *> forward = walk(*s, true, &hidden);
    QCOMPARE(names(forward), stops);
    // Round the end, Tab came back to where it started, and never left a modal on the way.
    QCOMPARE(focusOf(*s), start ? start : forward.first());
    // Round again, the page scrolled as the first round left it (at its end): Tab from outside the
    // page, the wrap round the window included, brings every stop into view.
    QCOMPARE(names(walk(*s, true, &hidden)), stops);
    QVERIFY2(hidden.isEmpty(),
             qPrintable(QStringLiteral("Tab left out of view: ") + hidden.join(QStringLiteral(", "))));
    for (QWidget *stop : forward) {
        QVERIFY2(stop->isVisible() && stop->isEnabled(), qPrintable(nameOf(stop)));
        if (s->trap)
            QVERIFY2(s->trap->isAncestorOf(stop) || s->trap == stop,
                     qPrintable(nameOf(stop) + QStringLiteral(" is behind the modal")));
        stop->setFocus(Qt::TabFocusReason);
        bringIntoView(stop);
        QVERIFY2(showsFocus(s->window.get(), stop),
                 qPrintable(nameOf(stop) + QStringLiteral(" shows no focus")));
    }
    // Shift+Tab goes the same way back, twice round: the second round starts with the page at its
    // top, so the wrap to its last stop has to scroll down to it.
    forward.first()->setFocus(Qt::TabFocusReason);
    QStringList expected{stops.first()};
    for (qsizetype i = stops.size() - 1; i > 0; --i)
        expected << stops.at(i);
    QCOMPARE(names(walk(*s, false, &hidden)), expected);
    QCOMPARE(names(walk(*s, false, &hidden)), expected);
    QVERIFY2(hidden.isEmpty(),
             qPrintable(QStringLiteral("Shift+Tab left out of view: ") + hidden.join(QStringLiteral(", "))));
}

// At the dashboard's smallest size most pages scroll: Tab and Shift+Tab, twice round each way, bring
// each stop they reach into view.
void TestKeyboardWalk::everyStopIsInViewInTheSmallestWindow()
{
    QFETCH(QString, scene);
    QFETCH(QStringList, stops);
    const auto s = buildA11yScene(scene);
    if (!qobject_cast<DashboardView *>(s->window.get()))
        QSKIP("not the dashboard");
    s->window->resize(DashboardView::minimumWidth, DashboardView::minimumHeight);
    settle(s->window.get());
    QStringList hidden;
    for (bool forward : {true, true, false, false})
        QCOMPARE(walk(*s, forward, &hidden).size(), stops.size());
    QVERIFY2(hidden.isEmpty(),
             qPrintable(QStringLiteral("left out of view: ") + hidden.join(QStringLiteral(", "))));
}

void TestKeyboardWalk::everyStopActsOnItsKeys_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("key");
    for (const A11ySceneRow &row : a11yScenes()) {
        for (int i = 0; i < row.tabStops.size(); ++i) {
            for (const auto &[key, label] :
                 {std::pair{Qt::Key_Space, "Space"}, std::pair{Qt::Key_Return, "Return"}})
                QTest::addRow("%s: %s, %s", qPrintable(row.name), qPrintable(row.tabStops.at(i)), label)
                    << row.name << i << int(key);
        }
    }
}

void TestKeyboardWalk::everyStopActsOnItsKeys()
{
    QFETCH(QString, scene);
    QFETCH(int, stop);
    QFETCH(int, key);
    const auto s = buildA11yScene(scene);
    for (int i = 0; i < stop; ++i)
        press(*s, Qt::Key_Tab);
    QPointer<QWidget> target = focusOf(*s);
    QVERIFY(target);
    QObject owner;
    const ActProbe probe = probeFor(target, &owner);
    QVERIFY2(probe.acted, qPrintable(QStringLiteral("no way to tell what a key does to ") + nameOf(target)));
    const QString name = nameOf(target);
    press(*s, Qt::Key(key));
    if (key == Qt::Key_Return && !probe.takesReturn) {
        // A toggle leaves Return to the window's default action.
        QVERIFY2(!probe.acted(), qPrintable(name + QStringLiteral(" took Return")));
        return;
    }
    QVERIFY2(probe.acted(), qPrintable(name + QStringLiteral(" did nothing")));
}

QTEST_MAIN(TestKeyboardWalk)
#include "tst_keyboardwalk.moc"
