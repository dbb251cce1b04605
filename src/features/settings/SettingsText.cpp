/*
 * Builds the fixed wording the settings pages show or read out, and maps appearance choices to
 * stored strings and labels. Most functions are pure: they take state already found elsewhere
 * (shortcut registration, program path, update feed, counts) and pick a sentence. installationOf
 * infers a package or source install from where the program lies, and updateNote uses that to
 * choose its advice. Appearances::rawValue and fromStored are inverses, with system as the
 * fallback both ways.
 */
#include "features/settings/SettingsText.h"

#include "models/FileWriter.h"
#include "models/Shortcut.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <algorithm>

namespace SettingsText {

QString shortcutHint(bool registered, bool throughDesktopPortal, const QString &keptByDesktop)
{
    // The check for a binding the desktop keeps must come before the plain success, since both
    // cases have `registered` true.
    if (registered && !keptByDesktop.isEmpty())
        return QStringLiteral("Your desktop keeps %1 for this shortcut. To use the new one, change "
                              "Grumblix's shortcut in your desktop's keyboard settings.")
            .arg(keptByDesktop);
    if (registered)
        return QStringLiteral("Works from any app. No special permission needed.");
    // Reached only when registration failed: a portal failure gets the manual-binding advice, and
    // any other failure gets the taken note.
    if (throughDesktopPortal)
        return QStringLiteral(
            "The desktop did not bind this shortcut. Add a custom shortcut in your "
            "desktop's keyboard settings that runs: xdg-open 'grumblix://log?source=shortcut'");
    return QStringLiteral("That shortcut is taken by something else. Try another.");
}

QString spokenShortcut(const Shortcut &shortcut)
{
    QString key = shortcut.keyLabel;
    // A label of only letters or digits, such as "F5", is spoken as it stands. all_of on an empty
    // range is true, so an empty label also counts as a word.
    const bool word = std::all_of(key.begin(), key.end(), [](QChar c) { return c.isLetterOrNumber(); });
    if (!word) {
        // A symbol on the cap (an arrow, ⇥, ↩): the key's own name, where Qt has one in letters.
        const QString name = QKeySequence(int(shortcut.keyCode)).toString(QKeySequence::PortableText);
        if (!name.isEmpty() &&
            std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            key = name;
    }
    // Modifier symbols come first, then the key, all joined by '+'.
    return (shortcut.modifierSymbols() << key).join(QLatin1Char('+'));
}

QString recorderName(const Shortcut &shortcut, bool recording)
{
    return recording ? QStringLiteral("Panic shortcut: recording")
                     : QStringLiteral("Panic shortcut: ") + spokenShortcut(shortcut);
}

Installation installationOf(const QString &programPath)
{
    // An empty path is treated as a package install.
    if (programPath.isEmpty())
        return Installation::package;
    const QFileInfo program(QDir::cleanPath(programPath));
    const QString path = program.absoluteFilePath();
    // The path must be under /usr/ but not /usr/local/, and its folder must be named grumblix. For
    // example, /usr/lib/grumblix/app is a package, while /usr/bin/grumblix and
    // /usr/local/lib/grumblix/app are source. cleanPath first folds any ".." segments.
    const bool packaged = path.startsWith(QLatin1String("/usr/")) &&
                          !path.startsWith(QLatin1String("/usr/local/")) &&
                          program.absoluteDir().dirName() == QLatin1String("grumblix");
    return packaged ? Installation::package : Installation::source;
}

Installation currentInstallation()
{
    return installationOf(QCoreApplication::applicationFilePath());
}

QString updateNote(const QUrl &feed, Installation installation)
{
    // An invalid feed or one without a host counts as no feed, and the advice then depends on the
    // installation kind.
    if (!feed.isValid() || feed.host().isEmpty()) {
        if (installation == Installation::source)
            return QStringLiteral("This build has no update feed: to update it, pull the new version "
                                  "and run ./scripts/setup.sh run again.");
        return QStringLiteral(
            "This build has no update feed: your package manager keeps Grumblix up to date.");
    }
    return QStringLiteral("Updates come from %1 and are signed, so only genuine builds install. "
                          "The check sends nothing but the app version.")
        .arg(feed.host());
}

QString eraseTitle(qsizetype count)
{
    return QStringLiteral("Erase all %1 incidents?").arg(count);
}

QString exportFailed(const QString &fileName, const QString &reason)
{
    return FileWriter::exportFailureText(fileName, reason);
}

} // namespace SettingsText

namespace Appearances {

const QList<AppearanceOption> &all()
{
    static const QList<AppearanceOption> options{AppearanceOption::system, AppearanceOption::light,
                                                 AppearanceOption::dark};
    return options;
}

QString rawValue(AppearanceOption option)
{
    switch (option) {
    case AppearanceOption::light:
        return QStringLiteral("light");
    case AppearanceOption::dark:
        return QStringLiteral("dark");
    case AppearanceOption::system:
        // A break here sends system on to the shared "system" return below the switch.
        break;
    }
    return QStringLiteral("system");
}

QString label(AppearanceOption option)
{
    switch (option) {
    case AppearanceOption::light:
        return QStringLiteral("Paper");
    case AppearanceOption::dark:
        return QStringLiteral("Night");
    case AppearanceOption::system:
        break;
    }
    return QStringLiteral("System");
}

// Reverses rawValue; an empty or unknown string falls back to system, so every option round-trips.
AppearanceOption fromStored(const QString &raw)
{
    if (raw == QLatin1String("light"))
        return AppearanceOption::light;
    if (raw == QLatin1String("dark"))
        return AppearanceOption::dark;
    return AppearanceOption::system;
}

} // namespace Appearances
