/*
 * Checks the triggers page's rules as plain functions, with no widgets. It covers how a typed name
 * is trimmed and length-checked in graphemes and how the draft falls back to a default emoji. It
 * covers the picker table and its refills, and the incident counts per trigger key, both recounted
 * in full and kept by a TriggerTally over an EventChunks store as it changes. It also covers the
 * renumbering done by movedTriggers and the buttons, titles and screen reader labels of each row.
 * Each test builds its own inputs, mostly as data rows, and shares no state with the others.
 */
#include "features/triggers/EmojiPool.h"
#include "features/triggers/TriggerCounts.h"
#include "features/triggers/TriggerDraft.h"
#include "features/triggers/TriggerOrder.h"
#include "features/triggers/TriggerRowState.h"
#include "features/triggers/TriggerTexts.h"
#include "support/IncidentFixtures.h"
#include "ui/TextBounds.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QtTest>
#include <climits>

// The triggers page's rules, without a display: the add card's name and emoji, the grid, the
// counts, the renumbering of a move and what each row's buttons offer.
class TestTriggerLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trimmedName_data();
    void trimmedName();
    void draftNeedsANameAndFallsBackToAnEmoji();
    void nameLengthCountsCharacters_data();
    void nameLengthCountsCharacters();
    void firstGrapheme_data();
    void firstGrapheme();
    void pickerTable();
    void refillsComeFromTheFirstRow();
    void counts();
    void keptCountsFollowTheStore_data();
    void keptCountsFollowTheStore();
    void move_data();
    void move();
    void rowState_data();
    void rowState();
    void deleteTitle_data();
    void deleteTitle();
    void singleLine();
    void spokenRow_data();
    void spokenRow();
    void spokenButtons_data();
    void spokenButtons();
};

// Trimming removes horizontal blanks of any Unicode kind at both ends. It keeps inner runs,
// newlines and zero-width spaces, as the rows below show.
void TestTriggerLogic::trimmedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain blanks") << " Jira  "
                                  << "Jira";
    QTest::newRow("tabs") << "\tJira\t"
                          << "Jira";
    QTest::newRow("no-break space") << "\u00A0Jira\u00A0"
                                    << "Jira";
    QTest::newRow("ideographic space") << "\u3000Jira\u3000"
                                       << "Jira";
    QTest::newRow("em and thin spaces") << "\u2003\u2009Jira\u202F"
                                        << "Jira";
    QTest::newRow("inner blanks stay") << "  Build  server "
                                       << "Build  server";
    QTest::newRow("newlines stay") << "\nJira\n"
                                   << "\nJira\n";
    // Only the leading space goes: trimming stops at the newline, so the inner space after it
    // stays.
    QTest::newRow("blank then newline") << " \n Jira"
                                        << "\n Jira";
    QTest::newRow("zero-width space stays") << "\u200BJira\u200B"
                                            << "\u200BJira\u200B";
    // A name of blanks trims to empty, which make() then refuses.
    QTest::newRow("only blanks and tabs") << " \t\u00A0\u3000 "
                                          << "";
    QTest::newRow("only a zero-width space") << "\u200B"
                                             << "\u200B";
    QTest::newRow("emoji only") << " \U0001F921 "
                                << "\U0001F921";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTriggerLogic::trimmedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(TriggerDraft::trimmedName(typed), stored);
}

void TestTriggerLogic::draftNeedsANameAndFallsBackToAnEmoji()
{
    using TriggerDraft::NewTrigger;
    // A name that trims to empty gives no draft, whatever emoji was chosen.
    QCOMPARE(TriggerDraft::make(QStringLiteral(" \t "), QStringLiteral("\U0001F921")), std::nullopt);
    // An empty emoji is replaced by the default one, and the name is stored trimmed.
    QCOMPARE(TriggerDraft::make(QStringLiteral(" Jira "), QString()),
             (NewTrigger{QStringLiteral("Jira"), QStringLiteral("\U0001F4A2")}));
    // The emoji is taken as chosen, blanks and all.
    QCOMPARE(TriggerDraft::make(QStringLiteral("Jira"), QStringLiteral(" ")),
             (NewTrigger{QStringLiteral("Jira"), QStringLiteral(" ")}));
    // The leading newline survives, because trimming keeps newlines, and the emoji with its
    // variation selector is stored whole.
    QCOMPARE(TriggerDraft::make(QStringLiteral("\nJira"), QStringLiteral("\U0001F5D3\uFE0F")),
             (NewTrigger{QStringLiteral("\nJira"), QStringLiteral("\U0001F5D3\uFE0F")}));
}

void TestTriggerLogic::nameLengthCountsCharacters_data()
{
    // character may span several code units; prefix is a plain word whose code-unit size equals
    // its grapheme count.
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("prefix");
    // Each character repeated to the limit fits; one more does not.
    QTest::newRow("letter") << QStringLiteral("N") << QString();
    QTest::newRow("emoji") << QStringLiteral("\U0001F921") << QString();
    QTest::newRow("skin tone") << QStringLiteral("\U0001F44D\U0001F3FD") << QString();
    QTest::newRow("flag") << QStringLiteral("\U0001F1E9\U0001F1EA") << QString();
    QTest::newRow("joined family") << QStringLiteral(
                                          "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466")
                                   << QString();
    QTest::newRow("keycap") << QStringLiteral("1\uFE0F\u20E3") << QString();
    QTest::newRow("letter with two accents") << QStringLiteral("e\u0301\u0323") << QString();
    QTest::newRow("Hangul syllable from jamo") << QStringLiteral("\u1100\u1161\u11A8") << QString();
    QTest::newRow("CR LF") << QStringLiteral("\r\n") << QString();
    // Three graphemes per repeat behind a four-letter word; the limit minus 4 must divide by 3 for
    // the check on the next lines to land exactly.
    QTest::newRow("mixed, behind a word") << QStringLiteral("a\U0001F921\u00E9") << QStringLiteral("Jira");
}

void TestTriggerLogic::nameLengthCountsCharacters()
{
    QFETCH(QString, character);
    QFETCH(QString, prefix);
    // Grapheme count of one sample: 1 for every row except the mixed one, which counts 3.
    const qsizetype perCharacter = TextBounds::countGraphemes(character);
    // The number of repeats is found in graphemes, not code units. For the mixed row, a limit L
    // gives (L - 4) / 3 repeats after "Jira".
    const QString atLimit =
        prefix + character.repeated((TriggerDraft::maxNameLength - prefix.size()) / perCharacter);
    QCOMPARE(TextBounds::countGraphemes(atLimit), TriggerDraft::maxNameLength);
    QVERIFY(TriggerDraft::fitsNameLength(atLimit));
    // Even a partial extra character, such as one half of a surrogate pair or the CR of CR LF,
    // counts as one more grapheme and is refused.
    QVERIFY(!TriggerDraft::fitsNameLength(atLimit + character.left(1)));
    QVERIFY(!TriggerDraft::fitsNameLength(atLimit + character));
    // A megabyte is refused without counting all of it (linear up to the limit; no timing here).
    QVERIFY(!TriggerDraft::fitsNameLength(character.repeated(1'000'000 / character.size())));
}

// The first user-perceived character is returned whole, including flag pairs, skin tones, joined
// sequences, keycaps and combining accents. A leading blank is returned as it is, not skipped.
void TestTriggerLogic::firstGrapheme_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("two emoji") << "\U0001F921\U0001F4A2"
                               << "\U0001F921";
    QTest::newRow("flag") << "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"
                          << "\U0001F1E9\U0001F1EA";
    QTest::newRow("skin tone") << "\U0001F44D\U0001F3FD\U0001F44D"
                               << "\U0001F44D\U0001F3FD";
    QTest::newRow("family") << "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466!"
                            << "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    QTest::newRow("variation selector") << "\u2615\uFE0F\U0001F355"
                                        << "\u2615\uFE0F";
    QTest::newRow("keycap") << "1\uFE0F\u20E3x"
                            << "1\uFE0F\u20E3";
    QTest::newRow("combining accent") << "e\u0301t"
                                      << "e\u0301";
    QTest::newRow("leading blank") << " \U0001F921"
                                   << " ";
    QTest::newRow("letters") << "Jira"
                             << "J";
}

void TestTriggerLogic::firstGrapheme()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QCOMPARE(EmojiPool::firstGrapheme(typed), first);
}

void TestTriggerLogic::pickerTable()
{
    // The picker holds 36 distinct cells with fixed first and last entries.
    const QStringList &emojis = EmojiPool::picker();
    QCOMPARE(emojis.size(), 36);
    QCOMPARE(QSet<QString>(emojis.begin(), emojis.end()).size(), 36);
    QCOMPARE(emojis.first(), QStringLiteral("\U0001F921"));
    QCOMPARE(emojis.last(), QStringLiteral("\U0001F996"));
    // Counts the cells that end in the variation selector U+FE0F. Exactly three do, at indexes 8,
    // 28 and 33.
    int selectors = 0;
    for (const QString &emoji : emojis) {
        // Each cell is one character, so a pick stores exactly what the cell shows.
        QCOMPARE(EmojiPool::firstGrapheme(emoji), emoji);
        selectors += emoji.endsWith(QChar(0xFE0F)) ? 1 : 0;
    }
    QCOMPARE(selectors, 3);
    QCOMPARE(emojis.at(8), QStringLiteral("\U0001F5D3\uFE0F"));
    QCOMPARE(emojis.at(28), QStringLiteral("\u2615\uFE0F"));
    QCOMPARE(emojis.at(33), QStringLiteral("\U0001F5A8\uFE0F"));
    QCOMPARE(EmojiPool::first(), QStringLiteral("\U0001F921"));
}

void TestTriggerLogic::refillsComeFromTheFirstRow()
{
    // The refills are exactly the picker's first six cells, in the same order.
    const QStringList refills = EmojiPool::refills();
    QCOMPARE(refills, EmojiPool::picker().mid(0, 6));
    // The fixed seed makes the 400 draws repeatable. Every draw must be a refill, and all six must
    // turn up.
    QRandomGenerator random(16);
    QSet<QString> seen;
    for (int i = 0; i < 400; ++i) {
        const QString emoji = EmojiPool::randomRefill(random);
        QVERIFY(refills.contains(emoji));
        seen.insert(emoji);
    }
    QCOMPARE(seen.size(), 6);
}

void TestTriggerLogic::counts()
{
    const QTimeZone zone("Europe/Berlin");
    const QDateTime t = Fixtures::at(zone, 2026, 12, 9, 10);
    // The incidents include two "bug" incidents, one of them 400 days older, which shows that
    // counting ignores dates. There is also one under a key that matches no trigger and two made
    // without a usable key.
    const QList<VorpEvent> events = {
        Fixtures::incident(t, QStringLiteral("bug")),
        Fixtures::incident(t.addDays(-400), QStringLiteral("bug")),
        Fixtures::incident(t, QStringLiteral("meeting")),
        Fixtures::incident(t),
        Fixtures::incident(t, QStringLiteral("gone-for-good")),
        Fixtures::incident(t, QString()),
    };
    const QHash<QString, int> counts = incidentCountsByTrigger(events);
    QCOMPARE(counts.value(QStringLiteral("bug")), 2);
    QCOMPARE(counts.value(QStringLiteral("meeting")), 1);
    QCOMPARE(counts.value(QStringLiteral("email"), 0), 0);
    QVERIFY(!counts.contains(QStringLiteral("email")));
    // The counts only serve lookups by a trigger's key; a key no trigger has is never shown.
    QCOMPARE(counts.value(QStringLiteral("gone-for-good")), 1);
    int total = 0;
    for (int n : counts)
        total += n;
    // The check allows only one of the six incidents to go uncounted.
    QCOMPARE(total, 5); // the incident without a key is not counted
    // An empty event list gives an empty hash, not zero entries for known keys.
    QVERIFY(incidentCountsByTrigger({}).isEmpty());
}

// Each row names one kind of edit made to the store after the first tally.
void TestTriggerLogic::keptCountsFollowTheStore_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << "none";
    QTest::newRow("logged") << "append";
    QTest::newRow("filed under another trigger") << "refile";
    QTest::newRow("filed under none") << "unfile";
    QTest::newRow("inserted among the others") << "insert";
    QTest::newRow("deleted") << "remove";
}

// The page's kept counts always equal a count of the store as it is now, whichever way it changed.
void TestTriggerLogic::keptCountsFollowTheStore()
{
    QFETCH(QString, change);
    const QTimeZone zone("Europe/Berlin");
    const QDateTime t = Fixtures::at(zone, 2026, 12, 9, 10);
    const QStringList keys{"bug", "meeting", "build"};
    QList<VorpEvent> events;
    // The list is 50 longer than chunkCapacity. Every fourth event (i % 4 == 0) has no key, and
    // the others take bug, meeting or build by i % 3: i = 1 is meeting, i = 2 is build, i = 3 is
    // bug, i = 5 is build.
    for (int i = 0; i < int(EventChunks::chunkCapacity) + 50; ++i) {
        events << Fixtures::incident(t.addSecs(60 * i), i % 4 ? std::optional(keys[i % 3]) : std::nullopt);
        // Ids run from 1 in list order.
        events.last().id = i + 1;
    }
    EventChunks chunks;
    chunks.assign(events);
    TriggerTally tally;
    // The first call tallies the whole store. Every later call must match a full recount of the
    // current snapshot.
    QCOMPARE(tally.counts(chunks.snapshot()), incidentCountsByTrigger(chunks.snapshot()));
    // Copies the event at index, changes only its trigger key and writes it back, so a refile is a
    // replace rather than a remove followed by an insert.
    const auto refile = [&](qsizetype index, std::optional<QString> key) {
        VorpEvent e = chunks[index];
        e.triggerKey = std::move(key);
        chunks.replace(index, e);
    };
    if (change == QLatin1String("append")) {
        chunks.insert(chunks.size(), Fixtures::incident(t.addDays(1), QStringLiteral("bug")));
    } else if (change == QLatin1String("refile")) {
        // Index 1 (i = 1) moves from meeting to email, a key that no event had. The last event
        // moves to bug, whatever key it had.
        refile(1, QStringLiteral("email"));
        refile(chunks.size() - 1, QStringLiteral("bug"));
    } else if (change == QLatin1String("unfile")) {
        // Index 1 loses its key, so meeting must drop by one.
        refile(1, std::nullopt);
    } else if (change == QLatin1String("insert")) {
        // Inserted at index 2, 90 seconds after t, which in time falls between the events at 60
        // and 120 seconds.
        chunks.insert(2, Fixtures::incident(t.addSecs(90), QStringLiteral("meeting")));
    } else if (change == QLatin1String("remove")) {
        // Removes i = 5, a build incident.
        chunks.removeAt(5);
    }
    QCOMPARE(tally.counts(chunks.snapshot()), incidentCountsByTrigger(chunks.snapshot()));
    // And again from there: a second change is kept as well as the first.
    chunks.insert(chunks.size(), Fixtures::incident(t.addDays(2), QStringLiteral("build")));
    QCOMPARE(tally.counts(chunks.snapshot()), incidentCountsByTrigger(chunks.snapshot()));
}

namespace {

// Builds one trigger per entry, with key 'a' + i, name 'A' + i, the given sort order and id i + 1.
// move() uses these links to check that each record stayed intact.
QList<Trigger> triggersWithOrders(const QList<int> &orders)
{
    QList<Trigger> list;
    for (int i = 0; i < orders.size(); ++i) {
        Trigger t = Trigger::make(QString(QChar(u'a' + i)), QString(QChar(u'A' + i)), QStringLiteral("x"),
                                  orders[i], false);
        t.id = i + 1;
        list << t;
    }
    return list;
}

} // namespace

void TestTriggerLogic::move_data()
{
    QTest::addColumn<QList<int>>("orders");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("offset");
    // An empty keys value means movedTriggers must return no value at all.
    QTest::addColumn<QString>("keys"); // empty: nothing moves
    // Orders 0, 1, 2, 5; moving d at position 3 up by one swaps it with c, giving "abdc"
    // renumbered 0 to 3, which closes the gap at 5.
    QTest::newRow("gap closes, up") << QList<int>{0, 1, 2, 5} << 3 << -1 << "abdc";
    QTest::newRow("gap closes, down") << QList<int>{0, 1, 2, 5} << 0 << 1 << "bacd";
    // All orders are tied at 1, so list position decides: b moves down past c, giving "acb"
    // renumbered 0, 1, 2.
    QTest::newRow("ties") << QList<int>{1, 1, 1} << 1 << 1 << "acb";
    // Orders -3, 7, 40; c moves up past b, and the result is renumbered from 0.
    QTest::newRow("negative orders") << QList<int>{-3, 7, 40} << 2 << -1 << "acb";
    QTest::newRow("first up") << QList<int>{0, 1, 2} << 0 << -1 << "";
    QTest::newRow("last down") << QList<int>{0, 1, 2} << 2 << 1 << "";
    QTest::newRow("single") << QList<int>{4} << 0 << 1 << "";
    QTest::newRow("position past the end") << QList<int>{0, 1} << 2 << -1 << "";
    QTest::newRow("negative position") << QList<int>{0, 1} << -1 << 1 << "";
    // position + INT_MAX would overflow int; the move must be refused rather than wrap around.
    QTest::newRow("offset overflow") << QList<int>{0, 1} << 1 << INT_MAX << "";
    QTest::newRow("empty") << QList<int>{} << 0 << 1 << "";
}

void TestTriggerLogic::move()
{
    QFETCH(QList<int>, orders);
    QFETCH(int, position);
    QFETCH(int, offset);
    QFETCH(QString, keys);
    // Takes the list, the index of the trigger to move and the signed step, and returns an
    // optional reordered list.
    const auto moved = movedTriggers(triggersWithOrders(orders), position, offset);
    if (keys.isEmpty()) {
        QVERIFY(!moved);
        return;
    }
    QVERIFY(moved);
    QString order;
    for (int i = 0; i < moved->size(); ++i) {
        order += moved->at(i).key;
        // Every moved list is renumbered 0, 1, 2, ... whatever the input orders were.
        QCOMPARE(moved->at(i).sortOrder, i);
        // Only the order changes; the records stay who they were.
        QCOMPARE(moved->at(i).name, moved->at(i).key.toUpper());
        // The id is recovered from the key letter ('a' gives 1), so each record keeps its id after
        // the move.
        QCOMPARE(moved->at(i).id, qint64(moved->at(i).key.at(0).unicode() - u'a' + 1));
    }
    QCOMPARE(order, keys);
}

void TestTriggerLogic::rowState_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("hideSymbol");
    QTest::addColumn<QString>("hideHelp");
    QTest::addColumn<bool>("deleteShown");
    // Up is off at the first position and down at the last, a hidden row offers "Show as chip"
    // with the slashed eye, and only custom triggers show delete.
    QTest::newRow("alone") << 0 << 1 << true << false << false << false << "eye"
                           << "Hide from chips" << false;
    QTest::newRow("first of many") << 0 << 5 << false << false << false << true << "eye"
                                   << "Hide from chips" << true;
    QTest::newRow("middle, hidden built-in") << 2 << 5 << true << true << true << true << "eye.slash"
                                             << "Show as chip" << false;
    QTest::newRow("last, hidden custom") << 4 << 5 << false << true << true << false << "eye.slash"
                                         << "Show as chip" << true;
}

void TestTriggerLogic::rowState()
{
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(bool, builtIn);
    QFETCH(bool, hidden);
    // of() takes the row's position, the row count and the two flags, and needs nothing else.
    const TriggerRowState state = TriggerRowState::of(position, count, builtIn, hidden);
    // QTEST reads the named column of the current row and compares the value with it.
    QTEST(state.upEnabled, "up");
    QTEST(state.downEnabled, "down");
    QTEST(state.hideSymbol, "hideSymbol");
    QTEST(state.hideHelp, "hideHelp");
    QTEST(state.deleteShown, "deleteShown");
}

void TestTriggerLogic::deleteTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    // The name is set in curly quotes with a question mark after it; quotes already in the name
    // are kept unchanged.
    QTest::newRow("plain") << "Jira"
                           << "Delete \u201CJira\u201D?";
    QTest::newRow("quotes and emoji") << "\"Sync\" \u201Cmeeting\u201D \U0001F921"
                                      << "Delete \u201C\"Sync\" \u201Cmeeting\u201D \U0001F921\u201D?";
    // A right-to-left name, and a name with an override control, gets an extra mark on each side
    // inside the quotes; the plain rows get none.
    QTest::newRow("right to left") << "\u05D1\u05D0\u05D2"
                                   << "Delete \u201C\u2068\u05D1\u05D0\u05D2\u2069\u201D?";
    QTest::newRow("override control") << "a\u202Eb"
                                      << "Delete \u201C\u2068a\u202Eb\u2069\u201D?";
    // A line break becomes one space, so the title stays on one line.
    QTest::newRow("line break") << "two\nlines"
                                << "Delete \u201Ctwo lines\u201D?";
}

void TestTriggerLogic::deleteTitle()
{
    QFETCH(QString, name);
    QTEST(TriggerTexts::deleteTitle(name), "title");
}

void TestTriggerLogic::singleLine()
{
    // Each control or line-breaking character becomes one space, so the CR followed by a line
    // separator yields two spaces between c and d.
    QCOMPARE(TriggerTexts::singleLine(QStringLiteral("a\nb\tc\r\u2028d\u0007")), QStringLiteral("a b c  d "));
    const QString emojiName = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // A joined emoji sequence passes through unchanged.
    QCOMPARE(TriggerTexts::singleLine(emojiName), emojiName);

    // A very long name is cut at a character boundary, never inside a surrogate pair or a family.
    QString longName;
    // Each repeat is 5 code units (two surrogate pairs and a joiner) and forms one grapheme,
    // because no joiner links one repeat to the next.
    for (int i = 0; i < 5000; ++i)
        longName += QStringLiteral("\U0001F468\u200D\U0001F469");
    // Limits the shown name to 60 graphemes.
    const QString title = TriggerTexts::deleteTitle(longName, 60);
    QVERIFY(title.endsWith(QStringLiteral("\u2026\u201D?")));
    // "Delete “" is 8 code units at the front and "…”?" is 3 at the back; what lies between is the
    // kept part of the name.
    const QString shown = title.mid(8, title.size() - 8 - 3);
    // 60 graphemes of 5 code units each give 300, so the cut fell between repeats.
    QCOMPARE(shown.size(), 60 * 5);
    QVERIFY(longName.startsWith(shown));
    // A name of exactly 60 characters is not cut and gets no ellipsis.
    const QString exact = QString(60, u'x');
    QCOMPARE(TriggerTexts::deleteTitle(exact, 60),
             QStringLiteral("Delete \u201C") + exact + QStringLiteral("\u201D?"));
}

void TestTriggerLogic::spokenRow_data()
{
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<int>("incidents");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("built-in, none") << true << 0 << false << QStringLiteral("Built-in, 0 incidents");
    // One incident takes the singular word.
    QTest::newRow("one") << true << 1 << false << QStringLiteral("Built-in, 1 incident");
    // A hidden trigger adds the chips suffix after the count.
    QTest::newRow("custom, hidden") << false << 12 << true
                                    << QStringLiteral("Custom, 12 incidents, hidden from chips");
}

void TestTriggerLogic::spokenRow()
{
    QFETCH(bool, builtIn);
    QFETCH(int, incidents);
    QFETCH(bool, hidden);
    QTEST(TriggerTexts::spokenRow(builtIn, incidents, hidden), "spoken");
}

void TestTriggerLogic::spokenButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("spoken"); // up, down, hide, delete
    QTest::newRow("shown") << QStringLiteral("Jira") << false
                           << QStringList{QStringLiteral("Move Jira up"), QStringLiteral("Move Jira down"),
                                          QStringLiteral("Hide Jira from chips"),
                                          QStringLiteral("Delete Jira")};
    QTest::newRow("hidden") << QStringLiteral("Jira") << true
                            << QStringList{QStringLiteral("Move Jira up"), QStringLiteral("Move Jira down"),
                                           QStringLiteral("Show Jira as chip"),
                                           QStringLiteral("Delete Jira")};
    QTest::newRow("a line break reads as a blank")
        << QStringLiteral("Build\nserver") << false
        << QStringList{QStringLiteral("Move Build server up"), QStringLiteral("Move Build server down"),
                       QStringLiteral("Hide Build server from chips"), QStringLiteral("Delete Build server")};
    // The name is inserted as typed, so markers such as %1 in it must reach the label unchanged.
    QTest::newRow("a place marker in the name stays as typed")
        << QStringLiteral("%1 %2") << false
        << QStringList{QStringLiteral("Move %1 %2 up"), QStringLiteral("Move %1 %2 down"),
                       QStringLiteral("Hide %1 %2 from chips"), QStringLiteral("Delete %1 %2")};
}

void TestTriggerLogic::spokenButtons()
{
    QFETCH(QString, name);
    QFETCH(bool, hidden);
    // Returns the four labels for a row's buttons, each built from the same flattened name.
    const TriggerTexts::SpokenButtons said = TriggerTexts::spokenButtons(name, hidden);
    QTEST((QStringList{said.up, said.down, said.hide, said.remove}), "spoken");
}

// Runs with a non-GUI application, so none of these tests may create widgets.
QTEST_GUILESS_MAIN(TestTriggerLogic)
#include "tst_triggerlogic.moc"
