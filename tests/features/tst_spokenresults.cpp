/*
 * Checks that each key press in a built accessibility scene leads to the expected spoken notices,
 * in the expected order. Each data row names a scene, the keys to press in portable text and the
 * notices expected. The test builds the scene and opens a NoticeLog. It then sends each key to
 * whichever widget holds focus and compares everything the log collected with the row's list.
 * initTestCase runs once before any row, so every scene shares the isolated folders, the US
 * English locale and the disabled animations.
 */
#include "support/A11yScenes.h"
#include "support/NoticeLog.h"
#include "support/TestSupport.h"
#include "ui/SpringAnimator.h"

#include <QKeySequence>
#include <QtTest>

using namespace TestSupport;

// What a press does is read out: a press that leaves the keyboard where it was (the big buttons, the
// week buttons, the copy button, the shortcut recorder, a trigger chosen on the tray panel) shows a
// notice with the result the screen shows, which a screen reader reads wherever the keyboard is.
class TestSpokenResults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyPressSaysWhatItDid_data();
    void everyPressSaysWhatItDid();
};

void TestSpokenResults::initTestCase()
{
    TestSupport::isolateFolders();
    // The expected texts depend on this locale, for example the date range "Nov 23 – Nov 29" and
    // the wording of the numbers.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SpringAnimator::setAnimationsEnabled(false);
}

void TestSpokenResults::everyPressSaysWhatItDid_data()
{
    // The scenes' model: Wednesday 9 December 2026, two incidents earlier today, one yesterday.
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("said");
    // Splits on single spaces only, so an entry such as "Ctrl+Alt+J" stays whole and each entry is
    // exactly one press.
    const auto keys = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
    // The model already has two incidents today, so the first press reads "3 today" and the second
    // reads "4 today".
    QTest::newRow("overview's button")
        << QStringLiteral("overview") << keys("Tab Tab Space Space")
        << QStringList{QStringLiteral("Logged. 3 today."), QStringLiteral("Logged. 4 today.")};
    QTest::newRow("overview's button by Ctrl+Return") << QStringLiteral("overview") << keys("Ctrl+Return")
                                                      << QStringList{QStringLiteral("Logged. 3 today.")};
    // Back, back, forward: last week, then the week before it, then last week again. Last week
    // totals 0 because yesterday, a Tuesday, falls in the current week.
    QTest::newRow("week chart back, back and forward")
        << QStringLiteral("overview") << keys("Tab Tab Tab Space Space Tab Space")
        << QStringList{QStringLiteral("Showing last week. Total: 0."),
                       QStringLiteral("Showing Nov 23 \u2013 Nov 29. Total: 0."),
                       QStringLiteral("Showing last week. Total: 0.")};
    // This week totals 3: the two incidents from today plus the one from yesterday.
    QTest::newRow("week chart forward to this week")
        << QStringLiteral("overview") << keys("Tab Tab Tab Space Tab Space")
        << QStringList{QStringLiteral("Showing last week. Total: 0."),
                       QStringLiteral("Showing this week. Total: 3.")};
    QTest::newRow("report's week buttons")
        << QStringLiteral("report") << keys("Tab Space Space Right Space")
        << QStringList{QStringLiteral("Showing last week."), QStringLiteral("Showing Nov 23 \u2013 Nov 29."),
                       QStringLiteral("Showing last week.")};
    QTest::newRow("copy image") << QStringLiteral("report") << keys("Tab Tab Tab Tab Space")
                                << QStringList{QStringLiteral("Copied!")};
    // The recorder first says it is listening, then reads back the combination it stored.
    QTest::newRow("shortcut recorded")
        << QStringLiteral("settings") << keys("Tab Space Ctrl+Alt+J")
        << QStringList{QStringLiteral("Press your shortcut\u2026  (esc cancels)"),
                       QStringLiteral("Panic shortcut: Ctrl+Alt+J")};
    // Esc leaves the earlier shortcut in place, so the notice reads back Ctrl+Alt+K rather than an
    // empty value.
    QTest::newRow("recording cancelled")
        << QStringLiteral("settings") << keys("Tab Space Esc")
        << QStringList{QStringLiteral("Press your shortcut\u2026  (esc cancels)"),
                       QStringLiteral("Panic shortcut: Ctrl+Alt+K")};
    QTest::newRow("tray panel's button, then a trigger by its digit")
        << QStringLiteral("tray panel") << keys("Space 1")
        << QStringList{QStringLiteral("Logged. 3 today."), QStringLiteral("Filed under Meeting.")};
    // The scene already has a press behind it, so the only notice expected is the filing.
    QTest::newRow("tray panel's trigger chosen with Space")
        << QStringLiteral("tray panel after a press") << keys("Tab Right Space")
        << QStringList{QStringLiteral("Filed under Email.")};
}

void TestSpokenResults::everyPressSaysWhatItDid()
{
    QFETCH(QString, scene);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, said);
    const auto s = buildA11yScene(scene);
    NoticeLog log;
    for (const QString &key : std::as_const(keys)) {
        // PortableText parses names such as "Return" and "Ctrl+Return". Index 0 is taken because
        // each entry holds one combination.
        const QKeyCombination combination = QKeySequence::fromString(key, QKeySequence::PortableText)[0];
        QWidget *focus = s->window->focusWidget();
        // The key goes where a real press would go; the window is the fallback when no widget has
        // focus.
        QTest::keyClick(focus ? focus : s->window.get(), combination.key(), combination.keyboardModifiers());
    }
    // Comparing whole lists checks both the count and the order, so an extra, missing or reordered
    // notice fails the row.
    QCOMPARE(log.said(), said);
}

QTEST_MAIN(TestSpokenResults)
#include "tst_spokenresults.moc"
