#pragma once

#include <QIcon>
#include <QString>

class DesktopEntries;

// Application icons as the desktop finds them: through the Icon= key of the application's desktop
// entry, the way launchers and task bars show the same application.
class DesktopIcons
{
public:
    // The icon that an Icon= value names: an absolute path is read as an image file, anything else
    // is a name in the icon theme (an image extension left on it is forgiven). Null when that
    // yields no image.
    static QIcon fromIconKey(const QString &iconKey);

    // The icon of the application with the desktop id `id`: its entry's Icon=, else the theme's icon
    // named like the id (also what an id taken from a window class finds). Null when there is
    // neither.
    static QIcon forApplication(const DesktopEntries &entries, const QString &id);
};
