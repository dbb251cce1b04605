/*
 * Drives the triggers page through real widget events over a store kept by a ModelFixture, then
 * reads that store back from its file through StoredRecords to see what the page wrote. Each test
 * builds its own window with makePage after init has made a fresh fixture. Cleanup drops the
 * window before the fixture, so the page never outlives the model it was handed, and it restores
 * the PageReadiness threshold that one test lowers. Helpers find rows by trigger key, type text as
 * one committed key event, and fetch the card on the overlay host's dialog layer.
 */
#include "features/overview/OverviewView.h"
#include "features/triggers/AddTriggerCard.h"
#include "features/triggers/EmojiPicker.h"
#include "features/triggers/EmojiPool.h"
#include "features/triggers/TriggerDraft.h"
#include "features/triggers/TriggerRow.h"
#include "features/triggers/TriggersView.h"
#include "models/Store.h"
#include "support/ModelFixture.h"
#include "support/NoticeLog.h"
#include "support/StoredRecords.h"
#include "support/TestSupport.h"
#include "ui/ChunkyButton.h"
#include "ui/DialogCard.h"
#include "ui/FocusRing.h"
#include "ui/GXTextField.h"
#include "ui/IconButton.h"
#include "ui/LiveQueries.h"
#include "ui/OverlayCenter.h"
#include "ui/OverlayHost.h"
#include "ui/PageHeader.h"
#include "ui/PageReadiness.h"
#include "ui/ThemedLabel.h"
#include "ui/TriggerGrid.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <sqlite3.h>

using namespace TestSupport;

// The triggers page offscreen over a real store: the list, its buttons, the add card, the emoji
// pop-over and the delete confirmation, checked against what the store holds afterwards.
class TestTriggersView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listsEveryTriggerWithItsCount();
    void countsMadeElsewhereReachTheRows();
    void addThroughTheCard_data();
    void addThroughTheCard();
    void blankNameAddsNothing();
    void movesRenumberTheStoredOrder();
    void hideKeepsTheRowAndLeavesTheChips();
    void deleteAsksAndUncategorizes_data();
    void deleteAsksAndUncategorizes();
    void emojiPickerGridAndFreeField();
    void systemPickerButtonOnlyWhenInstalled();
    void unusualNamesKeepTheRowIntact();
    void failedSaveStaysVisibleAndIsRetried();
    void overlongNameIsRefusedWithAReason_data();
    void overlongNameIsRefusedWithAReason();
    void nameLimitCountsWhatTheMessageSays_data();
    void nameLimitCountsWhatTheMessageSays();
    void rowButtonsAreOneStopWalkedWithArrows_data();
    void rowButtonsAreOneStopWalkedWithArrows();
    void keyboardStaysWithAMovedOrDeletedRow();
    void rowsReadAsNamedListItems();
    void savedTriggerIsReadOutWithTheKeyboardWhereTheResultIs_data();
    void savedTriggerIsReadOutWithTheKeyboardWhereTheResultIs();
    void emojiGridEntersAtTheChosenEmojiAndMovesWithArrows();

private:
    // An empty systemPicker is the default; the picker tests treat that as no system picker being
    // installed.
    void makePage(std::function<void()> systemPicker = {});
    TriggerRow *rowFor(const QString &key) const;
    QStringList rowKeys() const;
    // The store as a fresh model reads it from disk.
    QList<Trigger> storedTriggers() const;
    QList<VorpEvent> storedEvents() const;
    // Null until the card has been placed on the dialog layer, so callers poll it with QTRY_VERIFY
    // rather than reading it once.
    DialogCard *openDialog() const;
    void typeName(const QString &name);

    // Remade for every test in init; it owns the model that the page and the stored-record readers
    // share.
    std::unique_ptr<ModelFixture> m_fx;
    // Owns the page and the overlay host. Cleanup resets it before m_fx, so the page's hold on the
    // model ends first.
    std::unique_ptr<QWidget> m_window;
    // Not owned here, because the window's layout parents it. It dangles once m_window is reset,
    // until makePage runs again.
    TriggersView *m_page = nullptr;
    // Not owned here; it comes from OverlayHost::install on the window and is the way to reach the
    // pop-over, the dialog and the layers.
    OverlayHost *m_host = nullptr;
};

void TestTriggersView::initTestCase()
{
    // Done once for the whole run, ahead of the first init, so every fixture made afterwards sees
    // the same folder setup.
    TestSupport::isolateFolders();
}

void TestTriggersView::init()
{
    // Each test starts from a new fixture holding only the built-in triggers in their default
    // order, ten rows before any add.
    m_fx = std::make_unique<ModelFixture>();
}

void TestTriggersView::cleanup()
{
    m_window.reset();
    m_fx.reset();
    // Puts back the threshold that countsMadeElsewhereReachTheRows lowers to zero, so later tests
    // with a handful of incidents stay under it.
    PageReadiness::setWorkElsewhereFrom(50'000);
}

void TestTriggersView::makePage(std::function<void()> systemPicker)
{
    m_window = std::make_unique<QWidget>();
    // A fixed size keeps the layout checks repeatable, such as equal row sizes and the page not
    // being wider than the window.
    m_window->resize(760, 660);
    auto *layout = new QVBoxLayout(m_window.get());
    // With no margins the page fills the window, so its width can be compared directly with the
    // window's.
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is made without a parent and is reparented by addWidget, so destroying m_window
    // destroys it too.
    m_page = new TriggersView(*m_fx->model, std::move(systemPicker));
    layout->addWidget(m_page);
    // The host is installed on the finished window; the emoji pop-over and the delete dialog
    // appear through it.
    m_host = OverlayHost::install(m_window.get());
    m_window->show();
    // A failure here returns only from makePage, not from the test; QtTest still records it and
    // the test is marked failed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Activation gives the window keyboard focus, which the key clicks and the focusWidget checks
    // depend on.
    m_window->activateWindow();
}

TriggerRow *TestTriggersView::rowFor(const QString &key) const
{
    // A linear search by key that returns null when no row matches; the delete tests rely on that
    // null to see a row is gone.
    for (TriggerRow *row : m_page->rows()) {
        if (row->trigger().key == key)
            return row;
    }
    return nullptr;
}

QStringList TestTriggersView::rowKeys() const
{
    QStringList keys;
    // Keys are collected in the page's current row order, so move checks can compare whole lists.
    for (TriggerRow *row : m_page->rows())
        keys << row->trigger().key;
    return keys;
}

QList<Trigger> TestTriggersView::storedTriggers() const
{
    // Reads the store's file, not the live model, so changes still pending in memory do not show
    // here.
    return StoredRecords::triggers(m_fx->model->store().path());
}

QList<VorpEvent> TestTriggersView::storedEvents() const
{
    return StoredRecords::events(m_fx->model->store().path());
}

DialogCard *TestTriggersView::openDialog() const
{
    // The dialog layer's content cast to DialogCard; it is null if the content is missing or is
    // some other widget.
    return qobject_cast<DialogCard *>(m_host->layer(OverlayLayer::Kind::Dialog)->content());
}

namespace {

// Types `text` as one key press carrying it all, as an input method commits a word.
void typeInto(LineEditor *edit, const QString &text)
{
    edit->setFocus();
    // Qt::Key_unknown carrying the whole string lets one event insert all of it, including text
    // that several key presses could not produce.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    // sendEvent delivers synchronously, so the text is already in the field when this returns.
    QApplication::sendEvent(edit, &press);
}

} // namespace

void TestTriggersView::typeName(const QString &name)
{
    LineEditor *edit = m_page->addCard()->nameField()->lineEdit();
    // Cleared first, so each call replaces the name instead of appending to the previous one.
    edit->clear();
    typeInto(edit, name);
}

void TestTriggersView::listsEveryTriggerWithItsCount()
{
    const QDateTime now = m_fx->now;
    m_fx->seed(now, QStringLiteral("bug"));
    // An incident from two years back still counts toward bug, so the count covers all time rather
    // than a recent window.
    m_fx->seed(now.addYears(-2), QStringLiteral("bug"));
    m_fx->seed(now, QStringLiteral("meeting"));
    m_fx->seed(now);                                    // uncategorized: counted nowhere
    m_fx->seed(now, QStringLiteral("custom-deadbeef")); // its trigger is gone: counted nowhere
    // Index 1 in the default order; the checks below find this trigger under the key email.
    Trigger email = m_fx->model->allTriggers().at(1);
    m_fx->model->setTriggerHidden(email, true);
    makePage();

    QCOMPARE(m_page->header()->title(), QStringLiteral("Name your demons."));
    QCOMPARE(m_page->header()->eyebrow(), QStringLiteral("Personalize the humor"));
    QStringList expected;
    for (const auto &builtin : Trigger::defaults())
        expected << QString::fromUtf8(builtin.key);
    QCOMPARE(rowKeys(), expected); // hidden ones included, in stored order
    int total = 0;
    for (TriggerRow *row : m_page->rows())
        total += row->incidentCount();
    // Three in all: two bug and one meeting. The uncategorized incident and the one with a removed
    // trigger add nothing.
    QCOMPARE(total, 3);
    QCOMPARE(rowFor(QStringLiteral("bug"))->incidentCount(), 2);
    QCOMPARE(rowFor(QStringLiteral("meeting"))->incidentCount(), 1);

    const QList<TriggerRow *> rows = m_page->rows();
    // The first row's up button and the last row's down button are disabled; the opposite buttons
    // on those rows stay enabled.
    QVERIFY(!rows.first()->upButton()->isEnabled());
    QVERIFY(rows.first()->downButton()->isEnabled());
    QVERIFY(rows.last()->upButton()->isEnabled());
    QVERIFY(!rows.last()->downButton()->isEnabled());
    TriggerRow *hidden = rowFor(QStringLiteral("email"));
    // A hidden trigger shows the eye.slash symbol and a tooltip that offers to show it again.
    QCOMPARE(hidden->hideButton()->symbol(), QStringLiteral("eye.slash"));
    QCOMPARE(hidden->hideButton()->toolTip(), QStringLiteral("Show as chip"));
    QCOMPARE(rows.first()->hideButton()->toolTip(), QStringLiteral("Hide from chips"));
    // Built-ins have no delete button, yet every button column lines up.
    for (TriggerRow *row : rows) {
        QVERIFY(row->deleteButton()->isHidden());
        QCOMPARE(row->hideButton()->geometry(), rows.first()->hideButton()->geometry());
    }

    // A log elsewhere shows up at once.
    m_fx->model->log(EventSource::shortcut, AppContext{}, QStringLiteral("meeting"));
    // QTRY is needed because the new count reaches the row after the model's change is delivered,
    // not within the log call.
    QTRY_COMPARE(rowFor(QStringLiteral("meeting"))->incidentCount(), 2);
}

// Over many incidents (a handful here, with the threshold lowered) the first count is made on
// another thread and the page is ready once its rows have it; a log is then counted on its own,
// and a deletion has every incident counted again.
void TestTriggersView::countsMadeElsewhereReachTheRows()
{
    // A threshold of zero sends even these six incidents to the other thread.
    PageReadiness::setWorkElsewhereFrom(0);
    for (int i = 0; i < 5; ++i)
        m_fx->seed(m_fx->now.addSecs(-60 * i), QStringLiteral("bug"));
    const VorpEvent meeting = m_fx->seed(m_fx->now, QStringLiteral("meeting"));
    {
        // A throwaway page on the stack follows the preparing state from construction to the end
        // of counting, before the shown page is built.
        TriggersView page(*m_fx->model);
        QVERIFY(page.isCounting());
        QVERIFY(PageReadiness::isPreparing(&page));
        QTRY_VERIFY(!page.isCounting());
        QVERIFY(!PageReadiness::isPreparing(&page));
    }
    makePage();
    QTRY_VERIFY(!m_page->isCounting());
    QVERIFY(!PageReadiness::isPreparing(m_page));
    QCOMPARE(rowFor(QStringLiteral("bug"))->incidentCount(), 5);
    QCOMPARE(rowFor(QStringLiteral("meeting"))->incidentCount(), 1);

    m_fx->model->log(EventSource::shortcut, AppContext{}, QStringLiteral("bug"));
    QTRY_COMPARE(rowFor(QStringLiteral("bug"))->incidentCount(), 6);
    // A single log is added to the existing counts without starting a background count.
    QVERIFY(!m_page->isCounting());

    m_fx->model->deleteEvent(meeting);
    QTRY_COMPARE(rowFor(QStringLiteral("meeting"))->incidentCount(), 0);
    // A deletion starts a full recount, so counting can be under way again until this settles.
    QTRY_VERIFY(!m_page->isCounting());
    // The recount keeps bug at six, which includes the incident logged after the first count.
    QCOMPARE(rowFor(QStringLiteral("bug"))->incidentCount(), 6);
}

void TestTriggersView::addThroughTheCard_data()
{
    // Both ways of submitting run the same checks on the row, the store and the reset card.
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("Return in the field") << true;
    QTest::newRow("Save trigger") << false;
}

void TestTriggersView::addThroughTheCard()
{
    QFETCH(bool, byReturn);
    makePage();
    AddTriggerCard *card = m_page->addCard();
    // This is the page's starting emoji for a new trigger, and the card's button shows the same
    // one.
    QCOMPARE(m_page->newEmoji(), QStringLiteral("\U0001F921"));
    QCOMPARE(card->emojiButton()->emoji(), QStringLiteral("\U0001F921"));
    // Save starts disabled because the name field is empty.
    QVERIFY(!card->saveButton()->isEnabled());

    // The leading spaces and the trailing no-break space are trimmed, so the stored name is
    // exactly Jira.
    typeName(QStringLiteral("  Jira\u00A0"));
    QVERIFY(card->saveButton()->isEnabled());
    if (byReturn)
        QTest::keyClick(card->nameField()->lineEdit(), Qt::Key_Return);
    else
        QTest::mouseClick(card->saveButton(), Qt::LeftButton);

    // Ten built-ins plus the one just added.
    QTRY_COMPARE(m_page->rows().size(), 11);
    TriggerRow *row = m_page->rows().last();
    QCOMPARE(row->trigger().name, QStringLiteral("Jira"));
    QCOMPARE(row->trigger().emoji, QStringLiteral("\U0001F921"));
    QVERIFY(!row->trigger().isBuiltIn);
    QCOMPARE(row->incidentCount(), 0);
    QVERIFY(!row->deleteButton()->isHidden());
    QVERIFY(row->deleteButton()->isEnabled());
    QVERIFY(m_page->rows().at(9)->downButton()->isEnabled()); // no longer the last

    const Trigger stored = storedTriggers().last();
    QCOMPARE(stored.name, QStringLiteral("Jira"));
    QCOMPARE(stored.key, row->trigger().key);
    // The built-ins hold orders 0 to 9, so the new trigger is given 10.
    QCOMPARE(stored.sortOrder, 10);
    QVERIFY(!stored.isHidden);

    // After a save the card resets: an empty name, a disabled Save, and a fresh emoji drawn from
    // EmojiPool::refills().
    QCOMPARE(card->nameField()->text(), QString());
    QVERIFY(!card->saveButton()->isEnabled());
    QVERIFY(EmojiPool::refills().contains(m_page->newEmoji()));
    QCOMPARE(card->emojiButton()->emoji(), m_page->newEmoji());

    // The same name again is a second trigger of its own; no emoji gives the fallback.
    m_page->setNewEmoji(QString());
    typeName(QStringLiteral("Jira"));
    QTest::keyClick(card->nameField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(m_page->rows().size(), 12);
    QCOMPARE(m_page->rows().last()->trigger().emoji, QStringLiteral("\U0001F4A2"));
    // Keys stay unique per trigger even when two triggers share a name.
    QVERIFY(m_page->rows().last()->trigger().key != row->trigger().key);
}

void TestTriggersView::blankNameAddsNothing()
{
    makePage();
    AddTriggerCard *card = m_page->addCard();
    // A space, a tab and an ideographic space all count as blank, so Save stays disabled.
    typeName(QStringLiteral(" \t\u3000 "));
    QVERIFY(!card->saveButton()->isEnabled());
    QTest::keyClick(card->nameField()->lineEdit(), Qt::Key_Return);
    // Both Return and a direct add() call are tried, and neither one may add a trigger.
    m_page->add();
    QCOMPARE(m_fx->model->allTriggers().size(), 10);
    QCOMPARE(m_page->newEmoji(), QStringLiteral("\U0001F921")); // no add, no new emoji
    // The blank text stays in the field, since only a successful add clears it.
    QCOMPARE(card->nameField()->text(), QStringLiteral(" \t\u3000 "));

    // A zero-width space is a name, not a blank.
    typeName(QStringLiteral("\u200B"));
    QVERIFY(card->saveButton()->isEnabled());
}

void TestTriggersView::movesRenumberTheStoredOrder()
{
    // Gaps from an earlier delete: the orders run 0, 1, 2, 5.
    Store &store = m_fx->model->store();
    // Only the first three defaults are kept; the rest are removed straight from the store,
    // bypassing the page.
    const QList<Trigger> all = store.triggers();
    for (int i = 3; i < all.size(); ++i)
        store.removeTrigger(all.at(i).id);
    Trigger last = store.triggers().at(2);
    // The third kept trigger is given order 5, leaving a gap after order 2.
    last.sortOrder = 5;
    store.update(last);
    m_fx->model->addTrigger(QStringLiteral("Jira"), QStringLiteral("x")); // gets 6
    // Written to disk before the page opens, so the file starts out with the gapped orders.
    store.save();
    makePage();
    // rowKeys().last() stands for Jira's generated key, which is not known in advance.
    QCOMPARE(rowKeys(), (QStringList{"meeting", "email", "build", rowKeys().last()}));
    const QString jira = rowKeys().last();

    // Moving Jira, at row 3, up swaps it with build. Every stored order is then rewritten as 0 to
    // 3, closing the gaps.
    QTest::mouseClick(m_page->rows().at(3)->upButton(), Qt::LeftButton);
    const QStringList expected{"meeting", "email", jira, "build"};
    QTRY_COMPARE(rowKeys(), expected);
    QList<Trigger> stored = storedTriggers();
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(stored.at(i).key, expected.at(i));
        QCOMPARE(stored.at(i).sortOrder, i);
    }

    QTest::mouseClick(m_page->rows().at(0)->downButton(), Qt::LeftButton);
    QTRY_COMPARE(rowKeys(), (QStringList{"email", "meeting", jira, "build"}));

    // Out of range: nothing is written.
    QVERIFY(!store.hasPendingChanges());
    // Counting Store::changed catches any write the out-of-range moves might cause.
    QSignalSpy changes(&store, &Store::changed);
    // Up from the top, down from the bottom, and a row index past the four that exist; each must
    // be ignored.
    m_page->move(0, -1);
    m_page->move(3, 1);
    m_page->move(9, -1);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(storedTriggers().first().key, QStringLiteral("email"));
}

void TestTriggersView::hideKeepsTheRowAndLeavesTheChips()
{
    // One build incident lets the test check that hiding keeps the row's count.
    m_fx->seed(m_fx->now, QStringLiteral("build"));
    OverviewView overview(*m_fx->model); // the chips of another page, open at the same time
    makePage();
    auto chipKeys = [&overview] {
        QStringList keys;
        for (const Trigger &t : overview.triggerGrid()->triggers())
            keys << t.key;
        return keys;
    };
    QVERIFY(chipKeys().contains(QStringLiteral("build")));

    TriggerRow *row = rowFor(QStringLiteral("build"));
    // Hiding must leave the row where it was, so its position is kept for comparison.
    const int position = row->position();
    QTest::mouseClick(row->hideButton(), Qt::LeftButton);
    QTRY_COMPARE(rowFor(QStringLiteral("build"))->hideButton()->symbol(), QStringLiteral("eye.slash"));
    // The row may be rebuilt after the change, so it is looked up again rather than reusing the
    // old pointer.
    row = rowFor(QStringLiteral("build"));
    QCOMPARE(row->position(), position);
    QCOMPARE(row->incidentCount(), 1);
    QVERIFY(row->trigger().isHidden);
    // The other page drops the chip through the shared model, without being told by this page.
    QTRY_VERIFY(!chipKeys().contains(QStringLiteral("build")));
    // The stored index equals the row position here, because the defaults have not been reordered.
    QVERIFY(storedTriggers().at(position).isHidden);

    QTest::mouseClick(row->hideButton(), Qt::LeftButton);
    QTRY_COMPARE(rowFor(QStringLiteral("build"))->hideButton()->symbol(), QStringLiteral("eye"));
    QTRY_VERIFY(chipKeys().contains(QStringLiteral("build")));
    QVERIFY(!storedTriggers().at(position).isHidden);
}

void TestTriggersView::deleteAsksAndUncategorizes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("confirm") << "confirm";
    QTest::newRow("Return confirms") << "return";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
}

void TestTriggersView::deleteAsksAndUncategorizes()
{
    QFETCH(QString, answer);
    // The name holds straight quotes and an emoji, to check that the dialog title quotes it
    // unchanged inside curly quotes.
    m_fx->model->addTrigger(QStringLiteral("\"Sync\" \U0001F921"), QStringLiteral("\U0001F4DE"));
    const Trigger custom = m_fx->model->allTriggers().last();
    m_fx->seed(m_fx->now, custom.key);
    m_fx->seed(m_fx->now.addDays(-3), custom.key);
    // Two incidents under the custom trigger and one under bug, three in all.
    m_fx->seed(m_fx->now, QStringLiteral("bug"));
    makePage();
    // An open emoji pop-over gives way to the dialog.
    m_page->openEmojiPicker();
    QVERIFY(m_host->center()->popup());

    QTest::mouseClick(rowFor(custom.key)->deleteButton(), Qt::LeftButton);
    // Clicking delete dismisses the open pop-over before asking.
    QVERIFY(!m_host->center()->popup());
    // The center's dialog request is set at once, but the card reaches the layer later, hence the
    // QTRY on openDialog.
    const auto &dialog = m_host->center()->dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title, QStringLiteral("Delete \u201C\"Sync\" \U0001F921\u201D?"));
    QCOMPARE(dialog->message,
             QStringLiteral("Its incidents become uncategorized. The suffering remains on record."));
    QCOMPARE(dialog->confirm, QStringLiteral("Delete"));
    QVERIFY(dialog->destructive);
    QTRY_VERIFY(openDialog());

    // Return counts as confirming; Cancel and Escape count as refusing.
    const bool confirmed = answer == QLatin1String("confirm") || answer == QLatin1String("return");
    if (answer == QLatin1String("confirm"))
        QTest::mouseClick(openDialog()->confirmButton(), Qt::LeftButton);
    else if (answer == QLatin1String("cancel"))
        QTest::mouseClick(openDialog()->cancelButton(), Qt::LeftButton);
    else
        QTest::keyClick(openDialog(), answer == QLatin1String("return") ? Qt::Key_Return : Qt::Key_Escape);
    QTRY_VERIFY(!m_host->center()->dialog());

    // A refusal leaves the row, its stored record and its count of two untouched.
    if (!confirmed) {
        QVERIFY(rowFor(custom.key));
        QCOMPARE(storedTriggers().size(), 11);
        QCOMPARE(rowFor(custom.key)->incidentCount(), 2);
        return;
    }
    QTRY_VERIFY(!rowFor(custom.key));
    QCOMPARE(m_page->rows().size(), 10);
    QCOMPARE(storedTriggers().size(), 10);
    const QList<VorpEvent> events = storedEvents();
    QCOMPARE(events.size(), 3); // nothing lost
    int uncategorized = 0;
    for (const VorpEvent &event : events)
        uncategorized += event.triggerKey ? 0 : 1;
    // The deleted trigger's two incidents lose their key, while the bug incident keeps its own.
    QCOMPARE(uncategorized, 2);
    QCOMPARE(rowFor(QStringLiteral("bug"))->incidentCount(), 1);
}

void TestTriggersView::emojiPickerGridAndFreeField()
{
    makePage();
    OverlayCenter *center = m_host->center();
    QTest::mouseClick(m_page->addCard()->emojiButton(), Qt::LeftButton);
    QVERIFY(center->popup());
    // The pop-over is 262 wide, aligned to the leading side, and anchored at the emoji button's
    // top-left in the overlay's coordinates.
    QCOMPARE(center->popup()->width, 262.0);
    QVERIFY(!center->popup()->trailing);
    QCOMPARE(center->popup()->anchor.topLeft(), center->frameOf(m_page->addCard()->emojiButton()).topLeft());
    EmojiPicker *picker = m_page->emojiPicker();
    QVERIFY(picker);
    // Thirty-six cells at six to a row make six rows.
    QCOMPARE(picker->cells().size(), 36);
    // QTRY is needed because the cells become visible only after the pop-over has been shown.
    QTRY_VERIFY(picker->cells().at(7)->isVisible());
    // Six to a row.
    QCOMPARE(picker->cells().at(5)->y(), picker->cells().at(0)->y());
    QVERIFY(picker->cells().at(6)->y() > picker->cells().at(0)->y());

    // Clicking cell 8 picks its emoji and closes the pop-over.
    QTest::mouseClick(picker->cells().at(8), Qt::LeftButton);
    QCOMPARE(m_page->newEmoji(), QStringLiteral("\U0001F5D3\uFE0F"));
    QCOMPARE(m_page->addCard()->emojiButton()->emoji(), m_page->newEmoji());
    QVERIFY(!center->popup());

    // The free field: the first character as typed; empty does nothing and stays open.
    m_page->openEmojiPicker();
    picker = m_page->emojiPicker();
    QTRY_VERIFY(picker->customField()->isVisible());
    // Return on an empty field neither picks nor closes.
    QTest::keyClick(picker->customField()->lineEdit(), Qt::Key_Return);
    QVERIFY(center->popup());
    QCOMPARE(m_page->newEmoji(), QStringLiteral("\U0001F5D3\uFE0F"));
    // Three code points typed in one go; the first character, two code points long, is kept and
    // the third code point is dropped.
    typeInto(picker->customField()->lineEdit(), QStringLiteral("\U0001F44D\U0001F3FD\U0001F921"));
    QTest::keyClick(picker->customField()->lineEdit(), Qt::Key_Return);
    QCOMPARE(m_page->newEmoji(), QStringLiteral("\U0001F44D\U0001F3FD"));
    QVERIFY(!center->popup());

    // Escape closes it with the emoji unchanged; a new opening starts with an empty field.
    m_page->openEmojiPicker();
    picker = m_page->emojiPicker();
    // The field is emptied on every opening, whatever was typed last time.
    QVERIFY(picker->customField()->text().isEmpty());
    QTRY_VERIFY(picker->customField()->isVisible());
    QTest::keyClick(picker->customField()->lineEdit(), Qt::Key_Escape);
    QVERIFY(!center->popup());
    QCOMPARE(m_page->newEmoji(), QStringLiteral("\U0001F44D\U0001F3FD"));

    // The chosen emoji is what the next trigger gets.
    typeName(QStringLiteral("Thumbs"));
    // add() is called directly; the name was typed first, so the add goes through.
    m_page->add();
    QCOMPARE(m_fx->model->allTriggers().last().emoji, QStringLiteral("\U0001F44D\U0001F3FD"));
}

void TestTriggersView::systemPickerButtonOnlyWhenInstalled()
{
    makePage();
    m_page->openEmojiPicker();
    // With no callback given, the picker has no system picker button.
    QVERIFY(!m_page->emojiPicker()->systemPickerButton());
    m_host->center()->dismiss();
    // The pop-over is dismissed and the window dropped before a second page is built with a
    // callback.
    m_window.reset();

    int starts = 0;
    // The callback only counts how many times it is called.
    makePage([&starts] { ++starts; });
    m_page->openEmojiPicker();
    GhostButton *button = m_page->emojiPicker()->systemPickerButton();
    QVERIFY(button);
    QVERIFY(!button->text().contains(QStringLiteral("\u2318")));
    QVERIFY(!button->text().contains(QStringLiteral("\u2303")));
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    // One click starts the callback exactly once.
    QCOMPARE(starts, 1);
    // Starting it neither picks nor closes the pop-over.
    QVERIFY(m_host->center()->popup());
    QCOMPARE(m_page->newEmoji(), QStringLiteral("\U0001F921"));
}

void TestTriggersView::unusualNamesKeepTheRowIntact()
{
    const QStringList names = {
        QString(10000, u'W'),
        QStringLiteral("tab\there\nnew line\u0007bell"),
        QStringLiteral("\u05E4\u05D2\u05D9\u05E9\u05D4 \u05D0\u05E8\u05D5\u05DB\u05D4"),
        QStringLiteral("\u202Eoverride"),
        QStringLiteral("\U0001F921\U0001F921\U0001F921"),
    };
    makePage();
    for (const QString &name : names) {
        typeName(name);
        QTest::keyClick(m_page->addCard()->nameField()->lineEdit(), Qt::Key_Return);
    }
    // QLineEdit drops the control characters as they are typed; the model stores what it gets.
    m_fx->model->addTrigger(names.at(1), QStringLiteral("\n"));
    // Ten built-ins, five added through the card and one added through the model make sixteen.
    QTRY_COMPARE(m_page->rows().size(), 16);
    const QList<Trigger> stored = storedTriggers();
    // Rows 11 and 13 are not compared. Row 15 is the model-added copy, which keeps its control
    // characters.
    QCOMPARE(stored.at(10).name, names.at(0));
    QCOMPARE(stored.at(12).name, names.at(2));
    QCOMPARE(stored.at(14).name, names.at(4));
    QCOMPARE(stored.at(15).name, names.at(1));

    // Once the page is laid out again, every row has the first one's size.
    const auto sameAsFirst = [this] {
        const QList<TriggerRow *> rows = m_page->rows();
        return std::all_of(rows.cbegin(), rows.cend(), [first = rows.first()](const TriggerRow *row) {
            return row->size() == first->size();
        });
    };
    QTRY_VERIFY(sameAsFirst());
    for (TriggerRow *row : m_page->rows()) {
        // No shown name contains a line break, so each row stays on one line.
        QVERIFY(!row->shownName().contains(QLatin1Char('\n')));
        // A non-null grab shows that each row can still be painted.
        QVERIFY(!row->grab().isNull());
    }
    const QString longShown = m_page->rows().at(10)->shownName();
    // The long name is elided with an ellipsis and is shown with well under 200 characters.
    QVERIFY(longShown.endsWith(QChar(0x2026)));
    QVERIFY(longShown.size() < 200);
    // The page does not grow sideways for a long name.
    QVERIFY(m_page->width() <= m_window->width());
}

void TestTriggersView::failedSaveStaysVisibleAndIsRetried()
{
    makePage();
    Store &store = m_fx->model->store();
    // A short busy timeout makes the locked writes fail quickly instead of waiting.
    store.setBusyTimeout(10);
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(store.path().toUtf8(), &other), SQLITE_OK);
    // A second connection holding an exclusive transaction blocks the store's writes until it
    // rolls back.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    QTest::mouseClick(rowFor(QStringLiteral("wtf"))->hideButton(), Qt::LeftButton);
    // Hide wtf, then move row 1 up. Both change the page even though their saves fail.
    QTest::mouseClick(m_page->rows().at(1)->upButton(), Qt::LeftButton);
    QTRY_COMPARE(rowKeys().first(), QStringLiteral("email"));
    QVERIFY(rowFor(QStringLiteral("wtf"))->trigger().isHidden);
    // The failed writes are kept as pending changes in the store.
    QVERIFY(store.hasPendingChanges());

    // Releasing the lock lets the next save go through.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The next change saves what was pending with it.
    QTest::mouseClick(rowFor(QStringLiteral("bug"))->hideButton(), Qt::LeftButton);
    // The click saves at once, so nothing is pending right afterwards.
    QVERIFY(!store.hasPendingChanges());
    const QList<Trigger> stored = storedTriggers();
    QCOMPARE(stored.first().key, QStringLiteral("email"));
    // email above meeting shows that the earlier move was saved along with the later change.
    QCOMPARE(stored.at(1).key, QStringLiteral("meeting"));
    for (const Trigger &t : stored)
        QCOMPARE(t.isHidden, t.key == QLatin1String("wtf") || t.key == QLatin1String("bug"));
}

void TestTriggersView::overlongNameIsRefusedWithAReason_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("taken");
    // Behind "Jira": the name is at most 10,000 characters, never a shortened paste.
    QTest::newRow("up to the longest name") << QString(9996, u'N') << true;
    QTest::newRow("one character more") << QString(9997, u'N') << false;
    QTest::newRow("past Qt's own cut at 32,767") << QString(40'000, u'N') << false;
    QTest::newRow("a megabyte") << QString(1 << 20, u'N') << false;
}

void TestTriggersView::overlongNameIsRefusedWithAReason()
{
    QFETCH(QString, pasted);
    QFETCH(bool, taken);
    makePage();
    AddTriggerCard *card = m_page->addCard();
    LineEditor *edit = card->nameField()->lineEdit();
    const QString hint = card->hintLabel()->text();
    typeName(QStringLiteral("Jira"));
    // Pasted with Ctrl+V through the clipboard; the edit either takes the whole paste or takes
    // none of it.
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    const QString expected = QStringLiteral("Jira") + (taken ? pasted : QString());
    QCOMPARE(edit->text(), expected);
    // A refused paste replaces the hint with TriggerDraft::tooLongText().
    QCOMPARE(card->hintLabel()->text(), taken ? hint : TriggerDraft::tooLongText());
    // Jira on its own is still a valid name, so Save stays enabled either way.
    QVERIFY(card->saveButton()->isEnabled());

    // The next accepted key puts the hint back; Return stores the name whole.
    if (!taken) {
        // Typing S after a refused paste brings back the hint and leaves Jiras in the field.
        QTest::keyClick(edit, Qt::Key_S);
        QCOMPARE(card->hintLabel()->text(), hint);
    }
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(m_page->rows().size(), 11);
    QCOMPARE(storedTriggers().last().name, taken ? expected : QStringLiteral("Jiras"));
}

void TestTriggersView::nameLimitCountsWhatTheMessageSays_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("count"); // pasted behind "Jira", whose four characters count too
    QTest::addColumn<bool>("taken");
    // Several code points joined into one character, to check that the limit counts characters and
    // not code units.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // Each case is 9996 repeats plus Jira's four, the limit whatever the character; one more
    // repeat is refused.
    QTest::newRow("emoji up to the limit") << QStringLiteral("\U0001F921") << 9996 << true;
    QTest::newRow("one emoji more") << QStringLiteral("\U0001F921") << 9997 << false;
    QTest::newRow("joined families up to the limit") << family << 9996 << true;
    QTest::newRow("one joined family more") << family << 9997 << false;
    QTest::newRow("accented letters up to the limit") << QStringLiteral("e\u0301") << 9996 << true;
    QTest::newRow("one accented letter more") << QStringLiteral("e\u0301") << 9997 << false;
    // Each emoji is four UTF-16 units, so 24,000 units, yet only 6,004 characters; it is taken.
    QTest::newRow("6,000 emoji") << QStringLiteral("\U0001F44D\U0001F3FD") << 6000 << true;
    // Half a million repeats, far beyond the limit, must be refused without being cut short.
    QTest::newRow("a megabyte of emoji") << QStringLiteral("\U0001F921") << 500'000 << false;
}

void TestTriggersView::nameLimitCountsWhatTheMessageSays()
{
    QFETCH(QString, character);
    QFETCH(int, count);
    QFETCH(bool, taken);
    makePage();
    AddTriggerCard *card = m_page->addCard();
    LineEditor *edit = card->nameField()->lineEdit();
    const QString hint = card->hintLabel()->text();
    typeName(QStringLiteral("Jira"));
    const QString pasted = character.repeated(count);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Taken whole or refused whole, with the reason.
    const QString expected = QStringLiteral("Jira") + (taken ? pasted : QString());
    QCOMPARE(edit->text(), expected);
    QCOMPARE(card->hintLabel()->text(), taken ? hint : TriggerDraft::tooLongText());
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(m_page->rows().size(), 11);
    // The name is stored whole, exactly as it stands in the field.
    QCOMPARE(storedTriggers().last().name, expected);
}

void TestTriggersView::rowButtonsAreOneStopWalkedWithArrows_data()
{
    // From a row and button (0 up, 1 down, 2 hide, 3 delete) a key lands on another; the list holds
    // the ten built-ins and then two custom triggers, so only rows 10 and 11 have a delete button.
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("fromButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toButton");
    QTest::newRow("down keeps the column") << 0 << 1 << int(Qt::Key_Down) << 1 << 1;
    QTest::newRow("right to the hide button") << 0 << 1 << int(Qt::Key_Right) << 0 << 2;
    QTest::newRow("right past a built-in's missing delete") << 0 << 2 << int(Qt::Key_Right) << 1 << 0;
    QTest::newRow("left past the first row's disabled up stays") << 0 << 1 << int(Qt::Key_Left) << 0 << 1;
    QTest::newRow("up over built-ins to a delete above") << 11 << 3 << int(Qt::Key_Up) << 10 << 3;
    QTest::newRow("down from the last delete stays") << 11 << 3 << int(Qt::Key_Down) << 11 << 3;
    QTest::newRow("up from a delete without one above stays") << 10 << 3 << int(Qt::Key_Up) << 10 << 3;
    // Home lands on row 0's down button, because row 0's up button is disabled.
    QTest::newRow("home to the first usable button") << 5 << 2 << int(Qt::Key_Home) << 0 << 1;
    // End reaches row 11's delete button, the last usable button of the last custom row.
    QTest::newRow("end to the last delete") << 3 << 0 << int(Qt::Key_End) << 11 << 3;
}

// The buttons of every row make one Tab stop between the page list and the add card; the arrows
// move among them as they stand, four to a row, past the ones that cannot be used.
void TestTriggersView::rowButtonsAreOneStopWalkedWithArrows()
{
    QFETCH(int, fromRow);
    QFETCH(int, fromButton);
    QFETCH(int, key);
    QFETCH(int, toRow);
    QFETCH(int, toButton);
    m_fx->model->addTrigger(QStringLiteral("Jira"), QStringLiteral("🎫"));
    m_fx->model->addTrigger(QStringLiteral("Fax"), QStringLiteral("📠"));
    makePage();
    QTRY_COMPARE(m_page->rows().size(), 12);
    // Maps a column index to that row's button, in the same 0 to 3 order as the data.
    const auto button = [this](int row, int which) -> QWidget * {
        TriggerRow *r = m_page->rows().at(row);
        const QList<QWidget *> buttons{r->upButton(), r->downButton(), r->hideButton(), r->deleteButton()};
        return buttons.at(which);
    };
    // TabFocusReason makes the focus look as if Tab had reached it.
    button(fromRow, fromButton)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), button(toRow, toButton));

    // One stop: Tab leaves the rows for the add card, Shift+Tab comes back to the same button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_page->addCard()->emojiButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), button(toRow, toButton));
}

// Moving a row up to the top or deleting the row with the keyboard on it leaves the keyboard in
// the list, on the row it was on or the one now in its place.
void TestTriggersView::keyboardStaysWithAMovedOrDeletedRow()
{
    m_fx->model->addTrigger(QStringLiteral("Jira"), QStringLiteral("🎫"));
    m_fx->model->addTrigger(QStringLiteral("Fax"), QStringLiteral("📠"));
    makePage();
    QTRY_COMPARE(m_page->rows().size(), 12);
    // email is row 1, so one move up puts it first and disables its up button.
    TriggerRow *email = rowFor(QStringLiteral("email"));
    email->upButton()->setFocus(Qt::TabFocusReason);
    // Space activates the focused up button.
    QTest::keyClick(email->upButton(), Qt::Key_Space);
    QTRY_COMPARE(rowKeys().first(), QStringLiteral("email"));
    QVERIFY(!email->upButton()->isEnabled());
    // Focus moves from the now disabled up button to the same row's down button, and the focus
    // ring shows there.
    QCOMPARE(QApplication::focusWidget(), email->downButton());
    QVERIFY(FocusRing::shows(email->downButton()));

    TriggerRow *jira = m_page->rows().at(10);
    // Jira is row 10 and Fax row 11, so deleting Jira leaves Fax in its place.
    const QString fax = m_page->rows().at(11)->trigger().key;
    jira->deleteButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(jira->deleteButton(), Qt::Key_Space);
    QVERIFY(m_host->center()->dialog());
    // Return in the dialog confirms the delete.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(m_page->rows().size(), 11);
    // The row now in its place (the last one) has the keyboard.
    TriggerRow *now = rowFor(fax);
    QVERIFY(now);
    // On failure the message names the focused widget, or says nowhere when no widget has focus.
    QVERIFY2(now->isAncestorOf(QApplication::focusWidget()),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                    : QStringLiteral("nowhere")));
}

// To a screen reader the list is a list of triggers whose items say the name, the kind, the count
// and whether the trigger is left out of the chips.
void TestTriggersView::rowsReadAsNamedListItems()
{
    m_fx->seed(m_fx->now, QStringLiteral("bug"));
    Trigger email = m_fx->model->allTriggers().at(1);
    m_fx->model->setTriggerHidden(email, true);
    makePage();
    QTRY_VERIFY(rowFor(QStringLiteral("email"))->trigger().isHidden);
    // This interface is kept past the log below, to check that its name updates in place.
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(rowFor(QStringLiteral("bug")));
    QCOMPARE(row->role(), QAccessible::ListItem);
    // Name, kind and count, with incident in the singular for one.
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Bug, Built-in, 1 incident"));
    QCOMPARE(row->parent()->role(), QAccessible::List);
    QCOMPARE(row->parent()->text(QAccessible::Name), QStringLiteral("Triggers"));
    QCOMPARE(QAccessible::queryAccessibleInterface(rowFor(QStringLiteral("email")))->text(QAccessible::Name),
             QStringLiteral("Email, Built-in, 0 incidents, hidden from chips"));
    // The row follows the store.
    m_fx->model->log(EventSource::shortcut, AppContext{}, QStringLiteral("bug"));
    QTRY_COMPARE(row->text(QAccessible::Name), QStringLiteral("Bug, Built-in, 2 incidents"));
    // Each button says which trigger it acts on, reached by the arrows from whatever row.
    const auto names = [](TriggerRow *r) {
        QStringList said;
        for (QWidget *button :
             {static_cast<QWidget *>(r->upButton()), static_cast<QWidget *>(r->downButton()),
              static_cast<QWidget *>(r->hideButton())})
            said << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        return said;
    };
    QCOMPARE(names(rowFor(QStringLiteral("bug"))),
             (QStringList{QStringLiteral("Move Bug up"), QStringLiteral("Move Bug down"),
                          QStringLiteral("Hide Bug from chips")}));
    QCOMPARE(names(rowFor(QStringLiteral("email"))).last(), QStringLiteral("Show Email as chip"));
    // A custom trigger's delete button names the trigger as well.
    m_fx->model->addTrigger(QStringLiteral("Jira"), QStringLiteral("\U0001F3AB"));
    QTRY_COMPARE(m_page->rows().size(), 11);
    QCOMPARE(
        QAccessible::queryAccessibleInterface(m_page->rows().last()->deleteButton())->text(QAccessible::Name),
        QStringLiteral("Delete Jira"));
}

void TestTriggersView::savedTriggerIsReadOutWithTheKeyboardWhereTheResultIs_data()
{
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("Return in the field") << true;
    QTest::newRow("Space on Save trigger") << false;
}

// Saving says the trigger was added. "Save trigger" goes out of reach with the name emptied: the
// keyboard on it goes to the new trigger's row, not round to the sidebar; in the name field it stays
// for the next name.
void TestTriggersView::savedTriggerIsReadOutWithTheKeyboardWhereTheResultIs()
{
    QFETCH(bool, byReturn);
    makePage();
    AddTriggerCard *card = m_page->addCard();
    typeName(QStringLiteral("Printer"));
    // On the Return path, focus starts in the name field and is expected to stay there.
    QWidget *key = card->nameField()->lineEdit();
    if (!byReturn) {
        key = card->saveButton();
        key->setFocus(Qt::TabFocusReason);
    }
    // Made just before the key press; exactly one notice is expected afterwards.
    NoticeLog log;
    QTest::keyClick(key, byReturn ? Qt::Key_Return : Qt::Key_Space);
    QCOMPARE(log.said(), QStringList{QStringLiteral("Printer added.")});
    // No QTRY here: the row already exists when the key event returns.
    QCOMPARE(m_page->rows().size(), 11);
    TriggerRow *added = m_page->rows().last();
    QCOMPARE(added->trigger().name, QStringLiteral("Printer"));
    if (byReturn) {
        QCOMPARE(QApplication::focusWidget(), card->nameField()->lineEdit());
        return;
    }
    // The emptied name disables Save, so focus goes to the new row's up button.
    QCOMPARE(QApplication::focusWidget(), added->upButton());
    QCOMPARE(QAccessible::queryAccessibleInterface(added->upButton())->text(QAccessible::Name),
             QStringLiteral("Move Printer up"));
    // Tab goes on from the list to the add card, as from any row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), card->emojiButton());
}

// The emoji grid is one Tab stop that the keyboard enters on the chosen emoji (said to be the
// chosen one); the arrows move six to a row, and Space picks.
void TestTriggersView::emojiGridEntersAtTheChosenEmojiAndMovesWithArrows()
{
    makePage();
    // This emoji sits at cell 2 of the picker's set, so the grid opens there with that cell marked
    // selected.
    m_page->setNewEmoji(QStringLiteral("🧨"));
    m_page->openEmojiPicker();
    EmojiPicker *picker = m_page->emojiPicker();
    QVERIFY(picker);
    QTRY_VERIFY(picker->cells().at(2)->isVisible());
    QCOMPARE(QApplication::focusWidget(), picker->cells().at(2));
    QVERIFY(QAccessible::queryAccessibleInterface(picker->cells().at(2))->state().selected);
    QVERIFY(!QAccessible::queryAccessibleInterface(picker->cells().at(0))->state().selected);
    // Down moves six places, from 2 to 8; Right then moves one, from 8 to 9.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), picker->cells().at(8));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), picker->cells().at(9));
    // Tab goes on to the free field, not from cell to cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), picker->customField()->lineEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), picker->cells().at(9));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Space picks cell 9 as EmojiPool::picker() lists it, and closes the pop-over.
    QCOMPARE(m_page->newEmoji(), EmojiPool::picker().at(9));
    QVERIFY(!m_host->center()->popup());
}

// QTEST_MAIN creates the application and runs each private slot in turn; the moc include is needed
// because the QObject class is declared in this .cpp.
QTEST_MAIN(TestTriggersView)
#include "tst_triggersview.moc"
