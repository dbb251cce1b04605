/*
 * Drives the settings page as a user would and checks what it stores, what it tells the services
 * and what it draws. Each test builds a Rig: a bootstrapped model fixture, real hot-key, sound,
 * update and notification services over fakes, and a window with overlays into which build() puts
 * a new SettingsView. Tests that seed preferences or events do so before build(), so the page
 * starts from them, then click or type and compare preferences, the model, the fakes' records and
 * pixels. Exports run on a worker thread, so those tests hold the worker with a WriteGate or a
 * full folder and poll with waitForExport before checking the file and the card.
 */
#include "features/dashboard/DashboardPages.h"
#include "features/settings/RecorderDecision.h"
#include "features/settings/SettingsDataCard.h"
#include "features/settings/SettingsPanel.h"
#include "features/settings/SettingsText.h"
#include "features/settings/SettingsView.h"
#include "features/settings/ShortcutRecorder.h"
#include "features/settings/SkinTile.h"
#include "features/settings/SoundRow.h"
#include "models/Csv.h"
#include "models/CsvExport.h"
#include "models/Prefs.h"
#include "models/Store.h"
#include "services/HotKeyService.h"
#include "services/NotificationService.h"
#include "services/SoundService.h"
#include "services/UpdateService.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeAutostart.h"
#include "support/FakeHotKeyBackend.h"
#include "support/FakeNotifier.h"
#include "support/FocusPixels.h"
#include "support/ModelFixture.h"
#include "support/SharedFolder.h"
#include "support/TestSupport.h"
#include "support/WriteStandIns.h"
#include "ui/ChunkyButton.h"
#include "ui/ChunkySegmented.h"
#include "ui/FocusRing.h"
#include "ui/GXToggles.h"
#include "ui/OverlayCenter.h"
#include "ui/OverlayHost.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>
#include <optional>
#include <pwd.h>
#include <unistd.h>

using TestSupport::ModelFixture;

namespace {

// The modifier mask that a Ctrl+Alt press is expected to be stored as, made of Shortcut's control
// and option bits, used wherever a recorded Ctrl+Alt+K is compared.
constexpr quint32 ctrlAlt = Shortcut::controlBit | Shortcut::optionBit;

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare equal.
QByteArray fileBytes(const QString &path)
{
    // Opened read-only, so reading a file never creates or changes it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page over a bootstrapped model, real services over fakes, in a window with its overlays.
struct Rig
{
    // Members are built in declaration order, not in the order listed here: f, output and random
    // exist before sound uses them, and backend is set before hotKeys takes ownership of it.
    // Moving a field above one it depends on would hand a service an unbuilt object.
    explicit Rig(UpdateService::Config updateConfig = {})
        : backend(new FakeHotKeyBackend), hotKeys(std::unique_ptr<HotKeyBackend>(backend)),
          sound(output, *f.prefs, {}, &random), updates(updateConfig, *f.prefs),
          notifications(notifier, *f.prefs)
    {
    }

    // Each call makes a new SettingsView over the same model, services and window, so a test can
    // delete the view and build again to stand for leaving the page and coming back.
    SettingsView &build()
    {
        // Every service pointer refers to a Rig member, so the Rig has to outlive each view it
        // builds.
        SettingsServices services;
        services.hotKeys = &hotKeys;
        services.sound = &sound;
        services.updates = &updates;
        services.notifications = &notifications;
        services.autostart = &autostart;
        // Counts each application of the look, so a test can tell whether it ran before or after
        // the preference was stored.
        services.applyAppearance = [this] { ++appearanceApplied; };
        // Stands in for the save dialog: records the suggested name and answers exportTo, which
        // tests clear to play a cancelled dialog.
        services.chooseExportFile = [this](QWidget *, const QString &suggested) {
            suggestions << suggested;
            return exportTo;
        };
        // Built again after a page change: into the same window.
        auto *layout =
            window.layout() ? static_cast<QVBoxLayout *>(window.layout()) : new QVBoxLayout(&window);
        // No margins, so the page fills the window and a resize of the window gives the page
        // exactly that width.
        layout->setContentsMargins(0, 0, 0, 0);
        view = new SettingsView(*f.model, services);
        // The layout makes the window the view's parent, so the window deletes it unless a test
        // deletes it first.
        layout->addWidget(view);
        OverlayHost::install(&window);
        // Tests that probe the layout resize the window again after build().
        window.resize(1100, 900);
        window.show();
        // Key and focus tests still wait for the window to become active before they type.
        window.activateWindow();
        // Set after the view is built, so each rebuild's recorder counts its beeps into the same
        // counter.
        view->recorder()->setBeep([this] { ++beeps; });
        return *view;
    }

    // How many sounds the fake output was handed; a sound preference of "off" leaves it unchanged.
    int played() const { return int(output.records.size()); }

    // Declared first so it is built before, and destroyed after, everything that reads its model
    // and preferences.
    ModelFixture f;
    FakeAudioOutput output;
    // A fixed seed, so any random choice the sound service makes with it repeats from run to run.
    QRandomGenerator random{17};
    // Not owned: hotKeys holds it in a unique_ptr, and the test keeps this pointer to read what is
    // grabbed and to set whether grabs succeed.
    FakeHotKeyBackend *backend;
    HotKeyService hotKeys;
    SoundService sound;
    UpdateService updates;
    FakeNotifier notifier;
    NotificationService notifications;
    FakeAutostart autostart;
    int appearanceApplied = 0;
    int beeps = 0;
    // An empty path stands for a cancelled save dialog.
    QString exportTo;
    QStringList suggestions;
    // Declared after the services, so it is destroyed before them, and the view inside it never
    // outlives the services it points to.
    QWidget window;
    // Owned by the window; a test that deletes the view must reset this to null.
    SettingsView *view = nullptr;
};

// A key to whatever has the keyboard, as the user types it.
void key(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Falls back to the window when nothing has focus, so a key press is never lost on a null
    // target.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window, key, modifiers);
}

// Whether the whole of `widget` shows in the page, none of it scrolled away.
bool inView(const QWidget *widget)
{
    // The visible region is clipped by the scroll area and the window, so its bounding box equals
    // the widget's rect only when none of the widget is hidden.
    return widget->visibleRegion().boundingRect() == widget->rect();
}

QAccessibleInterface *accessible(QWidget *widget)
{
    // Tests read role, name, description and checked state from this interface, as assistive
    // technology would.
    return QAccessible::queryAccessibleInterface(widget);
}

void click(QWidget *widget)
{
    // A hidden or disabled target fails here with its object name, instead of a click that reaches
    // nothing and a confusing failure further on.
    QVERIFY2(widget->isVisible() && widget->isEnabled(), qPrintable(widget->objectName()));
    // Clicked at its centre, as a user would, so the widget's own mouse handling runs.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The export writes on a worker thread: until it has ended and the page has heard of it.
void waitForExport(SettingsView &view)
{
    // First the card's own flag, then the button: the page learns of the end after the worker
    // does, and only then re-enables the button.
    QTRY_VERIFY(!view.dataCard()->isExporting());
    QTRY_VERIFY(view.dataCard()->exportButton()->isEnabled());
}

// Incidents a minute apart up to now, straight into the store and saved once: enough for the
// export to write in several batches.
void seedMany(ModelFixture &f, int count)
{
    // Timestamps run from count minutes ago up to one minute ago; with a count of 3 they are 180,
    // 120 and 60 seconds back, oldest first.
    for (int i = 0; i < count; ++i) {
        // Every odd incident gets the "bug" trigger and every even one none, so the file has both
        // kinds of row.
        VorpEvent event = VorpEvent::make(f.now.addSecs(-60LL * (count - i)), QStringLiteral("Terminal"),
                                          QStringLiteral("org.gnome.Terminal"),
                                          i % 2 ? std::optional(QStringLiteral("bug")) : std::nullopt,
                                          std::nullopt, EventSource::menuBar);
        // Straight into the store, not through the model's log, so seeding thousands of incidents
        // does not go through the model's logging path.
        f.model->store().insert(event);
    }
    // One save for the whole batch.
    QVERIFY(f.model->store().save());
}

// Where everything on the Data card sits, in the page: what a reflow would move.
QList<QRect> dataCardLayout(SettingsView &view)
{
    // Layouts settle on posted events, as they would between two frames.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    // The card's own rect is mapped into the view, so a card that moves counts as a change even
    // when its children keep their local places.
    SettingsDataCard *card = view.dataCard();
    QList<QRect> places{QRect(card->mapTo(&view, QPoint()), card->size())};
    // Only direct children: their geometry is in the card's coordinates, and a child that shows or
    // hides changes the list's length.
    for (QWidget *child : card->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            places << child->geometry();
    }
    return places;
}

// The exact text the card is expected to show when the disk fills, shared by the full-disk test
// and the one that comes back after a failed export.
const QString kNoSpace = QStringLiteral(
    "Could not save incidents.csv: No space left on device. Nothing was changed; pick another folder.");

} // namespace

// Qt Test runs the private slots in the order declared, calling initTestCase once before all of
// them and each slot once per row of its _data table.
class TestSettingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dashboardShowsThePage();
    void garbledValuesShowFallbacksAndStayStored();
    void switchesFollowAndWritePreferences_data();
    void switchesFollowAndWritePreferences();
    void lookStoresAndAppliesAtOnce();
    void todaysCountRedrawsTheBadge();
    void skinPickStoresThenPlaysTheCurrentSound_data();
    void skinPickStoresThenPlaysTheCurrentSound();
    void soundPickPlaysThenStores();
    void listsEverySkinAndSoundInGroups();
    void soundGroupHeadersKeepTheirPadding();
    void recorderAcceptsACombination();
    void recorderBeepsCancelsAndIgnores();
    void recorderEndsWhenClickedOrHidden();
    void recorderKeepsMenuShortcutsAway();
    void recorderRingOnlyWhenTabbedTo_data();
    void recorderRingOnlyWhenTabbedTo();
    void recorderByTheKeyboardAlone();
    void pickersAreOneTabStopWithArrowsInside_data();
    void pickersAreOneTabStopWithArrowsInside();
    void cardsAndPickersAreNamed();
    void refusedShortcutStaysStoredAndResetRestoresDefault();
    void shortcutTheDesktopKeepsIsExplained();
    void launchAtLoginShowsTheRealStateAfterAFailure();
    void updatesWithoutFeedAreDisabled();
    void updatesWithFeed();
    void updateNoteSaysHowThisCopyUpdates_data();
    void updateNoteSaysHowThisCopyUpdates();
    void allowNotificationsAsks();
    void exportWritesOldestFirstUnderTheLocalDate();
    void failedExportShowsWhyAndKeepsTheOldFile_data();
    void failedExportShowsWhyAndKeepsTheOldFile();
    void exportShowsProgressAndWritesWhatWasStoredAtTheClick();
    void exportThroughANeighboursLinkSaysWhyAndWritesNothing();
    void dataCardButtonsShareOneRow_data();
    void dataCardButtonsShareOneRow();
    void exportKeepsTheCardStill_data();
    void exportKeepsTheCardStill();
    void exportToAFullDiskSaysTheSystemsReason();
    void exportOutlivesThePage_data();
    void exportOutlivesThePage();
    void eraseCountsAtThePress();
    void demoDataAddsAndRemoves();
    void dataCardSaysWhatTheStoreMended();
};

void TestSettingsView::initTestCase()
{
    // Runs once before the first test, so every Rig of every test works in the folders this sets
    // up.
    TestSupport::isolateFolders();
}

void TestSettingsView::dashboardShowsThePage()
{
    ModelFixture f;
    // The dashboard's factory is asked for the settings tab; the cast proves it returns this page
    // and not another widget.
    std::unique_ptr<QWidget> page(DashboardPages::makePage(DashboardTab::settings, *f.model));
    QVERIFY(qobject_cast<SettingsView *>(page.get()));
}

void TestSettingsView::garbledValuesShowFallbacksAndStayStored()
{
    // Every stored value is unreadable, so the page has to show fallbacks without rewriting the
    // file.
    Rig rig;
    Prefs &prefs = *rig.f.prefs;
    prefs.setValue(PrefKey::sound, QStringLiteral("loud"));
    prefs.setValue(PrefKey::buttonSkin, QStringLiteral("Shiny"));
    prefs.setValue(PrefKey::appearance, QStringLiteral("neon"));
    // JSON cut off after its first key, which cannot be parsed as a shortcut.
    prefs.setValue(PrefKey::shortcut, QByteArray("{\"keyCode\":"));
    // Written to disk before the snapshot, so the later comparison sees only what the page itself
    // wrote.
    prefs.sync();
    const QByteArray before = fileBytes(prefs.filePath());

    SettingsView &view = rig.build();
    for (SkinTile *tile : view.skinTiles())
        QCOMPARE(tile->isSelected(), tile->skin() == ButtonSkin::classic);
    for (SoundRow *row : view.soundRows())
        QCOMPARE(row->isSelected(), row->choice() == SoundChoice::thunk);
    // Index 0 is the "System" segment, the look shown when the stored value is not one the picker
    // knows.
    QCOMPARE(view.look()->selection(), 0);
    // The default shortcut, Alt+Shift+F, shown as three key caps.
    QCOMPARE(view.recorder()->button()->caps(), (QStringList{"Alt", "Shift", "F"}));
    // The reset button hides while the shortcut is the default.
    QVERIFY(view.recorder()->resetButton()->isHidden());

    // Synced again so anything the page wrote would have reached the file before the bytes are
    // compared.
    prefs.sync();
    QCOMPARE(fileBytes(prefs.filePath()), before);
}

void TestSettingsView::switchesFollowAndWritePreferences_data()
{
    // Each row gives the preference key, the value a switch shows while nothing is stored, and the
    // switch's label.
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QString>("title");
    QTest::newRow("showHUD") << PrefKey::showHUD << true << "Show toast after the shortcut";
    QTest::newRow("autoClosePanel") << PrefKey::autoClosePanel << true
                                    << "Close the tray panel after logging";
    QTest::newRow("showCountInMenuBar")
        << PrefKey::showCountInMenuBar << false << "Show today's count in the tray";
    QTest::newRow("notifyFriday") << PrefKey::notifyFriday << true << "Friday report, every Friday at 16:00";
    QTest::newRow("notifyRecord") << PrefKey::notifyRecord << true << "New personal record";
    QTest::newRow("notifyCalm") << PrefKey::notifyCalm << true << "Unusually calm day (17:00)";
}

void TestSettingsView::switchesFollowAndWritePreferences()
{
    QFETCH(QString, key);
    QFETCH(bool, fallback);
    QFETCH(QString, title);
    Rig rig;
    SettingsView &view = rig.build();
    const QHash<QString, GXSwitch *> switches{
        {PrefKey::showHUD, view.showHUD()},
        {PrefKey::autoClosePanel, view.autoClose()},
        {PrefKey::showCountInMenuBar, view.showCount()},
        {PrefKey::notifyFriday, view.notifyFriday()},
        {PrefKey::notifyRecord, view.notifyRecord()},
        {PrefKey::notifyCalm, view.notifyCalm()},
    };
    // Every key in the table has an entry here, so the lookup finds a switch for each row.
    GXSwitch *control = switches.value(key);
    QCOMPARE(control->text(), title);
    QCOMPARE(control->isChecked(), fallback);

    // One click flips the default and stores the flipped value for that key.
    click(control);
    QCOMPARE(rig.f.prefs->boolValue(key), !fallback);
    // The key is now stored, not merely read as a default.
    QVERIFY(rig.f.prefs->contains(key));

    // A change made elsewhere (the tray menu, another page) shows here at once.
    rig.f.prefs->setValue(key, fallback);
    // The switch follows the preference after a change from outside the page, with no event loop
    // turn in between.
    QCOMPARE(control->isChecked(), fallback);
}

void TestSettingsView::lookStoresAndAppliesAtOnce()
{
    Rig rig;
    SettingsView &view = rig.build();
    ChunkySegmented *look = view.look();
    QCOMPARE(look->labels(), (QStringList{"System", "Paper", "Night"}));
    // Stored before it is applied, so the application reads the new value.
    QList<int> appliedWhenStored;
    // Records the apply count at each change of the preferences: 0, 1, 2 means each value was
    // stored before its application ran.
    connect(rig.f.prefs.get(), &Prefs::changed, &view, [&] { appliedWhenStored << rig.appearanceApplied; });

    // Clicks the centre of the second segment, "Paper", which stores "light".
    QTest::mouseClick(look, Qt::LeftButton, {}, look->segmentRects().at(1).center().toPoint());
    QCOMPARE(rig.f.prefs->appearance(), QStringLiteral("light"));
    QCOMPARE(rig.appearanceApplied, 1);
    QTest::mouseClick(look, Qt::LeftButton, {}, look->segmentRects().at(2).center().toPoint());
    QCOMPARE(rig.f.prefs->appearance(), QStringLiteral("dark"));
    QTest::mouseClick(look, Qt::LeftButton, {}, look->segmentRects().at(0).center().toPoint());
    QCOMPARE(rig.f.prefs->appearance(), QStringLiteral("system"));
    // Three clicks, three applications: choosing a look applies it at once.
    QCOMPARE(rig.appearanceApplied, 3);
    QCOMPARE(appliedWhenStored, (QList<int>{0, 1, 2}));

    rig.f.prefs->setAppearance(QStringLiteral("dark"));
    // Segment 2 is "Night", selected because the stored value became "dark".
    QCOMPARE(look->selection(), 2);
}

void TestSettingsView::todaysCountRedrawsTheBadge()
{
    Rig rig;
    // Three incidents 10, 20 and 30 minutes ago, all today, so the badge should read 3.
    for (int minutes : {10, 20, 30})
        rig.f.seed(rig.f.now.addSecs(-minutes * 60));
    SettingsView &view = rig.build();
    // Cleared after build(), so only redraws caused by the switch are counted.
    rig.f.fakes->journal.titles.clear();
    click(view.showCount());
    QVERIFY(rig.f.prefs->showCountInMenuBar());
    // Exactly one redraw, carrying today's count of 3.
    QCOMPARE(rig.f.fakes->journal.titles, QList<int>{3});
}

void TestSettingsView::skinPickStoresThenPlaysTheCurrentSound_data()
{
    // The stored sound and how many sounds one skin click is expected to play.
    QTest::addColumn<QString>("sound");
    QTest::addColumn<int>("plays");
    QTest::newRow("bonk") << QStringLiteral("bonk") << 1;
    QTest::newRow("off is silent") << QStringLiteral("off") << 0;
}

void TestSettingsView::skinPickStoresThenPlaysTheCurrentSound()
{
    QFETCH(QString, sound);
    QFETCH(int, plays);
    Rig rig;
    rig.f.prefs->setSound(sound);
    SettingsView &view = rig.build();
    // Stays -1 if the preferences never signal a change, which would make the comparison below
    // fail.
    int playedWhenStored = -1;
    connect(rig.f.prefs.get(), &Prefs::changed, &view, [&] { playedWhenStored = rig.played(); });

    // Tiles are in ButtonSkin::allCases() order, so that list's index finds a tile.
    SkinTile *toxic = view.skinTiles().at(ButtonSkin::allCases().indexOf(ButtonSkin::toxic));
    click(toxic);
    QCOMPARE(rig.f.prefs->buttonSkin(), std::optional(QStringLiteral("toxic")));
    // No sound had played when the skin was stored: storing comes first.
    QCOMPARE(playedWhenStored, 0);
    QCOMPARE(rig.played(), plays);
    if (plays)
        QCOMPARE(rig.output.records.last()->bytes, rig.sound.data(SoundChoice::bonk));
    // Exactly one tile selected, the one just clicked.
    for (SkinTile *tile : view.skinTiles())
        QCOMPARE(tile->isSelected(), tile == toxic);

    // The skin already chosen is stored again and plays again.
    click(toxic);
    // Picking the same skin again plays again: one more play per click, none when the sound is
    // off.
    QCOMPARE(rig.played(), 2 * plays);
}

void TestSettingsView::soundPickPlaysThenStores()
{
    Rig rig;
    rig.f.prefs->setSound(QStringLiteral("bonk"));
    SettingsView &view = rig.build();
    int playedWhenStored = -1;
    // Records the play count at the moment the preferences change; 1 below means the sound played
    // before storing, the reverse of the skin picker.
    connect(rig.f.prefs.get(), &Prefs::changed, &view, [&] { playedWhenStored = rig.played(); });
    // Rows follow allSoundChoices() order, so that list's index finds a row.
    auto row = [&](SoundChoice choice) { return view.soundRows().at(allSoundChoices().indexOf(choice)); };

    click(row(SoundChoice::gong));
    QCOMPARE(playedWhenStored, 1);
    QCOMPARE(rig.output.records.last()->bytes, rig.sound.data(SoundChoice::gong));
    QCOMPARE(rig.f.prefs->sound(), QStringLiteral("gong"));
    QVERIFY(row(SoundChoice::gong)->isSelected());
    QVERIFY(!row(SoundChoice::bonk)->isSelected());

    // Already chosen, yet it plays again.
    click(row(SoundChoice::gong)); // already chosen: plays again
    QCOMPARE(rig.played(), 2);
    // Choosing "off" stores it without playing anything, so the count stays at 2.
    click(row(SoundChoice::off));
    QCOMPARE(rig.played(), 2);
    QCOMPARE(rig.f.prefs->sound(), QStringLiteral("off"));
}

void TestSettingsView::listsEverySkinAndSoundInGroups()
{
    Rig rig;
    SettingsView &view = rig.build();
    // One tile per skin: eleven of them.
    QCOMPARE(view.skinTiles().size(), 11);
    QStringList order;
    for (SoundRow *row : view.soundRows())
        order << rawValue(row->choice());
    // Seventeen rows in the order the page lists them, from "off" to "chaos".
    QCOMPARE(order, (QStringList{"off", "thunk", "bonk", "buzzer", "beep", "scream", "uhoh", "sadTrombone",
                                 "slowClap", "smash", "gong", "airHorn", "squeak", "boom", "kaching",
                                 "narrator", "chaos"}));
    QStringList headers;
    for (ThemedLabel *header : view.soundHeaders())
        headers << header->text();
    // The group headers, in order, as the user sees them.
    QCOMPARE(headers, (QStringList{"CLASSICS", "OFFICE DRAMA", "VOICE", "SPECIAL"}));
}

void TestSettingsView::soundGroupHeadersKeepTheirPadding()
{
    // 10 on the leading side, and 10 above every header but the first, over the rows' spacing.
    Rig rig;
    SettingsView &view = rig.build();
    SoundList *list = view.soundList();
    // Transparent to start, so any pixel with alpha afterwards is something a child drew.
    QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // What the list's widgets draw, without its background.
    list->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Rows and headers share one leading edge; the padding is measured from the rows' left.
    const int rowsLeft = view.soundRows().first()->geometry().left();
    for (ThemedLabel *header : view.soundHeaders()) {
        const QRect box(header->mapTo(list, QPoint(0, 0)), header->size());
        // Stays -1 until a pixel with any alpha is found; columns are scanned left to right, so
        // the first hit is the text's leftmost stroke.
        int ink = -1;
        for (int x = 0; x < image.width() && ink < 0; ++x) {
            for (int y = box.top(); y <= box.bottom() && ink < 0; ++y) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    ink = x;
            }
        }
        // The first stroke of the caps, a pixel or so inside the text's start.
        QVERIFY2(ink >= rowsLeft + 10 && ink <= rowsLeft + 12,
                 qPrintable(QStringLiteral("%1 drawn from x %2").arg(header->text()).arg(ink - rowsLeft)));
        // The bottom edge plus one of the last row above the header, or 0 when no row is above it.
        int above = 0;
        for (SoundRow *row : view.soundRows()) {
            if (row->geometry().bottom() < box.top())
                above = row->geometry().bottom() + 1;
        }
        // The first header sits right at the top; each later one is 16 below the row above it, 6
        // of row spacing plus its own 10.
        QCOMPARE(box.top() - above, header == view.soundHeaders().first() ? 0 : 6 + 10);
    }
}

void TestSettingsView::recorderAcceptsACombination()
{
    Rig rig;
    SettingsView &view = rig.build();
    // The default Alt+Shift+F is grabbed first, so the test can see it released while recording
    // and a new one grabbed after.
    QVERIFY(rig.hotKeys.registerKey(Qt::Key_F, Shortcut::optionBit | Shortcut::shiftBit));
    ShortcutRecorder *recorder = view.recorder();

    click(recorder->button());
    // Recording suspends the hot keys and the backend holds nothing, so pressing the current
    // combination reaches the recorder.
    QVERIFY(recorder->isRecording());
    QVERIFY(rig.hotKeys.isSuspended());
    QVERIFY(!rig.backend->held); // the old combination reaches the window, not the grab
    QVERIFY(recorder->resetButton()->isHidden());

    // Sent to the window, not the button: the recorder takes the keys however the window gets
    // them.
    QTest::keyClick(&rig.window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!recorder->isRecording());
    // The key, the Ctrl+Alt mask and the label shown on its last cap.
    const Shortcut expected{Qt::Key_K, ctrlAlt, QStringLiteral("K")};
    QCOMPARE(rig.f.model->shortcut(), expected);
    QCOMPARE(Shortcut::load(*rig.f.prefs), expected);
    // The backend now holds the new pair of key code and mask.
    QCOMPARE(rig.backend->held, std::optional(std::pair{quint32(Qt::Key_K), ctrlAlt}));
    QVERIFY(rig.f.model->hotKeyRegistered());
    QCOMPARE(recorder->button()->caps(), (QStringList{"Ctrl", "Alt", "K"}));
    // No longer the default, so the reset button appears.
    QVERIFY(!recorder->resetButton()->isHidden());
    QCOMPARE(view.shortcutNote()->text(),
             QStringLiteral("Works from any app. No special permission needed."));
}

void TestSettingsView::recorderBeepsCancelsAndIgnores()
{
    Rig rig;
    SettingsView &view = rig.build();
    ShortcutRecorder *recorder = view.recorder();
    const Shortcut before = rig.f.model->shortcut();

    click(recorder->button());
    // Shift with a letter is not accepted, so it beeps once and keeps recording.
    QTest::keyClick(&rig.window, Qt::Key_F, Qt::ShiftModifier);
    QCOMPARE(rig.beeps, 1);
    // Caps Lock and a bare modifier neither beep nor end the recording.
    QTest::keyClick(&rig.window, Qt::Key_CapsLock);
    QTest::keyClick(&rig.window, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(rig.beeps, 1);
    QVERIFY(recorder->isRecording());
    QCOMPARE(rig.f.model->shortcut(), before);

    // Escape cancels whatever modifiers come with it, and the old shortcut is grabbed again.
    QTest::keyClick(&rig.window, Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!recorder->isRecording());
    QCOMPARE(rig.f.model->shortcut(), before);
    // Nothing stored: the preference stays unset after a cancel.
    QVERIFY(!rig.f.prefs->shortcutJson());
    // The old pair is grabbed again and the hot keys resume.
    QCOMPARE(rig.backend->held, std::optional(std::pair{before.keyCode, before.carbonModifiers}));
    QVERIFY(!rig.hotKeys.isSuspended());

    // Keys after the recording go where they always go: no more beeps.
    QTest::keyClick(&rig.window, Qt::Key_F, Qt::ShiftModifier);
    QCOMPARE(rig.beeps, 1);
}

void TestSettingsView::recorderEndsWhenClickedOrHidden()
{
    Rig rig;
    SettingsView &view = rig.build();
    ShortcutRecorder *recorder = view.recorder();
    // The grab count before any recording, so only the grabs caused here are counted.
    const int grabs = int(rig.backend->grabs.size());

    click(recorder->button());
    // A second click on the button ends the recording, grabbing the old shortcut again: one more
    // grab.
    click(recorder->button());
    QVERIFY(!recorder->isRecording());
    QCOMPARE(rig.backend->grabs.size(), grabs + 1);
    QVERIFY(rig.backend->held);

    click(recorder->button());
    // Hiding the window ends a recording too, with one more grab of the old shortcut, which is
    // kept.
    rig.window.hide(); // leaving the page or closing the window
    QVERIFY(!recorder->isRecording());
    QCOMPARE(rig.backend->grabs.size(), grabs + 2);
    QVERIFY(rig.backend->held);
    QCOMPARE(rig.f.model->shortcut(), Shortcut::defaultShortcut());
}

void TestSettingsView::recorderKeepsMenuShortcutsAway()
{
    Rig rig;
    SettingsView &view = rig.build();
    auto *quit = new QAction(&rig.window);
    // An application-wide Ctrl+Q, the kind a menu would carry.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    rig.window.addAction(quit);
    QSignalSpy triggered(quit, &QAction::triggered);
    // Application shortcuts are only dispatched to an active window.
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));

    click(view.recorder()->button());
    // While recording, Ctrl+Q becomes the new shortcut instead of triggering the action.
    QTest::keyClick(&rig.window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 0);
    QCOMPARE(rig.f.model->shortcut(), (Shortcut{Qt::Key_Q, Shortcut::controlBit, QStringLiteral("Q")}));

    // Once idle, the menu shortcut works again.
    QTest::keyClick(&rig.window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
}

void TestSettingsView::refusedShortcutStaysStoredAndResetRestoresDefault()
{
    Rig rig;
    SettingsView &view = rig.build();
    ShortcutRecorder *recorder = view.recorder();
    // Every grab now fails, as when another program holds the combination.
    rig.backend->accept = false; // another program holds it

    click(recorder->button());
    QTest::keyClick(&rig.window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!rig.f.model->hotKeyRegistered());
    QCOMPARE(view.shortcutNote()->text(),
             QStringLiteral("That shortcut is taken by something else. Try another."));
    const Shortcut refused{Qt::Key_K, ctrlAlt, QStringLiteral("K")};
    QCOMPARE(rig.f.model->shortcut(), refused);
    // A refused combination is still stored, so the user's choice is kept.
    QCOMPARE(Shortcut::load(*rig.f.prefs), refused);

    rig.backend->accept = true;
    // With grabs working again, reset stores the default and registers it.
    click(recorder->resetButton());
    QCOMPARE(rig.f.model->shortcut(), Shortcut::defaultShortcut());
    QCOMPARE(Shortcut::load(*rig.f.prefs), Shortcut::defaultShortcut());
    // The default is now written to the preferences, not only read back as a fallback.
    QVERIFY(rig.f.prefs->shortcutJson()); // stored, not just shown
    QVERIFY(rig.f.model->hotKeyRegistered());
    QCOMPARE(view.shortcutNote()->text(),
             QStringLiteral("Works from any app. No special permission needed."));
    // Back on the default, so the reset button hides again.
    QVERIFY(recorder->resetButton()->isHidden());
}

// A desktop that keeps its own key for the shortcut: the page says where the user changes it, and
// a later combination the desktop takes clears that note.
void TestSettingsView::shortcutTheDesktopKeepsIsExplained()
{
    Rig rig;
    SettingsView &view = rig.build();
    ShortcutRecorder *recorder = view.recorder();

    click(recorder->button());
    QTest::keyClick(&rig.window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // The backend reports that the desktop keeps its own binding; the combination counts as
    // registered.
    Q_EMIT rig.backend->kept(QStringLiteral("Alt+Shift+F"));
    QVERIFY(rig.f.model->hotKeyRegistered());
    QCOMPARE(view.shortcutNote()->text(),
             QStringLiteral("Your desktop keeps Alt+Shift+F for this shortcut. To use the new one, change "
                            "Grumblix's shortcut in your desktop's keyboard settings."));
    const Shortcut recorded{Qt::Key_K, ctrlAlt, QStringLiteral("K")};
    QCOMPARE(rig.f.model->shortcut(), recorded);
    QCOMPARE(Shortcut::load(*rig.f.prefs), recorded);

    click(recorder->resetButton());
    // The desktop confirms a combination after reset, and the note goes back to the plain one.
    Q_EMIT rig.backend->confirmed(QStringLiteral("Alt+Shift+F"));
    QCOMPARE(view.shortcutNote()->text(),
             QStringLiteral("Works from any app. No special permission needed."));
}

void TestSettingsView::launchAtLoginShowsTheRealStateAfterAFailure()
{
    Rig rig;
    // Login start is on before the page is built, so the switch starts checked.
    rig.autostart.enabled = true;
    SettingsView &view = rig.build();
    QVERIFY(view.launchAtLogin()->isChecked());

    // The next change fails; the switch has to show the state that really holds, not the one asked
    // for.
    rig.autostart.fail = true;
    click(view.launchAtLogin());
    // One attempt was made, and the switch stays checked since enabling did not change.
    QCOMPARE(rig.autostart.changes, 1);
    QVERIFY(view.launchAtLogin()->isChecked());
    QVERIFY(view.launchProblem()->isVisible());
    // The failure reads out the system's reason.
    QVERIFY(view.launchProblem()->text().contains(QLatin1String("Permission denied")));

    rig.autostart.fail = false;
    // A change that works turns it off and hides the message.
    click(view.launchAtLogin());
    QVERIFY(!rig.autostart.enabled);
    QVERIFY(!view.launchAtLogin()->isChecked());
    QVERIFY(view.launchProblem()->isHidden());
}

void TestSettingsView::updatesWithoutFeedAreDisabled()
{
    // The default config has no feed URL, so automatic updates and the check button are off.
    Rig rig;
    SettingsView &view = rig.build();
    QVERIFY(!view.automaticUpdates()->isEnabled());
    QVERIFY(!view.automaticUpdates()->isChecked());
    QVERIFY(!view.checkNow()->isEnabled());
    // This program runs from its build folder: a build from source, which no package manager updates.
    QCOMPARE(view.updateNote()->text(),
             QStringLiteral("This build has no update feed: to update it, pull the new version and run "
                            "./scripts/setup.sh run again."));
    // The label shows the version string the update service reports.
    QCOMPARE(view.versionLabel()->text(), QStringLiteral("Version ") + UpdateService::versionString());
}

void TestSettingsView::updatesWithFeed()
{
    UpdateService::Config config;
    config.feedUrl = QUrl(QStringLiteral("https://updates.example.org/appcast.xml"));
    // A config with a feed URL enables updates, checked by default.
    Rig rig(config);
    SettingsView &view = rig.build();
    QVERIFY(view.automaticUpdates()->isEnabled());
    QVERIFY(view.automaticUpdates()->isChecked());
    QVERIFY(view.checkNow()->isEnabled());
    // The note names the feed's host.
    QVERIFY(view.updateNote()->text().startsWith(QLatin1String("Updates come from updates.example.org ")));
    click(view.automaticUpdates());
    QVERIFY(!rig.updates.automaticallyChecks());
    // A change made on the service shows on the switch.
    rig.updates.setAutomaticallyChecks(true);
    QVERIFY(view.automaticUpdates()->isChecked());
}

void TestSettingsView::updateNoteSaysHowThisCopyUpdates_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QUrl>("feed");
    QTest::addColumn<QString>("note");
    // Paths under /usr/libexec or /usr/lib read as a package install; paths under the home folder,
    // /usr/local, a build folder, or a path that uses ".." to leave /usr read as an install by the
    // setup script.
    const QString byPackage =
        QStringLiteral("This build has no update feed: your package manager keeps Grumblix up to date.");
    const QString bySetup = QStringLiteral(
        "This build has no update feed: to update it, pull the new version and run ./scripts/setup.sh run "
        "again.");
    QTest::newRow("package") << "/usr/libexec/grumblix/grumblix-app" << QUrl() << byPackage;
    QTest::newRow("package, another libexec folder")
        << "/usr/lib/grumblix/grumblix-app" << QUrl() << byPackage;
    QTest::newRow("user install") << "/home/ada/.local/libexec/grumblix/grumblix-app" << QUrl() << bySetup;
    QTest::newRow("install into /usr/local")
        << "/usr/local/libexec/grumblix/grumblix-app" << QUrl() << bySetup;
    QTest::newRow("build folder") << "/home/ada/grumblix/build/src/shell/grumblix-app" << QUrl() << bySetup;
    QTest::newRow("build folder under /usr")
        << "/usr/src/grumblix/build/src/shell/grumblix-app" << QUrl() << bySetup;
    QTest::newRow("a path that climbs out of /usr")
        << "/usr/../home/ada/.local/libexec/grumblix/grumblix-app" << QUrl() << bySetup;
    // An empty path gives the package note.
    QTest::newRow("unknown path") << QString() << QUrl() << byPackage;
    // A feed decides the note whatever the path.
    QTest::newRow("a feed, whoever installed it")
        << "/home/ada/.local/libexec/grumblix/grumblix-app"
        << QUrl(QStringLiteral("https://updates.example.org/appcast.xml"))
        << QStringLiteral("Updates come from updates.example.org and are signed, so only genuine builds "
                          "install. The check sends nothing but the app version.");
}

void TestSettingsView::updateNoteSaysHowThisCopyUpdates()
{
    QFETCH(QString, program);
    QFETCH(QUrl, feed);
    QFETCH(QString, note);
    // The install kind is worked out from the program path, then the note from it and the feed.
    QCOMPARE(SettingsText::updateNote(feed, SettingsText::installationOf(program)), note);
}

void TestSettingsView::allowNotificationsAsks()
{
    Rig rig;
    SettingsView &view = rig.build();
    click(view.allowNotifications());
    // One click, one request for permission to notify.
    QCOMPARE(rig.notifier.authorizationRequests, 1);
}

void TestSettingsView::exportWritesOldestFirstUnderTheLocalDate()
{
    Rig rig;
    // 00:30 in Berlin is still yesterday in UTC; the file is named for the user's day.
    rig.f.now = QDateTime(QDate(2026, 12, 10), QTime(0, 30), rig.f.zone);
    rig.f.seed(rig.f.now.addDays(-1), QStringLiteral("meeting"));
    // One incident a day back and one three days back, seeded newest first so the file's order
    // cannot come from insertion.
    rig.f.seed(rig.f.now.addDays(-3), QStringLiteral("bug"));
    QTemporaryDir out;
    rig.exportTo = out.filePath(QStringLiteral("incidents.csv"));
    SettingsView &view = rig.build();

    // Export runs on a worker; the wait below covers the whole run.
    click(view.dataCard()->exportButton());
    waitForExport(view);
    QCOMPARE(rig.suggestions.size(), 1);
    QVERIFY2(rig.suggestions.first().endsWith(QLatin1String("/grumblix-2026-12-10.csv")),
             qPrintable(rig.suggestions.first()));
    // Three pieces: the header and two rows, with no newline after the last row.
    const QList<QByteArray> lines = fileBytes(rig.exportTo).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QByteArray("id,timestamp,app,bundle_id,trigger,note,source"));
    // The older incident, three days back, comes first.
    QVERIFY2(lines.at(1).contains(",\"Bug\","), lines.at(1).constData());
    QVERIFY2(lines.at(2).contains(",\"Meeting\","), lines.at(2).constData());
    QVERIFY(view.dataCard()->problem()->isHidden());

    // A cancelled dialog writes nothing.
    QFile::remove(rig.exportTo);
    // An empty answer from the save dialog stands for a cancel.
    rig.exportTo.clear();
    click(view.dataCard()->exportButton());
    // A cancel leaves the card without an error line.
    QVERIFY(view.dataCard()->problem()->isHidden());
}

void TestSettingsView::failedExportShowsWhyAndKeepsTheOldFile_data()
{
    // true puts an old file in a folder without write permission; false makes the target's folder
    // a plain file.
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("folder is a file") << false;
}

void TestSettingsView::failedExportShowsWhyAndKeepsTheOldFile()
{
    QFETCH(bool, readOnlyFolder);
    // Root can write into a folder without write permission, so that row would pass for the wrong
    // reason.
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("root writes into read-only folders; the other row covers root");
    Rig rig;
    rig.f.seed(rig.f.now.addSecs(-60));
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("target"));
    QString existing;
    if (readOnlyFolder) {
        QVERIFY(QDir().mkpath(folder));
        existing = folder + QStringLiteral("/grumblix.csv");
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old export");
        file.close();
        // Owner may read and enter the folder but not write into it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        rig.exportTo = existing;
    } else {
        // The "folder" is itself a file holding the old bytes, so the export path under it cannot
        // exist.
        existing = folder;
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old export");
        file.close();
        rig.exportTo = folder + QStringLiteral("/grumblix.csv");
    }
    SettingsView &view = rig.build();

    click(view.dataCard()->exportButton());
    waitForExport(view);
    ThemedLabel *problem = view.dataCard()->problem();
    QVERIFY(problem->isVisible());
    QVERIFY2(problem->text().startsWith(QLatin1String("Could not save grumblix.csv: ")),
             qPrintable(problem->text()));
    // The old file keeps its bytes: a failed export changes nothing.
    QCOMPARE(fileBytes(existing), QByteArray("old export"));
    // Write permission back, so the temporary folder can be removed when the test ends.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The next export that works clears the message.
    rig.exportTo = out.filePath(QStringLiteral("fine.csv"));
    click(view.dataCard()->exportButton());
    waitForExport(view);
    QVERIFY(problem->isHidden());
}

void TestSettingsView::exportThroughANeighboursLinkSaysWhyAndWritesNothing()
{
    // Only root can make a link owned by another user.
    if (!SharedFolder::canGiveAway())
        QSKIP("only root can make a link that another user owns; the pass as root covers this");
    Rig rig;
    rig.f.seed(rig.f.now.addSecs(-60));
    // The neighbour's link in /tmp leads to a file of the user's.
    SharedFolder shared(::geteuid());
    QVERIFY(shared.isReady());
    // A link named x.csv, owned by the neighbour, leading to a file of the user's.
    rig.exportTo = shared.plantLink(QStringLiteral("x.csv"), shared.writerFile(), SharedFolder::neighbour);
    QVERIFY(!rig.exportTo.isEmpty());
    SettingsView &view = rig.build();

    click(view.dataCard()->exportButton());
    waitForExport(view);
    ThemedLabel *problem = view.dataCard()->problem();
    QVERIFY(problem->isVisible());
    const QString expected =
        QStringLiteral(
            "Could not save x.csv: it is a link that another user (%1) made in %2, a folder where "
            "anyone may put files, so it was not followed. Nothing was changed; pick another folder.")
            .arg(QString::fromLocal8Bit(::getpwuid(SharedFolder::neighbour)->pw_name), shared.folder());
    QCOMPARE(problem->text(), expected);
    // The file the link leads to keeps its bytes.
    QCOMPARE(fileBytes(shared.writerFile()), SharedFolder::writerFileBytes());
    // The folder holds only the link: nothing else was written beside it.
    QCOMPARE(shared.entries(shared.folder()), QStringList{QStringLiteral("x.csv")});
}

void TestSettingsView::exportShowsProgressAndWritesWhatWasStoredAtTheClick()
{
    Rig rig;
    // 6000 incidents, enough for the export to write in several batches and report progress
    // between them.
    seedMany(rig.f, 6000);
    QTemporaryDir out;
    rig.exportTo = out.filePath(QStringLiteral("incidents.csv"));
    // What the file must hold: the store as it was before the click, whatever changes while the
    // worker runs.
    const QByteArray expected = Csv::document(rig.f.model->allEvents(), rig.f.model->allTriggers());
    SettingsView &view = rig.build();
    ChunkyButton *button = view.dataCard()->exportButton();
    // Width at rest, to prove the progress text does not widen the button.
    const int restingWidth = button->width();

    WriteGate gate(1);
    click(button);
    // The worker is held in the middle of the file while this thread goes on: the page answers,
    // and the button tells how far the export got.
    QVERIFY(gate.waitUntilHeld());
    const QRegularExpression progress(QStringLiteral("^Exporting\u2026 (\\d+)%$"));
    // Retried until the label shows a percentage above zero, since the page hears of progress only
    // through events.
    QTRY_VERIFY2(progress.match(button->text()).hasMatch() &&
                     progress.match(button->text()).captured(1).toInt() > 0,
                 qPrintable(button->text()));
    // Under 100, since the worker is still held.
    QVERIFY(progress.match(button->text()).captured(1).toInt() < 100);
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->width(), restingWidth);
    // The window still paints while the worker is paused.
    QVERIFY(!rig.window.grab().isNull());

    // Another export meanwhile does nothing, not even ask for a file.
    view.dataCard()->exportCsv();
    // A second export while one runs asks for no file.
    QCOMPARE(rig.suggestions.size(), 1);

    // What happens to the store meanwhile does not reach the file: an edit, a new incident
    // (appended to the records the worker is reading) and erasing everything.
    rig.f.model->setTrigger(QStringLiteral("meeting"), rig.f.model->allEvents().first());
    rig.f.model->log(EventSource::dashboard);
    rig.f.model->eraseEverything();
    QVERIFY(rig.f.model->allEvents().isEmpty());
    // Releases the worker so it finishes the file.
    gate.open();

    waitForExport(view);
    QCOMPARE(button->text(), QStringLiteral("Export CSV\u2026"));
    // Retried: the button returns to its resting width after its label changes back.
    QTRY_COMPARE(button->width(), restingWidth);
    // The file equals the snapshot taken before the click, not the emptied store.
    QCOMPARE(fileBytes(rig.exportTo), expected);
    QVERIFY(view.dataCard()->problem()->isHidden());
}

void TestSettingsView::dataCardButtonsShareOneRow_data()
{
    QTest::addColumn<int>("width"); // the page's: the window's less the sidebar's 215
    QTest::newRow("smallest window, 960") << 745;
    QTest::newRow("window 1120") << 905;
    QTest::newRow("wide") << 1400;
}

void TestSettingsView::dataCardButtonsShareOneRow()
{
    QFETCH(int, width);
    Rig rig;
    rig.f.seed(rig.f.now.addSecs(-60));
    // The export's folder is a file: it fails, for root as for anyone.
    QTemporaryDir out;
    // A file where the folder should be, so the export fails even for root, which ignores write
    // permissions.
    QFile blocker(out.filePath(QStringLiteral("target")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.exportTo = out.filePath(QStringLiteral("target/grumblix.csv"));
    SettingsView &view = rig.build();
    // The window has no sidebar here, so it is sized to the page's width directly.
    rig.window.resize(width, 660);
    SettingsDataCard *card = view.dataCard();
    const QList<QRect> before = dataCardLayout(view);

    const QList<ChunkyButton *> row{card->exportButton(), card->addDemoButton(), card->removeDemoButton()};
    // The height the tallest of the three needs at its own width; the row must give every button
    // that height.
    int tallest = 0;
    for (const ChunkyButton *button : row)
        tallest = qMax(tallest, button->heightForWidth(button->geometry().width()));
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QRect box = row[i]->geometry();
        // Side by side, 10 apart, on one line of one height, inside the card.
        QCOMPARE(box.top(), row[0]->geometry().top());
        QCOMPARE(box.height(), tallest);
        if (i > 0)
            QCOMPARE(box.left(), row[i - 1]->geometry().right() + 1 + 10);
        QVERIFY2(box.right() <= card->contentsRect().right(), qPrintable(row[i]->text()));
        // Every word whole; a button narrower than its label wraps it.
        QVERIFY2(box.width() >= row[i]->narrowestWidth(), qPrintable(row[i]->text()));
        // A button needs more height than its hint exactly when it is narrower than its hint's
        // width, that is when its label wraps.
        QVERIFY2((row[i]->heightForWidth(box.width()) > row[i]->sizeHint().height()) ==
                     (box.width() < row[i]->sizeHint().width()),
                 qPrintable(row[i]->text()));
    }
    // Erase sits on its own line below the row.
    QVERIFY(card->eraseButton()->geometry().top() > row[0]->geometry().bottom());

    click(card->exportButton());
    waitForExport(view);
    ThemedLabel *problem = card->problem();
    QVERIFY(problem->isVisible());
    // The line had its room: the card keeps its height and nothing on it moves.
    QCOMPARE(dataCardLayout(view), before);
    const QRect line(problem->mapTo(card, QPoint()), problem->size());
    QVERIFY(card->contentsRect().contains(line));
    // The label is as tall as its text needs at its width, so no line of the message is cut off.
    QCOMPARE(problem->height(), problem->heightForWidth(problem->width()));
}

void TestSettingsView::exportKeepsTheCardStill_data()
{
    QTest::addColumn<int>("width");
    // The page's width: beside the sidebar at the smallest window, where the button labels wrap;
    // where the row of three buttons just fits the card; wide.
    QTest::newRow("smallest window") << 745;
    // 910 is where the row of three buttons just fits the card.
    QTest::newRow("row just fits") << 910;
    QTest::newRow("wide") << 1400;
}

void TestSettingsView::exportKeepsTheCardStill()
{
    QFETCH(int, width);
    Rig rig;
    seedMany(rig.f, 6000);
    QTemporaryDir out;
    rig.exportTo = out.filePath(QStringLiteral("incidents.csv"));
    SettingsView &view = rig.build();
    rig.window.resize(width, 660);
    ChunkyButton *button = view.dataCard()->exportButton();
    const QList<QRect> before = dataCardLayout(view);

    WriteGate gate(1);
    click(button);
    QVERIFY(gate.waitUntilHeld());
    // Retried until the label shows a percentage above 0%, so the layout is compared with a real
    // progress text in place.
    QTRY_VERIFY2(button->text().startsWith(QStringLiteral("Exporting\u2026 ")) &&
                     !button->text().endsWith(" 0%"),
                 qPrintable(button->text()));
    // The card keeps every place while the export runs, and again after it ends.
    QCOMPARE(dataCardLayout(view), before);
    gate.open();
    waitForExport(view);
    QCOMPARE(button->text(), QStringLiteral("Export CSV\u2026"));
    QCOMPARE(dataCardLayout(view), before);

    // And so for whatever figure the progress reaches, not only the one seen above: at the
    // button's width every word of it shows whole, on no more lines than the button has room for.
    for (int percent = 0; percent <= 100; ++percent) {
        // A probe for each percentage from 0 to 100, to prove every label the button could show
        // fits its width and height.
        ChunkyButton probe(QStringLiteral("Exporting\u2026 %1%").arg(percent), Theme::card, Theme::ink, true);
        // Its widest word fits the button's width, so no word is split.
        QVERIFY2(probe.narrowestWidth() <= button->width(), qPrintable(probe.text()));
        QVERIFY2(probe.heightForWidth(button->width()) <= button->height(), qPrintable(probe.text()));
    }
}

void TestSettingsView::exportToAFullDiskSaysTheSystemsReason()
{
    Rig rig;
    // 3000 incidents, enough to need more room than the disk has left.
    seedMany(rig.f, 3000);
    FullFolder disk;
    QVERIFY(disk.isReady());
    // An old file in place, which a failed export must leave untouched.
    QVERIFY(disk.place(QStringLiteral("incidents.csv"), "old export"));
    // Room for part of the file: the write that fills the disk succeeds short.
    QVERIFY(disk.fill(2 * 4096));
    rig.exportTo = disk.filePath(QStringLiteral("incidents.csv"));
    SettingsView &view = rig.build();

    click(view.dataCard()->exportButton());
    waitForExport(view);
    ThemedLabel *problem = view.dataCard()->problem();
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), kNoSpace);
    // The old file keeps its bytes.
    QCOMPARE(fileBytes(rig.exportTo), QByteArray("old export"));
    // Only the old file remains: no part-written file is left.
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("incidents.csv")});
}

void TestSettingsView::exportOutlivesThePage_data()
{
    // false leaves the page while the worker is held mid-file; true lets it fail on a full disk
    // before the page comes back.
    QTest::addColumn<bool>("fails");
    QTest::newRow("back while it runs") << false;
    QTest::newRow("back after it failed") << true;
}

void TestSettingsView::exportOutlivesThePage()
{
    QFETCH(bool, fails);
    Rig rig;
    seedMany(rig.f, 6000);
    QTemporaryDir out;
    std::optional<FullFolder> disk;
    std::optional<WriteGate> gate;
    if (fails) {
        disk.emplace();
        QVERIFY(disk->isReady());
        // No room left on the disk, so the export fails at its first write.
        QVERIFY(disk->fill(0));
        rig.exportTo = disk->filePath(QStringLiteral("incidents.csv"));
    } else {
        gate.emplace(1);
        rig.exportTo = out.filePath(QStringLiteral("incidents.csv"));
    }
    // Built and clicked in one step: the old view is then deleted, as when another page takes its
    // place.
    click(rig.build().dataCard()->exportButton());
    // Another page takes the settings page's place before the export has ended.
    delete rig.view;
    rig.view = nullptr;
    // The export job is a child of the model, not of the page, so it lives on after the page is
    // gone.
    auto *job = rig.f.model->findChild<CsvExport *>();
    QVERIFY(job);
    if (fails)
        QTRY_VERIFY(job->isFinished());
    else
        QVERIFY(gate->waitUntilHeld());

    // A new page over the same model and services, as when the user comes back.
    SettingsView &again = rig.build();
    ChunkyButton *button = again.dataCard()->exportButton();
    ThemedLabel *problem = again.dataCard()->problem();
    if (fails) {
        // What nobody was there to see is told on the next visit, once.
        QVERIFY(button->isEnabled());
        // The failure nobody saw is shown now, with the full-disk reason.
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(problem->text(), kNoSpace);
        // Once it has been told, the finished job is removed.
        QTRY_VERIFY(!rig.f.model->findChild<CsvExport *>());
        return;
    }
    // The new page shows the export still running: disabled, with its progress.
    QVERIFY(!button->isEnabled());
    QVERIFY2(button->text().startsWith(QStringLiteral("Exporting\u2026 ")), qPrintable(button->text()));
    gate->open();
    waitForExport(again);
    QCOMPARE(button->text(), QStringLiteral("Export CSV\u2026"));
    QVERIFY(problem->isHidden());
    // 6000 newlines: the header and 6000 rows, with none after the last row.
    QCOMPARE(fileBytes(rig.exportTo).count('\n'), 6000);
}

void TestSettingsView::eraseCountsAtThePress()
{
    Rig rig;
    rig.f.seed(rig.f.now.addSecs(-60));
    rig.f.seed(rig.f.now.addSecs(-120));
    // A trigger added by the user, which erasing must keep.
    rig.f.model->addTrigger(QStringLiteral("Printer"), QStringLiteral("\U0001F5A8"));
    const qsizetype triggers = rig.f.model->allTriggers().size();
    // A seen achievement, which erasing must clear.
    rig.f.prefs->setSeenAchievements({QStringLiteral("first")});
    SettingsView &view = rig.build();
    OverlayCenter *overlay = OverlayCenter::of(&view);
    QVERIFY(overlay);

    click(view.dataCard()->eraseButton());
    QVERIFY(overlay->dialog());
    // The title carries the count at the moment of the press: 2.
    QCOMPARE(overlay->dialog()->title, QStringLiteral("Erase all 2 incidents?"));
    QCOMPARE(overlay->dialog()->message, QStringLiteral("A clean slate. This can't be undone."));
    QCOMPARE(overlay->dialog()->confirm, QStringLiteral("Erase everything"));
    QVERIFY(overlay->dialog()->destructive);
    // A new incident while the dialog is open; the title keeps the count it had.
    rig.f.model->log(EventSource::dashboard);
    QCOMPARE(overlay->dialog()->title, QStringLiteral("Erase all 2 incidents?"));

    // Escape cancels.
    QTest::keyClick(&rig.window, Qt::Key_Escape);
    QVERIFY(!overlay->dialog());
    // Escape closed the dialog without erasing: both seeded incidents and the new one remain.
    QCOMPARE(rig.f.model->allEvents().size(), 3);

    click(view.dataCard()->eraseButton());
    // Opened again, it counts the 3 that are there now.
    QCOMPARE(overlay->dialog()->title, QStringLiteral("Erase all 3 incidents?"));
    // Return confirms the destructive dialog.
    QTest::keyClick(&rig.window, Qt::Key_Return);
    // Retried, since erasing may finish after the key press returns.
    QTRY_VERIFY(rig.f.model->allEvents().isEmpty());
    QCOMPARE(rig.f.model->allTriggers().size(), triggers);
    QVERIFY(rig.f.prefs->seenAchievements().isEmpty());
}

void TestSettingsView::demoDataAddsAndRemoves()
{
    Rig rig;
    rig.f.seed(rig.f.now.addSecs(-60));
    SettingsView &view = rig.build();
    // Counts incidents whose raw source is "demo", the ones the demo buttons add.
    auto demoCount = [&] {
        const EventSnapshot events = rig.f.model->allEvents();
        return std::count_if(events.begin(), events.end(),
                             [](const VorpEvent &e) { return e.sourceRaw == QLatin1String("demo"); });
    };
    // Nothing from the demo yet, so removing leaves the one seeded incident.
    click(view.dataCard()->removeDemoButton()); // nothing to remove: nothing changes
    QCOMPARE(rig.f.model->allEvents().size(), 1);
    click(view.dataCard()->addDemoButton());
    const auto once = demoCount();
    QVERIFY(once > 0);
    // A second batch is added to the first, not in place of it.
    click(view.dataCard()->addDemoButton()); // on top of the first batch
    QVERIFY(demoCount() > once);
    // Removing takes every demo incident and keeps the seeded one.
    click(view.dataCard()->removeDemoButton());
    QCOMPARE(demoCount(), 0);
    QCOMPARE(rig.f.model->allEvents().size(), 1);
}

// A line at the foot of the card, there only once the store had something to mend.
void TestSettingsView::dataCardSaysWhatTheStoreMended()
{
    Rig rig;
    rig.f.seed(rig.f.now.addSecs(-60));
    SettingsView &view = rig.build();
    ThemedLabel *line = view.dataCard()->storeNotices();
    // Checked against the card, so the answer does not depend on the window being shown.
    QVERIFY(!line->isVisibleTo(view.dataCard()));
    // The store's write-ahead file is removed behind its back, leaving something for it to mend at
    // the next write.
    QVERIFY(QFile::remove(rig.f.model->store().path() + QStringLiteral("-wal")));
    // A log makes the store write, and the mend it reports shows on the card at once.
    rig.f.model->log(EventSource::dashboard, AppContext{});
    QVERIFY(line->isVisibleTo(view.dataCard()));
    QCOMPARE(rig.f.model->storeNotices().size(), 1);
    // One notice, shown as the line's text.
    QCOMPARE(line->text(), rig.f.model->storeNotices().first());
}

void TestSettingsView::recorderRingOnlyWhenTabbedTo_data()
{
    // A key and its modifiers, passed as ints; a key of 0 means a second click instead of a key.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("an accepted key") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::AltModifier);
    // Return does not end a recording, so the test then sends Escape.
    QTest::newRow("Return, then Escape") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("a second click") << 0 << 0;
}

void TestSettingsView::recorderRingOnlyWhenTabbedTo()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Rig rig;
    SettingsView &view = rig.build();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    RecorderButton *button = view.recorder()->button();
    // The window gave its first control the keyboard when it became active; start from nowhere, so
    // that only the click could give it.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();

    // Reached by the mouse, the button records and ends without the keyboard's ring.
    click(button);
    QVERIFY(view.recorder()->isRecording());
    if (key)
        QTest::keyClick(&rig.window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    else
        click(button);
    // Escape ends any recording the row left running, so every row ends idle.
    if (view.recorder()->isRecording())
        QTest::keyClick(&rig.window, Qt::Key_Escape);
    QVERIFY(!view.recorder()->isRecording());
    // Clicked, the button records and ends without taking the keyboard.
    QVERIFY(!button->hasFocus());
    // No red around the button: no focus ring after mouse use.
    QCOMPARE(TestSupport::redPixels(button, 40), 0);

    // Reached by Tab, it wears the ring.
    for (int i = 0; i < 60 && !button->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &rig.window, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    // More than 20 red pixels: the ring shows when the button is reached by Tab.
    QVERIFY(TestSupport::redPixels(button, 40) > 20);
}

void TestSettingsView::recorderByTheKeyboardAlone()
{
    Rig rig;
    SettingsView &view = rig.build();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    ShortcutRecorder *recorder = view.recorder();
    RecorderButton *button = recorder->button();
    // One interface for the whole test, read again after each step since its text follows the
    // recorder's state.
    QAccessibleInterface *iface = accessible(button);
    for (int i = 0; i < 60 && !button->hasFocus(); ++i)
        key(&rig.window, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    // It says what it is for, what it holds and whether the desktop took it.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Panic shortcut: Alt+Shift+F"));
    QCOMPARE(iface->text(QAccessible::Description), view.shortcutNote()->text());
    QVERIFY(!iface->state().checked);

    // Space starts recording and the button keeps focus.
    key(&rig.window, Qt::Key_Space);
    QVERIFY(recorder->isRecording());
    QVERIFY(button->hasFocus());
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Panic shortcut: recording"));
    QCOMPARE(iface->text(QAccessible::Description), RecorderButton::prompt());
    // Checked while recording, so assistive technology can tell it is listening.
    QVERIFY(iface->state().checked);

    // While it records, Tab and Shift+Tab are keys like any other: alone they beep and leave the
    // keyboard where it is; with Ctrl, Tab is the new shortcut.
    key(&rig.window, Qt::Key_Tab);
    key(&rig.window, Qt::Key_Backtab, Qt::ShiftModifier);
    // One beep each for Tab and Shift+Tab, and focus stays on the button.
    QCOMPARE(rig.beeps, 2);
    QVERIFY(recorder->isRecording());
    QVERIFY(button->hasFocus());
    key(&rig.window, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!recorder->isRecording());
    // Ctrl+Tab is recorded as whatever RecorderDecision makes of the key, the modifier and a tab
    // character.
    QCOMPARE(rig.f.model->shortcut(),
             RecorderDecision::decide(Qt::Key_Tab, Qt::ControlModifier, "\t").shortcut);
    QVERIFY(button->hasFocus());
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Panic shortcut: Ctrl+Tab"));
    QVERIFY(!iface->state().checked);

    // Return records as well; Escape, whatever comes with it, cancels and keeps the shortcut.
    key(&rig.window, Qt::Key_Return);
    QVERIFY(recorder->isRecording());
    // Shift+Escape still cancels, and the recorded Ctrl+Tab stays.
    key(&rig.window, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(!recorder->isRecording());
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Panic shortcut: Ctrl+Tab"));

    // "Reset" is the next stop; once it has done its work the keyboard is back on the recorder.
    key(&rig.window, Qt::Key_Tab);
    // The reset button is shown, since Ctrl+Tab is not the default, so Tab reaches it next.
    QVERIFY(recorder->resetButton()->hasFocus());
    QCOMPARE(accessible(recorder->resetButton())->text(QAccessible::Description),
             QStringLiteral("Back to Alt+Shift+F"));
    key(&rig.window, Qt::Key_Return);
    QCOMPARE(rig.f.model->shortcut(), Shortcut::defaultShortcut());
    // Reset hides itself, so focus goes back to the recorder button.
    QVERIFY(button->hasFocus());
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Panic shortcut: Alt+Shift+F"));
}

void TestSettingsView::pickersAreOneTabStopWithArrowsInside_data()
{
    QTest::addColumn<bool>("skins");
    QTest::addColumn<QString>("stored");
    // Tabs from the recorder to the group; the choice at the start, in the group's order.
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("chosen");
    // Skins store "arcade", index 5 in the grid, one Tab from the recorder; sounds store "gong",
    // index 10 in the list (off, thunk, bonk, buzzer, beep, scream, uhoh, sadTrombone, slowClap,
    // smash, gong), two Tabs away.
    QTest::newRow("skins") << true << QStringLiteral("arcade") << 1 << 5;
    QTest::newRow("sounds") << false << QStringLiteral("gong") << 2 << 10;
}

void TestSettingsView::pickersAreOneTabStopWithArrowsInside()
{
    QFETCH(bool, skins);
    QFETCH(QString, stored);
    QFETCH(int, tabs);
    QFETCH(int, chosen);
    Rig rig;
    if (skins)
        rig.f.prefs->setButtonSkin(stored);
    else
        rig.f.prefs->setSound(stored);
    SettingsView &view = rig.build();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QList<QAbstractButton *> items;
    if (skins)
        items = QList<QAbstractButton *>(view.skinTiles().begin(), view.skinTiles().end());
    else
        items = QList<QAbstractButton *>(view.soundRows().begin(), view.soundRows().end());
    const auto storedNow = [&] {
        // A skin preference may be unset; that reads as an empty string.
        return skins ? rig.f.prefs->buttonSkin().value_or(QString()) : rig.f.prefs->sound();
    };
    const auto checked = [&] {
        QList<int> on;
        for (int i = 0; i < items.size(); ++i) {
            QAccessibleInterface *iface = accessible(items[i]);
            // Any item that is not a named radio button makes the list {-1}, so every comparison
            // of it fails.
            if (iface->role() != QAccessible::RadioButton || iface->text(QAccessible::Name).isEmpty())
                return QList<int>{-1};
            if (iface->state().checked)
                on << i;
        }
        return on;
    };
    QWidget *window = &rig.window;
    const auto focused = [] { return QApplication::focusWidget(); };

    // A group of radio buttons, the chosen one checked; Tab comes to it and goes on past the rest.
    QCOMPARE(checked(), QList<int>{chosen});
    // Focus set with the Tab reason, so it starts where a Tab user would be and the ring logic
    // sees keyboard use.
    view.recorder()->button()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < tabs; ++i)
        key(window, Qt::Key_Tab);
    QCOMPARE(focused(), items[chosen]);
    // One Tab leaves the whole group: the other items are not stops of their own.
    key(window, Qt::Key_Tab);
    QVERIFY(!items.contains(focused()));
    // Shift+Tab comes back to the chosen item, not the last of the group.
    key(window, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), items[chosen]);

    // The arrows move the keyboard, with its border, and leave the choice alone.
    const int down = skins ? view.skinGrid()->columnCount() : 1;
    QVERIFY(down >= 1);
    key(window, Qt::Key_Down);
    QCOMPARE(focused(), items[chosen + down]);
    QVERIFY(FocusRing::shows(items[chosen + down]));
    QVERIFY(TestSupport::redPixels(items[chosen + down], 40) > 20);
    // Moving the keyboard does not change what is stored.
    QCOMPARE(storedNow(), stored);
    key(window, Qt::Key_Up);
    QCOMPARE(focused(), items[chosen]);
    if (skins) {
        key(window, Qt::Key_Right);
        QCOMPARE(focused(), items[chosen + 1]);
    }
    // End and Home reach the ends, which the page scrolls into view.
    key(window, Qt::Key_End);
    QCOMPARE(focused(), items.last());
    QVERIFY(inView(items.last()));
    key(window, Qt::Key_Home);
    QCOMPARE(focused(), items.first());
    QVERIFY(inView(items.first()));

    // Space and Return pick the one the keyboard is on.
    key(window, Qt::Key_Space);
    QCOMPARE(checked(), QList<int>{0});
    // Space picks the first item: the first skin of allCases() or "off".
    QCOMPARE(storedNow(),
             skins ? ButtonSkin(ButtonSkin::allCases().first()).rawValue() : QStringLiteral("off"));
    // Right in the grid, Down in the list, both land on item 1, which Return then picks.
    key(window, skins ? Qt::Key_Right : Qt::Key_Down);
    key(window, Qt::Key_Return);
    QCOMPARE(checked(), QList<int>{1});
    QCOMPARE(focused(), items[1]);

    // Away and back, Tab comes to the new choice.
    key(window, Qt::Key_Tab);
    key(window, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), items[1]);
}

void TestSettingsView::cardsAndPickersAreNamed()
{
    Rig rig;
    SettingsView &view = rig.build();
    // Each card is a group named by its title, so moving into it says where the keyboard is.
    QStringList cards;
    // Every card on the page is a SettingsPanel, found however deeply it sits.
    for (SettingsPanel *panel : view.findChildren<SettingsPanel *>()) {
        QAccessibleInterface *iface = accessible(panel);
        QCOMPARE(iface->role(), QAccessible::Grouping);
        cards << iface->text(QAccessible::Name);
    }
    // Sorted, so the check holds whatever order the cards are found in.
    std::sort(cards.begin(), cards.end());
    QCOMPARE(cards, (QStringList{"Behavior", "Button skin", "Data", "Notifications", "Panic shortcut",
                                 "Privacy", "Sound", "Updates"}));
    // The look picker is named, and its segments say which is chosen.
    QAccessibleInterface *look = accessible(view.look());
    QCOMPARE(look->text(QAccessible::Name), QStringLiteral("Look"));
    // The first segment, System, is checked, since no look is stored.
    QVERIFY(look->child(0)->state().checked);
    // A sound says what it sounds like.
    QCOMPARE(accessible(view.soundRows().first())->text(QAccessible::Description),
             subtitle(SoundChoice::off));
    // A failure under a control is read out when it shows.
    rig.autostart.fail = true;
    click(view.launchAtLogin());
    // The problem line has the notification role, so it is announced when it appears.
    QCOMPARE(accessible(view.launchProblem())->role(), QAccessible::Notification);
    QCOMPARE(accessible(view.launchProblem())->text(QAccessible::Name), view.launchProblem()->text());
}

// Builds the application object the widgets need and runs every slot; the moc include after it
// supplies the meta-object code for the test class declared in this file.
QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
