/*
 * Turns an Icon= value, or an application's desktop id, into a QIcon. Absolute paths are loaded as
 * image files and must draw something. Other values are looked up as theme names, retried once
 * without a trailing image extension. forApplication falls back to the theme icon named like the
 * id.
 */
#include "DesktopIcons.h"

#include "DesktopEntries.h"

#include <QDir>
#include <QFileInfo>

namespace {

QIcon themeIcon(const QString &name)
{
    // A relative path is not a theme name, so icons/app.png gives a null icon.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

} // namespace

QIcon DesktopIcons::fromIconKey(const QString &iconKey)
{
    const QString key = iconKey.trimmed();
    if (QDir::isAbsolutePath(key)) {
        if (!QFileInfo(key).isFile())
            return {};
        const QIcon icon(key);
        // An unreadable or broken image gives an icon that draws nothing.
        return !icon.isNull() && !icon.pixmap(QSize(32, 32)).isNull() ? icon : QIcon();
    }
    QIcon icon = themeIcon(key);
    if (icon.isNull()) {
        // Names are to be given without an extension, yet entries with one are common.
        for (const QLatin1String suffix :
             {QLatin1String(".png"), QLatin1String(".svg"), QLatin1String(".xpm")}) {
            if (key.endsWith(suffix, Qt::CaseInsensitive)) {
                // The suffix match ignores case, so app.PNG is retried as app.
                icon = themeIcon(key.chopped(suffix.size()));
                break;
            }
        }
    }
    return icon;
}

QIcon DesktopIcons::forApplication(const DesktopEntries &entries, const QString &id)
{
    if (const std::optional<DesktopEntry> entry = entries.byId(id)) {
        const QIcon icon = fromIconKey(entry->icon);
        if (!icon.isNull())
            return icon;
    }
    return themeIcon(id);
}
