// Application icons found through the Icon= key of desktop entries: a name in an icon theme of a
// temporary XDG_DATA_DIRS, an absolute path, and what a broken Icon= falls back to. On X11, where
// the platform's theme looks for icon themes in the XDG data folders, as in a desktop session.
#include "platform/DesktopEntries.h"
#include "platform/DesktopIcons.h"
#include "ui/AppIconCache.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class DesktopIconsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    static void write(const QString &file, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(file));
        out.write(text);
    }

    static void writeImage(const QString &file, QColor colour)
    {
        QDir().mkpath(QFileInfo(file).path());
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(colour);
        QVERIFY2(image.save(file), qPrintable(file));
    }

    void writeEntry(const QString &id, const QString &icon)
    {
        write(path(QStringLiteral("apps/%1.desktop").arg(id)),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%1\nIcon=%2\n")
                  .arg(id, icon)
                  .toUtf8());
    }

    // The colour in the middle of the icon, or an invalid colour for a null icon.
    static QColor centreOf(const QIcon &icon)
    {
        if (icon.isNull())
            return {};
        return icon.pixmap(QSize(32, 32)).toImage().pixelColor(16, 16);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // A theme of our own where the desktop keeps its themes; the theme is looked up from here
        // on the first use of an icon theme, which has not happened yet.
        const QString theme = path(QStringLiteral("share/icons/hicolor"));
        write(theme + QStringLiteral("/index.theme"),
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n\n"
              "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n\n"
              "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nContext=Applications\nType=Scalable\n");
        writeImage(theme + QStringLiteral("/48x48/apps/gx-editor.png"), Qt::red);
        writeImage(theme + QStringLiteral("/48x48/apps/org.example.Fallback.png"), Qt::blue);
        write(theme + QStringLiteral("/scalable/apps/gx-drawing.svg"),
              "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
              "<rect width='48' height='48' fill='#00ff00'/></svg>");
        qputenv("XDG_DATA_DIRS", path(QStringLiteral("share")).toLocal8Bit());

        writeImage(path(QStringLiteral("elsewhere/tool.png")), Qt::yellow);
        write(path(QStringLiteral("elsewhere/corrupt.png")), "not an image");

        writeEntry(QStringLiteral("org.example.Editor"), QStringLiteral("gx-editor"));
        writeEntry(QStringLiteral("org.example.Drawing"), QStringLiteral("gx-drawing"));
        writeEntry(QStringLiteral("org.example.Extension"), QStringLiteral("gx-editor.png"));
        writeEntry(QStringLiteral("org.example.Tool"), path(QStringLiteral("elsewhere/tool.png")));
        writeEntry(QStringLiteral("org.example.Fallback"), path(QStringLiteral("elsewhere/missing.png")));
        writeEntry(QStringLiteral("org.example.Corrupt"), path(QStringLiteral("elsewhere/corrupt.png")));
        writeEntry(QStringLiteral("org.example.Unthemed"), QStringLiteral("no-such-icon"));
        writeEntry(QStringLiteral("org.example.Relative"), QStringLiteral("elsewhere/tool.png"));
        write(path(QStringLiteral("apps/org.example.NoIcon.desktop")),
              "[Desktop Entry]\nType=Application\nName=No icon\nExec=noicon\n");
    }

    void cleanupTestCase() { AppIconCache::setResolver({}); }

    void iconOfApplication_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("colour"); // invalid: the placeholder
        QTest::newRow("theme name") << "org.example.Editor" << QColor(Qt::red);
        QTest::newRow("scalable theme icon") << "org.example.Drawing" << QColor(Qt::green);
        QTest::newRow("theme name with an extension") << "org.example.Extension" << QColor(Qt::red);
        QTest::newRow("absolute path") << "org.example.Tool" << QColor(Qt::yellow);
        // A broken Icon= falls back to the theme's icon named like the desktop id.
        QTest::newRow("missing file, theme icon of the id") << "org.example.Fallback" << QColor(Qt::blue);
        QTest::newRow("not an image") << "org.example.Corrupt" << QColor();
        QTest::newRow("name not in the theme") << "org.example.Unthemed" << QColor();
        QTest::newRow("relative path") << "org.example.Relative" << QColor();
        QTest::newRow("no Icon=") << "org.example.NoIcon" << QColor();
        // An identifier without an entry (a window class) is still asked of the theme.
        QTest::newRow("no entry, theme icon of that name") << "gx-editor" << QColor(Qt::red);
        QTest::newRow("no entry, nothing") << "org.example.Missing" << QColor();
    }

    void iconOfApplication()
    {
        QFETCH(QString, id);
        QFETCH(QColor, colour);
        const DesktopEntries entries({path(QStringLiteral("apps"))});
        QCOMPARE(centreOf(DesktopIcons::forApplication(entries, id)), colour);

        // As the lists show it: the application's icon, or the placeholder when there is none.
        AppIconCache::setResolver(
            [&entries](const QString &bundleID) { return DesktopIcons::forApplication(entries, bundleID); });
        const QIcon shown = AppIconCache::icon(id);
        QCOMPARE(AppIconCache::isPlaceholder(shown), !colour.isValid());
        if (colour.isValid())
            QCOMPARE(centreOf(shown), colour);
        AppIconCache::setResolver({});
    }
};

QTEST_MAIN(DesktopIconsTest)
#include "tst_desktopicons.moc"
