/*
 * Checks the rules behind recording a shortcut, and the texts of the settings, without any window:
 * the test runs appless. RecorderDecision::decide turns one key press, given as key code, Qt
 * modifiers and typed text, into a Kind. When the Kind is Accept it also yields a Shortcut holding
 * the key code, the modifiers mapped to Shortcut's own bits and a display label. The text rows
 * compare SettingsText builders with their full sentences, and the last table maps stored
 * appearance strings to labels.
 */
#include "features/settings/RecorderDecision.h"
#include "features/settings/SettingsText.h"

#include <QtTest>

using Kind = RecorderDecision::Kind;

// Lets Kind travel through QTest's data columns and QFETCH.
Q_DECLARE_METATYPE(RecorderDecision::Kind)

namespace {
// Shortcut's stored modifier bits, named after the keys they stand for in the rows below: Ctrl,
// Alt, Shift and Meta (Super).
constexpr quint32 ctrl = Shortcut::controlBit, alt = Shortcut::optionBit, shift = Shortcut::shiftBit,
                  super = Shortcut::commandBit;
}

// What one key press does to a recording: cancel, ignore, beep or accept which shortcut. No display.
class TestRecorderDecision : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decide_data();
    void decide();
    void texts_data();
    void texts();
    void appearanceFromStored_data();
    void appearanceFromStored();
};

void TestRecorderDecision::decide_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<RecorderDecision::Kind>("kind");
    QTest::addColumn<quint32>("storedModifiers");
    QTest::addColumn<QString>("label");

    // A default-constructed set, for rows with no modifier held.
    const Qt::KeyboardModifiers none;
    // Escape cancels with any modifiers held and any text that comes with it.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << QStringLiteral("\x1b") << Kind::Cancel << 0u
                            << QString();
    QTest::newRow("Ctrl+Alt+Escape cancels too")
        << int(Qt::Key_Escape) << (Qt::ControlModifier | Qt::AltModifier) << QString() << Kind::Cancel << 0u
        << QString();
    // A key with no qualifying modifier beeps, and Shift alone does not qualify.
    QTest::newRow("plain F beeps") << int(Qt::Key_F) << none << QStringLiteral("f") << Kind::Beep << 0u
                                   << QString();
    QTest::newRow("Shift+F beeps") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                   << QStringLiteral("F") << Kind::Beep << 0u << QString();
    // AltGr (GroupSwitch) counts as no modifier, so K with it beeps like a plain key.
    QTest::newRow("AltGr+K is not Alt") << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::GroupSwitchModifier)
                                        << QStringLiteral("\u0138") << Kind::Beep << 0u << QString();
    // A modifier or lock key pressed alone is ignored and the recording waits; Caps Lock and Num
    // Lock wait even with Ctrl or Alt held.
    QTest::newRow("Ctrl alone waits") << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                      << QString() << Kind::Ignore << 0u << QString();
    QTest::newRow("AltGr key alone waits")
        << int(Qt::Key_AltGr) << none << QString() << Kind::Ignore << 0u << QString();
    QTest::newRow("Caps Lock key waits") << int(Qt::Key_CapsLock) << Qt::KeyboardModifiers(Qt::AltModifier)
                                         << QString() << Kind::Ignore << 0u << QString();
    QTest::newRow("NumLock key waits") << int(Qt::Key_NumLock) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                       << QString() << Kind::Ignore << 0u << QString();
    // Key_unknown beeps even with Ctrl held.
    QTest::newRow("unknown key beeps") << int(Qt::Key_unknown) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                       << QString() << Kind::Beep << 0u << QString();

    // The label comes from the key code, not the text: with Ctrl held the text arrives as a
    // control character, which would not print.
    QTest::newRow("Ctrl+Alt+K: label from the key, never U+000B")
        << int(Qt::Key_K) << (Qt::ControlModifier | Qt::AltModifier) << QStringLiteral("\x0b") << Kind::Accept
        << (ctrl | alt) << QStringLiteral("K");
    QTest::newRow("Alt+Shift+F is the default")
        << int(Qt::Key_F) << (Qt::AltModifier | Qt::ShiftModifier) << QStringLiteral("F") << Kind::Accept
        << (alt | shift) << QStringLiteral("F");
    // For a shifted symbol, both the key code and the label are the symbol's as typed.
    QTest::newRow("Super+Shift+1 as typed")
        << int(Qt::Key_Exclam) << (Qt::MetaModifier | Qt::ShiftModifier) << QStringLiteral("!")
        << Kind::Accept << (super | shift) << QStringLiteral("!");
    // KeypadModifier is dropped from the stored bits, leaving only Ctrl.
    QTest::newRow("keypad flag stays out")
        << int(Qt::Key_7) << (Qt::ControlModifier | Qt::KeypadModifier) << QStringLiteral("7") << Kind::Accept
        << ctrl << QStringLiteral("7");
    // Keypad Enter stores Alt alone and gets a symbol label instead of its carriage-return text.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << (Qt::AltModifier | Qt::KeypadModifier)
                                  << QStringLiteral("\r") << Kind::Accept << alt << QStringLiteral("\u21A9");
    // When AltGr is held beside Ctrl, AltGr is dropped and the label follows the key Q, not the
    // typed character.
    QTest::newRow("AltGr beside Ctrl stays out")
        << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::GroupSwitchModifier) << QStringLiteral("@")
        << Kind::Accept << ctrl << QStringLiteral("Q");
    // Space, and keys that bring no text, get a name as their label: Space, F5, Ins.
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QStringLiteral(" ") << Kind::Accept << ctrl << QStringLiteral("Space");
    QTest::newRow("Alt+F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers(Qt::AltModifier) << QString()
                            << Kind::Accept << alt << QStringLiteral("F5");
    QTest::newRow("key without text gets its name")
        << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ControlModifier) << QString() << Kind::Accept
        << ctrl << QStringLiteral("Ins");
    // The key code is passed as a raw int, and the lower-case text is upper-cased for the label.
    QTest::newRow("lower-case text is upper-cased")
        << int(0x430) << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringLiteral("\u0430")
        << Kind::Accept << ctrl << QStringLiteral("\u0410");
}

void TestRecorderDecision::decide()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(RecorderDecision::Kind, kind);
    QFETCH(quint32, storedModifiers);
    QFETCH(QString, label);

    // decide is a static call on the three inputs alone, so each row stands on its own.
    const RecorderDecision decision = RecorderDecision::decide(key, modifiers, text);
    QCOMPARE(decision.kind, kind);
    // Only Accept carries a shortcut to check; the other kinds stop here.
    if (kind != Kind::Accept)
        return;
    QCOMPARE(decision.shortcut.keyCode, quint32(key));
    QCOMPARE(decision.shortcut.carbonModifiers, storedModifiers);
    QCOMPARE(decision.shortcut.keyLabel, label);
    // Every character of the display text must print, which rules out control characters such as
    // those that Ctrl produces.
    for (const QChar c : decision.shortcut.displayText())
        QVERIFY2(c.isPrint(), qPrintable(decision.shortcut.displayText()));
}

void TestRecorderDecision::texts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // shortcutHint takes whether the shortcut is held, whether it went through the portal and any
    // key the desktop kept. A refusal gives the same text whether or not a key was kept, holding
    // through the portal reads the same as holding directly, and a kept key is named in its own
    // text.
    QTest::newRow("shortcut held") << SettingsText::shortcutHint(true)
                                   << QStringLiteral("Works from any app. No special permission needed.");
    QTest::newRow("shortcut refused")
        << SettingsText::shortcutHint(false)
        << QStringLiteral("That shortcut is taken by something else. Try another.");
    QTest::newRow("refused by the desktop's portal")
        << SettingsText::shortcutHint(false, true)
        << QStringLiteral(
               "The desktop did not bind this shortcut. Add a custom shortcut in your desktop's keyboard "
               "settings that runs: xdg-open 'grumblix://log?source=shortcut'");
    QTest::newRow("held through the portal")
        << SettingsText::shortcutHint(true, true)
        << QStringLiteral("Works from any app. No special permission needed.");
    QTest::newRow("the desktop kept its own key")
        << SettingsText::shortcutHint(true, true, QStringLiteral("Meta+P"))
        << QStringLiteral(
               "Your desktop keeps Meta+P for this shortcut. To use the new one, change Grumblix's "
               "shortcut in your desktop's keyboard settings.");
    QTest::newRow("refused, whatever was kept before")
        << SettingsText::shortcutHint(false, true, QStringLiteral("Meta+P"))
        << QStringLiteral(
               "The desktop did not bind this shortcut. Add a custom shortcut in your desktop's keyboard "
               "settings that runs: xdg-open 'grumblix://log?source=shortcut'");
    // eraseTitle keeps the plural even for 0 and 1.
    QTest::newRow("erase none") << SettingsText::eraseTitle(0) << QStringLiteral("Erase all 0 incidents?");
    QTest::newRow("erase one stays plural")
        << SettingsText::eraseTitle(1) << QStringLiteral("Erase all 1 incidents?");
    // updateNote names only the host of the feed URL; an empty URL gives the package-manager text.
    QTest::newRow("update host")
        << SettingsText::updateNote(QUrl(QStringLiteral("https://updates.example.org/feed.xml")))
        << QStringLiteral("Updates come from updates.example.org and are signed, so only "
                          "genuine builds install. The check sends nothing but the app version.");
    QTest::newRow("no feed") << SettingsText::updateNote(QUrl())
                             << QStringLiteral(
                                    "This build has no update feed: your package manager keeps Grumblix "
                                    "up to date.");
    // What a screen reader hears of the recorder: key names, never the symbols on the caps.
    QTest::newRow("recorder, the default") << SettingsText::recorderName(Shortcut::defaultShortcut(), false)
                                           << QStringLiteral("Panic shortcut: Alt+Shift+F");
    // While recording, the name says so instead of naming the current shortcut.
    QTest::newRow("recorder, recording") << SettingsText::recorderName(Shortcut::defaultShortcut(), true)
                                         << QStringLiteral("Panic shortcut: recording");
    // spokenShortcut replaces symbol labels with key names taken from the key code (Tab, Left,
    // Return); labels that are already names, and signs with no name, stay as they are, after the
    // modifiers joined by "+".
    QTest::newRow("spoken, a key with a symbol")
        << SettingsText::spokenShortcut(
               RecorderDecision::decide(Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t")).shortcut)
        << QStringLiteral("Ctrl+Tab");
    QTest::newRow("spoken, an arrow")
        << SettingsText::spokenShortcut(Shortcut{Qt::Key_Left, alt | super, QStringLiteral("\u2190")})
        << QStringLiteral("Alt+Super+Left");
    QTest::newRow("spoken, Return") << SettingsText::spokenShortcut(
                                           Shortcut{Qt::Key_Return, ctrl, QStringLiteral("\u21A9")})
                                    << QStringLiteral("Ctrl+Return");
    QTest::newRow("spoken, a named key stays")
        << SettingsText::spokenShortcut(Shortcut{Qt::Key_F5, ctrl | shift, QStringLiteral("F5")})
        << QStringLiteral("Ctrl+Shift+F5");
    QTest::newRow("spoken, a sign without a name stays")
        << SettingsText::spokenShortcut(Shortcut{Qt::Key_Slash, ctrl, QStringLiteral("/")})
        << QStringLiteral("Ctrl+/");
    // exportFailed puts the file name and the system's reason into one sentence.
    QTest::newRow("export failure")
        << SettingsText::exportFailed(QStringLiteral("grumblix-2026-12-10.csv"),
                                      QStringLiteral("Permission denied"))
        << QStringLiteral(
               "Could not save grumblix-2026-12-10.csv: Permission denied. Nothing was changed; pick "
               "another folder.");
}

void TestRecorderDecision::texts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestRecorderDecision::appearanceFromStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("label");
    // fromStored matches exactly: only the lower-case strings light, dark and system map to their
    // appearances, while empty, wrongly cased or garbled text falls back to System.
    QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("Paper");
    QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("Night");
    QTest::newRow("system") << QStringLiteral("system") << QStringLiteral("System");
    QTest::newRow("absent") << QString() << QStringLiteral("System");
    QTest::newRow("wrong case") << QStringLiteral("Dark") << QStringLiteral("System");
    QTest::newRow("garbled") << QStringLiteral("\u00ffnope") << QStringLiteral("System");
}

void TestRecorderDecision::appearanceFromStored()
{
    QFETCH(QString, stored);
    QFETCH(QString, label);
    // Each row passes through fromStored and then label, so it checks both together.
    QCOMPARE(Appearances::label(Appearances::fromStored(stored)), label);
}

// The appless main creates no QApplication, so nothing in these tests may build a widget.
QTEST_APPLESS_MAIN(TestRecorderDecision)
#include "tst_recorderdecision.moc"
