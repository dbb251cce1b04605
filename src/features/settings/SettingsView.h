/*
 * Declares SettingsView, the settings page widget. It holds the model by reference and a copy of
 * the services, builds each card in a private panel method, and exposes every control it creates
 * through getters, all of them set once construction is done.
 */
#pragma once

#include "features/settings/SettingsServices.h"
#include "services/SoundChoice.h"
#include "ui/ButtonSkin.h"

#include <QList>
#include <QWidget>

class AppModel;
class ChunkyButton;
class ChunkySegmented;
class GXSwitch;
class SettingsDataCard;
class SettingsPanel;
class ShortcutRecorder;
class SkinGrid;
class SkinTile;
class SoundList;
class SoundRow;
class ThemedLabel;

// The settings page: every preference in two columns of cards. Each control writes straight
// through to the preferences (or its service) and follows changes made anywhere else.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    // The model is held by reference, so it must outlive the view. The services are moved into
    // m_services.
    SettingsView(AppModel &model, SettingsServices services, QWidget *parent = nullptr);

    // Picking a skin stores it, then plays the current sound.
    void pickSkin(ButtonSkin skin);
    // Picking a sound plays it, then stores it.
    void pickSound(SoundChoice choice);

    // These getters return the child widgets the constructor created, which the page's layouts
    // own. None is null once construction is done.
    ShortcutRecorder *recorder() const { return m_recorder; }
    ThemedLabel *shortcutNote() const { return m_shortcutNote; }
    SkinGrid *skinGrid() const { return m_skinGrid; }
    // The tiles are listed in ButtonSkin::allCases order.
    const QList<SkinTile *> &skinTiles() const { return m_skinTiles; }
    SoundList *soundList() const { return m_soundList; }
    // The rows are listed group by group, in allSoundGroups order, and the headers in the same
    // group order.
    const QList<SoundRow *> &soundRows() const { return m_soundRows; }
    const QList<ThemedLabel *> &soundHeaders() const { return m_soundHeaders; }
    ChunkySegmented *look() const { return m_look; }
    GXSwitch *showHUD() const { return m_showHUD; }
    GXSwitch *autoClose() const { return m_autoClose; }
    GXSwitch *showCount() const { return m_showCount; }
    GXSwitch *launchAtLogin() const { return m_launchAtLogin; }
    ThemedLabel *launchProblem() const { return m_launchProblem; }
    GXSwitch *automaticUpdates() const { return m_automaticUpdates; }
    ChunkyButton *checkNow() const { return m_checkNow; }
    ThemedLabel *versionLabel() const { return m_version; }
    ThemedLabel *updateNote() const { return m_updateNote; }
    GXSwitch *notifyFriday() const { return m_notifyFriday; }
    GXSwitch *notifyRecord() const { return m_notifyRecord; }
    GXSwitch *notifyCalm() const { return m_notifyCalm; }
    ChunkyButton *allowNotifications() const { return m_allowNotifications; }
    SettingsDataCard *dataCard() const { return m_data; }

private:
    QString shortcutHint() const;
    void showShortcutHint();
    SettingsPanel *shortcutPanel();
    SettingsPanel *skinPanel();
    SettingsPanel *soundPanel();
    SettingsPanel *behaviorPanel();
    SettingsPanel *updatesPanel();
    SettingsPanel *notificationsPanel();
    SettingsPanel *privacyPanel();
    void setLaunchAtLogin(bool on);
    // Shows what the preferences hold now (all of them, or the one that changed).
    void syncPreference(const QString &key);
    void syncUpdates();

    AppModel &m_model;
    // Any of these service pointers may be null, and every use in the view checks first.
    SettingsServices m_services;
    ShortcutRecorder *m_recorder = nullptr;
    ThemedLabel *m_shortcutNote = nullptr;
    SkinGrid *m_skinGrid = nullptr;
    QList<SkinTile *> m_skinTiles;
    SoundList *m_soundList = nullptr;
    QList<SoundRow *> m_soundRows;
    QList<ThemedLabel *> m_soundHeaders;
    ChunkySegmented *m_look = nullptr;
    GXSwitch *m_showHUD = nullptr;
    GXSwitch *m_autoClose = nullptr;
    GXSwitch *m_showCount = nullptr;
    GXSwitch *m_launchAtLogin = nullptr;
    // The problem note is shown only after a failed attempt to change the login item, and hidden
    // again after a success.
    ThemedLabel *m_launchProblem = nullptr;
    GXSwitch *m_automaticUpdates = nullptr;
    ChunkyButton *m_checkNow = nullptr;
    ThemedLabel *m_version = nullptr;
    // The update note is written once when the panel is built, and syncUpdates does not change it.
    ThemedLabel *m_updateNote = nullptr;
    GXSwitch *m_notifyFriday = nullptr;
    GXSwitch *m_notifyRecord = nullptr;
    GXSwitch *m_notifyCalm = nullptr;
    ChunkyButton *m_allowNotifications = nullptr;
    SettingsDataCard *m_data = nullptr;
};
