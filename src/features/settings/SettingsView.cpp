/*
 * Builds the settings page as two equal-width columns of cards inside a scrolling page, and wires
 * each control to write into Prefs or to call a service from SettingsServices, any of which may be
 * null. The constructor builds each card through its own panel method, and each method stores its
 * controls in members. The constructor then connects Prefs::changed to syncPreference and calls it
 * once with an empty key, so every preference-backed control starts from the stored values. The
 * skin grid, sound list and Look control get their selection only in syncPreference. The shortcut
 * and update cards also follow their services' signals through showShortcutHint and syncUpdates.
 */
#include "features/settings/SettingsView.h"

#include "app/AppModel.h"
#include "app/StatusItem.h"
#include "features/settings/SettingsDataCard.h"
#include "features/settings/SettingsPanel.h"
#include "features/settings/SettingsText.h"
#include "features/settings/ShortcutRecorder.h"
#include "features/settings/SkinTile.h"
#include "features/settings/SoundRow.h"
#include "models/Prefs.h"
#include "platform/Autostart.h"
#include "services/HotKeyService.h"
#include "services/NotificationService.h"
#include "services/SoundService.h"
#include "services/UpdateService.h"
#include "ui/ChunkyButton.h"
#include "ui/ChunkySegmented.h"
#include "ui/Fonts.h"
#include "ui/GXToggles.h"
#include "ui/KitAccessible.h"
#include "ui/Labels.h"
#include "ui/PageHeader.h"
#include "ui/PageScroll.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Sound text that soundChoiceFromRaw rejects, whether absent or unknown, falls back to thunk, so
// the sound list still gets a choice to mark.
SoundChoice storedSound(const Prefs &prefs)
{
    return soundChoiceFromRaw(prefs.sound()).value_or(SoundChoice::thunk);
}

ThemedLabel *inkText(const QString &text, const QFont &font)
{
    return new ThemedLabel(text, font, Theme::ink);
}

// One of the page's two columns. It asks for no more than its narrowest, so the row shares the
// width equally instead of by what the columns' contents would like.
class PageColumn : public QWidget
{
public:
    PageColumn() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); }
    // The width comes from minimumSizeHint and the height keeps the usual hint. For example, a
    // column whose contents would like 500 but can shrink to 300 hints 300. With both columns at
    // stretch 1, the spare width then splits evenly.
    QSize sizeHint() const override { return {minimumSizeHint().width(), QWidget::sizeHint().height()}; }
};

} // namespace

QString SettingsView::shortcutHint() const
{
    // A null hot-key service counts as neither a portal binding nor a kept key. Whether the key is
    // registered comes from the model, which ShortcutRecorder updates after each registration.
    return SettingsText::shortcutHint(m_model.hotKeyRegistered(),
                                      m_services.hotKeys && m_services.hotKeys->bindsThroughDesktop(),
                                      m_services.hotKeys ? m_services.hotKeys->keptByDesktop() : QString());
}

SettingsView::SettingsView(AppModel &model, SettingsServices services, QWidget *parent)
    : QWidget(parent), m_model(model), m_services(std::move(services))
{
    QVBoxLayout *column = nullptr;
    makePageScroll(this, &column, 26);
    column->addWidget(new PageHeader(QStringLiteral("Settings"), QStringLiteral("Adjust the chaos.")));

    // The shortcut panel is built first because its slab room sets both the card row's spacing and
    // each column's.
    SettingsPanel *shortcut = shortcutPanel();
    // The cards stand 22 apart from edge to edge, their slabs in the gaps.
    const int room = shortcut->slabRoom();
    auto *columns = new CardRow(QBoxLayout::LeftToRight, 22, room);
    auto *leftColumn = new PageColumn;
    auto *rightColumn = new PageColumn;
    leftColumn->setObjectName(QStringLiteral("leftColumn"));
    rightColumn->setObjectName(QStringLiteral("rightColumn"));
    auto *left = new QVBoxLayout(leftColumn);
    auto *right = new QVBoxLayout(rightColumn);
    for (QVBoxLayout *side : {left, right}) {
        side->setContentsMargins(0, 0, 0, 0);
        // Inside a column the layout spacing is 22 minus the slab room, so with a room of 4 the
        // cards sit 18 apart and the slab takes the rest of the 22.
        side->setSpacing(22 - room);
    }
    left->addWidget(shortcut);
    left->addWidget(skinPanel());
    left->addWidget(soundPanel());
    left->addStretch(1);
    right->addWidget(behaviorPanel());
    right->addWidget(updatesPanel());
    right->addWidget(notificationsPanel());
    right->addWidget(privacyPanel());
    // The data card is built here rather than in a panel method. It gets the model and the
    // export-file chooser from the services.
    m_data = new SettingsDataCard(m_model, m_services.chooseExportFile);
    right->addWidget(m_data);
    right->addStretch(1);
    columns->addWidget(leftColumn, 1);
    columns->addWidget(rightColumn, 1);
    column->addLayout(columns);
    column->addStretch(1);

    // This must come after every panel is built, because syncPreference reaches m_skinGrid,
    // m_soundList, m_look and the six switches without null checks. The empty key makes the first
    // call set all of them.
    connect(&m_model.prefs(), &Prefs::changed, this, &SettingsView::syncPreference);
    syncPreference(QString());
}

SettingsPanel *SettingsView::shortcutPanel()
{
    auto *panel = new SettingsPanel(QStringLiteral("Panic shortcut"));
    m_recorder = new ShortcutRecorder(m_model, m_services.hotKeys);
    // The note starts empty and showShortcutHint fills it. m_recorder must exist first, since
    // showShortcutHint also writes the button's hint.
    m_shortcutNote = SettingsPanel::note(QString());
    panel->add(m_recorder);
    panel->add(m_shortcutNote);
    showShortcutHint();
    connect(&m_model, &AppModel::hotKeyRegisteredChanged, this, &SettingsView::showShortcutHint);
    // Only with a hot-key service does the note follow registrationKept, so the hint can name a
    // key the desktop kept binding.
    if (m_services.hotKeys)
        connect(m_services.hotKeys, &HotKeyService::registrationKept, this, &SettingsView::showShortcutHint);
    return panel;
}

void SettingsView::showShortcutHint()
{
    const QString hint = shortcutHint();
    m_shortcutNote->setText(hint);
    // Said with the recorder too, which keeps the keyboard after a recording.
    m_recorder->button()->setHint(hint);
}

SettingsPanel *SettingsView::skinPanel()
{
    auto *panel = new SettingsPanel(QStringLiteral("Button skin"));
    m_skinGrid = new SkinGrid;
    for (const ButtonSkin &skin : ButtonSkin::allCases()) {
        auto *tile = new SkinTile(skin);
        // The skin is captured by value, so each tile stores its own skin. The tiles stay in
        // m_skinTiles in ButtonSkin::allCases order.
        connect(tile, &QAbstractButton::clicked, this, [this, skin] { pickSkin(skin); });
        m_skinGrid->addTile(tile);
        m_skinTiles << tile;
    }
    panel->add(m_skinGrid);
    return panel;
}

SettingsPanel *SettingsView::soundPanel()
{
    auto *panel = new SettingsPanel(QStringLiteral("Sound"));
    m_soundList = new SoundList;
    for (SoundGroup soundGroup : allSoundGroups()) {
        auto *header = new ThemedLabel(rawValue(soundGroup).toUpper(), captionFont(), Theme::dim);
        // Only the first header has no top margin, because m_soundHeaders is still empty then.
        // Later headers get 10 above them.
        m_soundList->addHeader(header, QMargins(10, m_soundHeaders.isEmpty() ? 0 : 10, 0, 0));
        m_soundHeaders << header;
        for (SoundChoice choice : allSoundChoices()) {
            // Every choice is checked against each group in turn, so a choice is listed only under
            // its own group. A choice whose group is not in allSoundGroups gets no row.
            if (group(choice) != soundGroup)
                continue;
            auto *row = new SoundRow(choice);
            connect(row, &QAbstractButton::clicked, this, [this, choice] { pickSound(choice); });
            m_soundList->addRow(row);
            m_soundRows << row;
        }
    }
    panel->add(m_soundList);
    return panel;
}

SettingsPanel *SettingsView::behaviorPanel()
{
    auto *panel = new SettingsPanel(QStringLiteral("Behavior"));
    auto *lookRow = new QHBoxLayout;
    lookRow->addWidget(inkText(QStringLiteral("Look"), Fonts::rounded(13, QFont::DemiBold)));
    lookRow->addStretch(1);
    QStringList labels;
    for (AppearanceOption option : Appearances::all())
        labels << Appearances::label(option);
    m_look = new ChunkySegmented(labels);
    m_look->setAccessibleName(QStringLiteral("Look"));
    lookRow->addWidget(m_look);
    panel->add(lookRow);
    // The segments follow Appearances::all order, so the index maps back through
    // all().value(index). An out-of-range index yields a value-initialised AppearanceOption, which
    // is system. The appearance is stored first, and only then does applyAppearance, when set, act
    // on it.
    connect(m_look, &ChunkySegmented::activated, this, [this](int index) {
        m_model.prefs().setAppearance(Appearances::rawValue(Appearances::all().value(index)));
        if (m_services.applyAppearance)
            m_services.applyAppearance();
    });

    Prefs &prefs = m_model.prefs();
    m_showHUD = new GXSwitch(QStringLiteral("Show toast after the shortcut"));
    connect(m_showHUD, &QAbstractButton::clicked, this, [&prefs](bool on) { prefs.setShowHUD(on); });
    m_autoClose = new GXSwitch(QStringLiteral("Close the tray panel after logging"));
    connect(m_autoClose, &QAbstractButton::clicked, this, [&prefs](bool on) { prefs.setAutoClosePanel(on); });
    m_showCount = new GXSwitch(QStringLiteral("Show today's count in the tray"));
    // Besides storing the choice, this retitles the tray item at once with today's count, when the
    // model has a status item.
    connect(m_showCount, &QAbstractButton::clicked, this, [this](bool on) {
        m_model.prefs().setShowCountInMenuBar(on);
        if (StatusItem *item = m_model.statusItem())
            item->updateTitle(m_model.todayCount());
    });
    m_launchAtLogin = new GXSwitch(QStringLiteral("Launch at login"));
    // This switch is read from the autostart service, not from Prefs, so syncPreference never
    // touches it. Without the service it is disabled and unchecked.
    m_launchAtLogin->setEnabled(m_services.autostart != nullptr);
    m_launchAtLogin->setChecked(m_services.autostart && m_services.autostart->isEnabled());
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, &SettingsView::setLaunchAtLogin);
    m_launchProblem = SettingsPanel::problemNote();
    for (QWidget *w : std::initializer_list<QWidget *>{m_showHUD, m_autoClose, m_showCount, m_launchAtLogin,
                                                       m_launchProblem})
        panel->add(w);
    return panel;
}

void SettingsView::setLaunchAtLogin(bool on)
{
    QString error;
    // Success hides any earlier problem. A missing service or a failed setEnabled falls through to
    // restoring the switch and showing a message.
    if (m_services.autostart && m_services.autostart->setEnabled(on, &error)) {
        m_launchProblem->hide();
        return;
    }
    // The switch shows what the desktop will really do at the next login.
    m_launchAtLogin->setChecked(m_services.autostart && m_services.autostart->isEnabled());
    // An empty error from the service gets the generic text.
    m_launchProblem->setText(error.isEmpty() ? QStringLiteral("Could not change the login item.") : error);
    m_launchProblem->show();
}

SettingsPanel *SettingsView::updatesPanel()
{
    auto *panel = new SettingsPanel(QStringLiteral("Updates"));
    UpdateService *updates = m_services.updates;
    m_automaticUpdates = new GXSwitch(QStringLiteral("Check for updates automatically"));
    connect(m_automaticUpdates, &QAbstractButton::clicked, this, [updates](bool on) {
        if (updates)
            updates->setAutomaticallyChecks(on);
    });
    m_checkNow = new ChunkyButton(QStringLiteral("Check now"), Theme::card, Theme::ink, true);
    connect(m_checkNow, &QAbstractButton::clicked, this, [this, updates] {
        if (!updates)
            return;
        // The window is activated before the check runs, and a missing service makes the button do
        // nothing.
        window()->activateWindow();
        updates->checkForUpdates();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_checkNow);
    row->addStretch(1);
    m_version = new ThemedLabel(QStringLiteral("Version ") + UpdateService::versionString(),
                                Fonts::mono(11, QFont::DemiBold), Theme::dim);
    row->addWidget(m_version);
    // The note is written once. The feed URL is used only when the service exists and is
    // configured, otherwise an empty URL is passed, and the installation kind picks the wording.
    m_updateNote = SettingsPanel::note(
        SettingsText::updateNote(updates && updates->isConfigured() ? updates->feedUrl() : QUrl(),
                                 SettingsText::currentInstallation()));
    panel->add(m_automaticUpdates);
    panel->add(row);
    panel->add(m_updateNote);
    if (updates)
        connect(updates, &UpdateService::automaticallyChecksChanged, this, &SettingsView::syncUpdates);
    syncUpdates();
    return panel;
}

void SettingsView::syncUpdates()
{
    // The && short-circuit keeps m_services.updates from being dereferenced when it is null.
    // Without a configured service both controls are disabled and the switch reads unchecked.
    const bool configured = m_services.updates && m_services.updates->isConfigured();
    m_automaticUpdates->setEnabled(configured);
    m_checkNow->setEnabled(configured);
    m_automaticUpdates->setChecked(configured && m_services.updates->automaticallyChecks());
}

SettingsPanel *SettingsView::notificationsPanel()
{
    auto *panel = new SettingsPanel(QStringLiteral("Notifications"));
    Prefs &prefs = m_model.prefs();
    m_notifyFriday = new GXSwitch(QStringLiteral("Friday report, every Friday at 16:00"));
    connect(m_notifyFriday, &QAbstractButton::clicked, this,
            [&prefs](bool on) { prefs.setNotifyFriday(on); });
    m_notifyRecord = new GXSwitch(QStringLiteral("New personal record"));
    connect(m_notifyRecord, &QAbstractButton::clicked, this,
            [&prefs](bool on) { prefs.setNotifyRecord(on); });
    m_notifyCalm = new GXSwitch(QStringLiteral("Unusually calm day (17:00)"));
    connect(m_notifyCalm, &QAbstractButton::clicked, this, [&prefs](bool on) { prefs.setNotifyCalm(on); });
    m_allowNotifications =
        new ChunkyButton(QStringLiteral("Allow notifications\u2026"), Theme::card, Theme::ink, true);
    NotificationService *notifications = m_services.notifications;
    // The button is a no-op without a notification service. It is aligned left so the panel's
    // layout does not stretch it across the card.
    connect(m_allowNotifications, &QAbstractButton::clicked, this, [notifications] {
        if (notifications)
            notifications->requestAuthorization();
    });
    panel->add(m_notifyFriday);
    panel->add(m_notifyRecord);
    panel->add(m_notifyCalm);
    panel->add(m_allowNotifications);
    panel->layout()->setAlignment(m_allowNotifications, Qt::AlignLeft);
    return panel;
}

SettingsPanel *SettingsView::privacyPanel()
{
    auto *panel = new SettingsPanel(QStringLiteral("Privacy"));
    auto *stack = new QVBoxLayout;
    stack->setSpacing(6);
    auto *heading = new ThemedLabel(QStringLiteral("Your frustration is your business."),
                                    Fonts::rounded(14, QFont::ExtraBold), Theme::ink, true);
    // Only the heading is marked as one for assistive technology; the bullets stay plain labels.
    KitAccessible::markHeading(heading);
    stack->addWidget(heading);
    const QStringList bullets{
        QStringLiteral("Stored only on this computer. No account, no cloud, no telemetry."),
        QStringLiteral("Knows: time, the app you were in, the trigger and note you add."),
        QStringLiteral("Never: window titles, URLs, screenshots, emails or messages."),
        QStringLiteral("Network: an optional update check."),
    };
    for (const QString &bullet : bullets)
        stack->addWidget(new ThemedLabel(QStringLiteral("\u2022 ") + bullet,
                                         Fonts::rounded(12, QFont::Medium), Theme::dim, true));
    panel->add(stack);
    return panel;
}

void SettingsView::pickSkin(ButtonSkin skin)
{
    m_model.prefs().setButtonSkin(skin.rawValue());
    // play() with no argument plays the stored sound, so the new skin is heard with the current
    // sound rather than a chosen one.
    if (m_services.sound)
        m_services.sound->play();
}

void SettingsView::pickSound(SoundChoice choice)
{
    if (m_services.sound)
        m_services.sound->play(choice);
    m_model.prefs().setSound(rawValue(choice));
}

void SettingsView::syncPreference(const QString &key)
{
    const Prefs &prefs = m_model.prefs();
    // An empty key means refresh everything: the constructor calls it that way, and Prefs::changed
    // passes the changed key.
    const bool all = key.isEmpty();
    if (all || key == PrefKey::buttonSkin)
        m_skinGrid->setChosen(ButtonSkin::effective(prefs.buttonSkin()));
    if (all || key == PrefKey::sound)
        m_soundList->setChosen(storedSound(prefs));
    if (all || key == PrefKey::appearance)
        m_look->setSelection(int(Appearances::all().indexOf(Appearances::fromStored(prefs.appearance()))));
    // Each entry binds a PrefKey string by reference and reads its value now, so all six values
    // are read even when only one key changed.
    const std::pair<const QString &, std::pair<GXSwitch *, bool>> switches[] = {
        {PrefKey::showHUD, {m_showHUD, prefs.showHUD()}},
        {PrefKey::autoClosePanel, {m_autoClose, prefs.autoClosePanel()}},
        {PrefKey::showCountInMenuBar, {m_showCount, prefs.showCountInMenuBar()}},
        {PrefKey::notifyFriday, {m_notifyFriday, prefs.notifyFriday()}},
        {PrefKey::notifyRecord, {m_notifyRecord, prefs.notifyRecord()}},
        {PrefKey::notifyCalm, {m_notifyCalm, prefs.notifyCalm()}},
    };
    for (const auto &[switchKey, target] : switches) {
        // setChecked is called only when the state differs. It does not emit clicked, so
        // refreshing a switch never writes the preference back.
        if ((all || key == switchKey) && target.first->isChecked() != target.second)
            target.first->setChecked(target.second);
    }
}
