/*
 * Checks XdgAutostart, which turns start at login on and off through a desktop entry. setEnabled
 * writes or removes the file, and isEnabled reads the file's presence and its [Desktop Entry]
 * keys. execValue escapes a path for Exec, and launcherFor finds the public launcher for the
 * installed program. entryText builds the entry, and updateEarlierEntry rewrites only an unmarked
 * entry this copy wrote. The read and write helpers work on the files directly, so each test sees
 * exactly the bytes on disk.
 */
#include "platform/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// A missing or unreadable file reads as empty bytes, the same as an empty file.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, so writing an entry also makes the autostart folder. A failing
// QVERIFY here leaves only this helper; the failure is recorded and the calling test goes on.
void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// Start at login through $XDG_CONFIG_HOME/autostart/grumblix.desktop, in a temporary folder.
class TestXdgAutostart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenReportedAndRemoved();
    void stateIsReadFromTheFile_data();
    void stateIsReadFromTheFile();
    void execQuotesTheRealPath_data();
    void execQuotesTheRealPath();
    void unwritableFolderReportsWhy_data();
    void unwritableFolderReportsWhy();
    void entryNamesThePublicLauncher_data();
    void entryNamesThePublicLauncher();
    void launcherOfThisBuild();
    void anEarlierEntryOfThisCopyIsUpdated_data();
    void anEarlierEntryOfThisCopyIsUpdated();
};

void TestXdgAutostart::writtenReportedAndRemoved()
{
    QTemporaryDir config;
    // The first argument serves as $XDG_CONFIG_HOME, and the second is the launcher the entry
    // names.
    XdgAutostart autostart(config.path(), QStringLiteral("/opt/grumblix/bin/grumblix"));
    QCOMPARE(autostart.filePath(), config.path() + QStringLiteral("/autostart/grumblix.desktop"));
    QVERIFY(!autostart.isEnabled());

    QString error;
    QVERIFY(autostart.setEnabled(true, &error)); // creates the autostart folder too
    QVERIFY(error.isEmpty());
    QVERIFY(autostart.isEnabled());
    const QByteArray entry = read(autostart.filePath());
    // The header must be the first line, and each key is matched with its surrounding newlines so
    // that it stands on a line of its own.
    QVERIFY(entry.startsWith("[Desktop Entry]\n"));
    QVERIFY(entry.contains("\nType=Application\n"));
    // Marked as a start at login, which waits for a tray that comes up with the session.
    QVERIFY(entry.contains("\nExec=/opt/grumblix/bin/grumblix --autostart\n"));
    // Skipped at login once the program is uninstalled.
    QVERIFY(entry.contains("\nTryExec=/opt/grumblix/bin/grumblix\n"));

    QVERIFY(autostart.setEnabled(false, &error));
    QVERIFY(!QFile::exists(autostart.filePath()));
    QVERIFY(!autostart.isEnabled());
    // Turning off what is already off is no failure.
    QVERIFY(autostart.setEnabled(false, &error));
}

void TestXdgAutostart::stateIsReadFromTheFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("enabled");
    // A present file means on, unless a key in its [Desktop Entry] group turns it off.
    QTest::newRow("plain entry") << QByteArray("[Desktop Entry]\nType=Application\nExec=grumblix\n") << true;
    QTest::newRow("hidden by the desktop")
        << QByteArray("[Desktop Entry]\nExec=grumblix\nHidden=true\n") << false;
    QTest::newRow("turned off in GNOME")
        << QByteArray("[Desktop Entry]\nExec=grumblix\nX-GNOME-Autostart-enabled=false\n") << false;
    // Hidden counts only inside [Desktop Entry]; the same key under an action group is ignored.
    QTest::newRow("Hidden in another group does not count")
        << QByteArray("[Desktop Entry]\nExec=grumblix\n[Desktop Action x]\nHidden=true\n") << true;
    // An empty file still exists, so it reads as on.
    QTest::newRow("empty file") << QByteArray() << true;
}

void TestXdgAutostart::stateIsReadFromTheFile()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, enabled);
    QTemporaryDir config;
    XdgAutostart autostart(config.path(), QStringLiteral("/usr/bin/grumblix"));
    write(autostart.filePath(), text);
    QCOMPARE(autostart.isEnabled(), enabled);
    // Turning it on again replaces the desktop's "off" with a working entry.
    QString error;
    // Whatever the row wrote, switching on must end with isEnabled true, so a Hidden or
    // GNOME-disabled entry gets rewritten.
    QVERIFY(autostart.setEnabled(true, &error));
    QVERIFY(autostart.isEnabled());
}

void TestXdgAutostart::execQuotesTheRealPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/grumblix") << QStringLiteral("/usr/bin/grumblix");
    // A space needs double quotes around the whole path.
    QTest::newRow("space") << QStringLiteral("/home/a b/grumblix")
                           << QStringLiteral("\"/home/a b/grumblix\"");
    // Escaping comes in two layers: inside the quotes, $ and " each get a backslash, and the key's
    // string escaping then doubles that backslash. So $ comes out as \\$ and " as \\".
    QTest::newRow("dollar and quote") << QStringLiteral("/x/$y\"z") << QStringLiteral("\"/x/\\\\$y\\\\\"z\"");
    // A backslash doubles in each layer, so one becomes four.
    QTest::newRow("backslash") << QStringLiteral("/x\\y") << QStringLiteral("\"/x\\\\\\\\y\"");
    // % needs no quotes but is doubled, since %% stands for a literal percent sign in Exec.
    QTest::newRow("percent") << QStringLiteral("/opt/100%/grumblix") << QStringLiteral("/opt/100%%/grumblix");
}

void TestXdgAutostart::execQuotesTheRealPath()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(XdgAutostart::execValue(path), exec);
}

void TestXdgAutostart::unwritableFolderReportsWhy_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    // A read-only folder stops a normal user; a file where the folder should be stops root as well.
    QTest::newRow("read-only autostart folder") << true;
    QTest::newRow("a file in the folder's place") << false;
}

void TestXdgAutostart::unwritableFolderReportsWhy()
{
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("root writes into read-only folders; the other row covers root");
    QTemporaryDir config;
    const QString folder = config.filePath(QStringLiteral("autostart"));
    XdgAutostart autostart(config.path(), QStringLiteral("/usr/bin/grumblix"));
    QString error;
    // A working entry is made first, and then the folder is made read-only so that removing the
    // entry fails.
    if (readOnlyFolder) {
        // An entry that is on stays on when it cannot be removed, and says why.
        QVERIFY(autostart.setEnabled(true, &error));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(!autostart.setEnabled(false, &error));
        QVERIFY2(error.contains(QLatin1String("autostart")), qPrintable(error));
        QVERIFY(autostart.isEnabled());
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The file is removed with write access restored, and then the folder is locked again. The
        // switch-on below thus meets a read-only folder with no entry in it.
        QVERIFY(QFile::remove(autostart.filePath()));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else {
        // A plain file named autostart makes the folder impossible to create, even for root.
        write(folder, "not a folder");
    }
    error.clear();
    QVERIFY(!autostart.setEnabled(true, &error));
    QVERIFY2(error.contains(QLatin1String("autostart")), qPrintable(error));
    QVERIFY(!autostart.isEnabled());
    // Gives write access back so that QTemporaryDir can remove the tree.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestXdgAutostart::entryNamesThePublicLauncher_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QString>("launcher");
    const QString userProgram = QStringLiteral(".local/libexec/grumblix/grumblix-app");
    // The launcher that sits beside the program in the build folder is taken.
    QTest::newRow("build folder") << QStringLiteral("build/src/shell/grumblix-app")
                                  << QStringList{QStringLiteral("build/src/shell/grumblix")} << QStringList()
                                  << QStringLiteral("build/src/shell/grumblix");
    // From .local/libexec/grumblix/grumblix-app, two folders up is .local, so the launcher looked
    // for is .local/bin/grumblix.
    QTest::newRow("user install") << userProgram << QStringList{QStringLiteral(".local/bin/grumblix")}
                                  << QStringList() << QStringLiteral(".local/bin/grumblix");
    QTest::newRow("package") << QStringLiteral("usr/libexec/grumblix/grumblix-app")
                             << QStringList{QStringLiteral("usr/bin/grumblix")} << QStringList()
                             << QStringLiteral("usr/bin/grumblix");
    // Without a launcher to name, the entry still starts this program.
    QTest::newRow("launcher missing") << userProgram << QStringList() << QStringList() << userProgram;
    // A launcher file without execute bits is passed over.
    QTest::newRow("launcher not executable")
        << userProgram << QStringList() << QStringList{QStringLiteral(".local/bin/grumblix")} << userProgram;
    // Placing a file inside it turns grumblix into a folder.
    QTest::newRow("a folder in the launcher's place")
        << userProgram << QStringList() << QStringList{QStringLiteral(".local/bin/grumblix/x")}
        << userProgram;
    // Only the libexec/grumblix layout has its launcher two folders up.
    QTest::newRow("another grumblix two folders up")
        << QStringLiteral("opt/tools/grumblix-app") << QStringList{QStringLiteral("bin/grumblix")}
        << QStringList() << QStringLiteral("opt/tools/grumblix-app");
}

void TestXdgAutostart::entryNamesThePublicLauncher()
{
    QFETCH(QString, program);
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, launcher);
    QTemporaryDir root;
    // Writes a small script at the path, folders included. Execute bits for everyone are added
    // only when asked; the owner always gets read and write.
    const auto place = [&root](const QString &path, bool executable) {
        write(root.filePath(path), "#!/bin/sh\n");
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(root.filePath(path), permissions));
    };
    place(program, true);
    for (const QString &path : executables)
        place(path, true);
    for (const QString &path : plainFiles)
        place(path, false);

    const QString expected = root.filePath(launcher);
    // launcherFor must find the expected path, and the entry built from it must name that path in
    // both Exec, with --autostart, and TryExec.
    QCOMPARE(XdgAutostart::launcherFor(root.filePath(program)), expected);
    const QByteArray entry = XdgAutostart::entryText(XdgAutostart::launcherFor(root.filePath(program)));
    QVERIFY2(entry.contains("\nExec=" + expected.toUtf8() + " --autostart\n"), entry.constData());
    QVERIFY2(entry.contains("\nTryExec=" + expected.toUtf8() + '\n'), entry.constData());
}

void TestXdgAutostart::launcherOfThisBuild()
{
    // GRUMBLIX_BINARY_DIR is this build's folder; the test runs only where the program has been
    // built there.
    const QString program = QStringLiteral(GRUMBLIX_BINARY_DIR "/src/shell/grumblix-app");
    if (!QFile::exists(program))
        QSKIP("the program is not built in this build folder");
    QCOMPARE(XdgAutostart::launcherFor(program), QStringLiteral(GRUMBLIX_BINARY_DIR "/src/shell/grumblix"));
}

void TestXdgAutostart::anEarlierEntryOfThisCopyIsUpdated_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("updated");
    const QString launcher = QStringLiteral("/opt/grumblix/bin/grumblix");
    // entryText with false gives the unmarked form, the only form that gets rewritten.
    QTest::newRow("as an earlier version wrote it") << XdgAutostart::entryText(launcher, false) << true;
    QTest::newRow("already marked") << XdgAutostart::entryText(launcher) << false;
    // The user's own changes, and another copy's entry, stay as they are.
    QTest::newRow("edited by the user")
        << XdgAutostart::entryText(launcher, false) + "X-GNOME-Autostart-Delay=5\n"
        << false;
    // It names another launcher, so it belongs to another copy and is kept.
    QTest::newRow("another copy's") << XdgAutostart::entryText(QStringLiteral("/usr/bin/grumblix"), false)
                                    << false;
}

void TestXdgAutostart::anEarlierEntryOfThisCopyIsUpdated()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, updated);
    const QString launcher = QStringLiteral("/opt/grumblix/bin/grumblix");
    QTemporaryDir config;
    XdgAutostart autostart(config.path(), launcher);
    write(autostart.filePath(), entry);
    // The file either becomes exactly the current entry or keeps every byte it had.
    autostart.updateEarlierEntry();
    QCOMPARE(read(autostart.filePath()), updated ? XdgAutostart::entryText(launcher) : entry);
}

QTEST_APPLESS_MAIN(TestXdgAutostart)
#include "tst_xdgautostart.moc"
