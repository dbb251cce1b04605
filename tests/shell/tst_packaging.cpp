#include "platform/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// What `cmake --install` puts in place, that the desktop's own validators accept it, and what
// `setup.sh uninstall` takes away again.
class PackagingTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;

    // Makes the parent folders first, so deep paths under a fresh temporary home can be written. A
    // failed open fails the running test with the path as its message, but the `QVERIFY2` returns
    // only from this helper. With `executable`, execute for owner, group and others is added to
    // whatever permissions the new file got.
    static void writeFile(const QString &path, const QByteArray &text, bool executable = false)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        file.write(text);
        file.close();
        if (executable)
            QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup |
                                        QFile::ExeOther));
    }

    // A process standing in for Grumblix: a copy of `sleep` at `path`, so the kernel names that file
    // as its program, as it does for the real one.
    static std::unique_ptr<QProcess> standIn(const QString &path)
    {
        // Even when no `sleep` is found or the copy fails, a process object is returned; it was
        // never started, so the caller's check for `Running` is what catches that case.
        auto process = std::make_unique<QProcess>();
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (sleep.isEmpty() || !QFile::copy(sleep, path))
            return process;
        // The copy is made owner read, write and execute, so it can be started from its new path.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Three hundred seconds outlasts every test here, so the process ends only when something
        // ends it or its `QProcess` is destroyed, which kills it.
        process->start(path, {QStringLiteral("300")});
        // Waiting for the start means the caller sees `Running` at once, with no race against
        // process startup.
        process->waitForStarted();
        return process;
    }

    // What `xdg-mime default grumblix.desktop x-scheme-handler/grumblix` (`setup.sh run`) writes into
    // a new mimeapps.list.
    static QByteArray setUpDefault()
    {
        // The list holds this single section and nothing else, so an uninstall that removes the
        // handler should remove the whole file (the "only the set-up's default" row expects it
        // gone).
        return "\n[Default Applications]\nx-scheme-handler/grumblix=grumblix.desktop\n";
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A missing file reads as an empty array, which equals the empty array the URL-handler
        // test expects for a deleted list.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs `setup.sh uninstall` for the user whose home is `home`, with `environment` on top of this
    // process's; its exit code goes to `exitCode`, its output is returned.
    static QString uninstall(const QString &home, const QHash<QString, QString> &environment, int *exitCode)
    {
        QProcess script;
        // Starts from this process's full environment; the tests change only the variables they
        // name.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // `HOME` is always overridden, so every path the script derives from the home lands in the
        // temporary root.
        env.insert(QStringLiteral("HOME"), home);
        for (auto it = environment.begin(); it != environment.end(); ++it) {
            // A null value removes the variable, so a row can make the script see it unset; an
            // empty but non-null string would instead set it to empty.
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        script.setProcessEnvironment(env);
        // Merged channels put the script's error output into the returned text, which the tests
        // print on failure and match with `startsWith`.
        script.setProcessChannelMode(QProcess::MergedChannels);
        // The script path is built from a build-time macro naming the source tree, so the test
        // runs the script as it stands in the sources.
        script.start(QStringLiteral(GRUMBLIX_SOURCE_DIR "/scripts/setup.sh"), {QStringLiteral("uninstall")});
        // After a crash, `exitStatus` is not `NormalExit`, and `-1` is reported instead of a
        // meaningless exit code.
        script.waitForFinished(60000);
        *exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
        return QString::fromLocal8Bit(script.readAll());
    }

    // Same shape as `uninstall`, but with this process's environment left as it is.
    static QString exec(const QString &program, const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForFinished(60000);
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

private Q_SLOTS:
    // Runs once before every test. If the install fails, QTest skips all the test functions, since
    // none of them can pass without the installed tree.
    void initTestCase()
    {
        int code = 0;
        // `GRUMBLIX_BINARY_DIR` is the build folder given at compile time; `--prefix` sends the
        // files into the temporary folder instead of a system location.
        const QString output = exec(QStringLiteral("cmake"),
                                    {QStringLiteral("--install"), QStringLiteral(GRUMBLIX_BINARY_DIR),
                                     QStringLiteral("--prefix"), m_prefix.path()},
                                    &code);
        QVERIFY2(code == 0, qPrintable(output));
    }

    void installsEverything_data()
    {
        // Each row is a path relative to the prefix, joined to it in the test.
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << "bin/grumblix";
        QTest::newRow("program proper") << "libexec/grumblix/grumblix-app";
        QTest::newRow("desktop entry") << "share/applications/grumblix.desktop";
        QTest::newRow("icon") << "share/icons/hicolor/scalable/apps/grumblix.svg";
        QTest::newRow("metainfo") << "share/metainfo/app.grumblix.Grumblix.metainfo.xml";
    }

    void installsEverything()
    {
        QFETCH(QString, path);
        // `m_prefix.filePath` joins the prefix and the row's path, e.g.
        // `<prefix>/share/applications/grumblix.desktop`.
        QVERIFY2(QFile::exists(m_prefix.filePath(path)), qPrintable(path));
    }

    void desktopEntryHandlesTheUrlScheme()
    {
        QFile file(m_prefix.filePath(QStringLiteral("share/applications/grumblix.desktop")));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Lines are split on newline and compared whole, so trailing spaces or a different
        // placeholder after the path would fail the check.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The absolute path: ~/.local/bin is not on PATH until the next login.
        QVERIFY2(lines.contains(
                     QStringLiteral("Exec=%1 %u").arg(m_prefix.filePath(QStringLiteral("bin/grumblix")))),
                 qPrintable(lines.filter(QStringLiteral("Exec=")).join(QLatin1Char(' '))));
        // The trailing semicolon is part of the exact line expected.
        QVERIFY(lines.contains(QStringLiteral("MimeType=x-scheme-handler/grumblix;")));
        QVERIFY(lines.contains(QStringLiteral("Icon=grumblix")));
    }

    void autostartNamesTheInstalledLauncher()
    {
        // `launcherFor` is given the inner program's installed path and must answer the launcher
        // in the same prefix: `<prefix>/libexec/grumblix/grumblix-app` gives
        // `<prefix>/bin/grumblix`.
        QCOMPARE(
            XdgAutostart::launcherFor(m_prefix.filePath(QStringLiteral("libexec/grumblix/grumblix-app"))),
            m_prefix.filePath(QStringLiteral("bin/grumblix")));
    }

    void uninstallTakesOnlyTheUserInstall_data()
    {
        QTest::addColumn<bool>("userInstall"); // what `run` installs, its program running
        QTest::addColumn<QString>("entry");    // the autostart entry's program lines; {prefix} is ~/.local
        QTest::addColumn<bool>("entryRemoved");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("configHome"); // $XDG_CONFIG_HOME; the entry is under ~/.config
        // `{home}` is a placeholder, replaced in the test body once each row's temporary home
        // exists.
        const QString home = QStringLiteral("{home}/.config");
        const QString removed = QStringLiteral("Grumblix is removed.");
        const QString nothing = QStringLiteral("Nothing to remove: Grumblix is not installed for this user");
        // The entry names a program under `/usr`, outside the user's prefix, so it must stay and
        // the script must report that nothing is installed.
        QTest::newRow("only the package") << false << "Exec=/usr/bin/grumblix\nTryExec=/usr/bin/grumblix\n"
                                          << false << nothing << home;
        QTest::newRow("user install and its entry")
            << true << "Exec={prefix}/bin/grumblix\nTryExec={prefix}/bin/grumblix\n"
            << true << removed << home;
        // A relative path counts as unset, for the program and this script alike.
        QTest::newRow("user install and its entry, XDG_CONFIG_HOME relative")
            << true << "Exec={prefix}/bin/grumblix\nTryExec={prefix}/bin/grumblix\n"
            << true << removed << QStringLiteral(".config");
        // A user install exists, but the entry names a program under `/usr`, so the install goes
        // and the entry stays.
        QTest::newRow("user install, the entry an older package wrote")
            << true << "Exec=/usr/libexec/grumblix/grumblix-app\nTryExec=/usr/libexec/grumblix/grumblix-app\n"
            << false << removed << home;
        // No installed files, only an entry naming the libexec path inside `~/.local`; that entry
        // alone makes the script remove it and report a removal.
        QTest::newRow("only the entry of an older user install")
            << false << "Exec={prefix}/libexec/grumblix/grumblix-app\n"
            << true << removed << home;
        // A null entry writes no autostart file, and the check afterwards expects none to exist.
        QTest::newRow("nothing at all") << false << QString() << false << nothing << home;
    }

    void uninstallTakesOnlyTheUserInstall()
    {
        QFETCH(bool, userInstall);
        QFETCH(QString, entry);
        QFETCH(bool, entryRemoved);
        QFETCH(QString, says);
        QFETCH(QString, configHome);
        // Each row gets its own root, so no files or processes carry over between rows.
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        // This is the prefix that `{prefix}` in the entry rows is replaced with.
        const QString prefix = home + QStringLiteral("/.local");
        // The entry is always put under `~/.config`, also in the relative row, since a relative
        // `XDG_CONFIG_HOME` counts as unset.
        const QString autostart = home + QStringLiteral("/.config/autostart/grumblix.desktop");
        // An empty or null entry writes no autostart file at all.
        if (!entry.isEmpty())
            writeFile(autostart, "[Desktop Entry]\nType=Application\nName=Grumblix\n" +
                                     QString(entry).replace(QStringLiteral("{prefix}"), prefix).toUtf8());
        // What is not the program's stays: the incidents, and other programs in ~/.local.
        const QStringList kept{QStringLiteral("/share/Grumblix/Grumblix.store"), QStringLiteral("/bin/other"),
                               QStringLiteral("/share/applications/other.desktop")};
        // The store lives under `share/Grumblix`, which differs from the installed
        // `share/grumblix` only in case, so these files survive only if the script tells the two
        // apart.
        for (const QString &file : kept)
            writeFile(prefix + file, "kept");
        const QStringList installed{QStringLiteral("/bin/grumblix"),
                                    QStringLiteral("/share/applications/grumblix.desktop"),
                                    QStringLiteral("/share/grumblix/sounds/narrator-01-noted.wav"),
                                    QStringLiteral("/share/icons/hicolor/scalable/apps/grumblix.svg"),
                                    QStringLiteral("/share/metainfo/app.grumblix.Grumblix.metainfo.xml")};
        std::unique_ptr<QProcess> user;
        if (userInstall) {
            // Only the files under `/bin/` are made executable, as an install makes them.
            for (const QString &file : installed)
                writeFile(prefix + file, "installed", file.startsWith(QLatin1String("/bin/")));
            user = standIn(prefix + QStringLiteral("/libexec/grumblix/grumblix-app"));
            QCOMPARE(user->state(), QProcess::Running);
        }
        // A packaged Grumblix of this user, running from outside ~/.local.
        const std::unique_ptr<QProcess> packaged =
            standIn(root.filePath(QStringLiteral("usr/libexec/grumblix/grumblix-app")));
        QCOMPARE(packaged->state(), QProcess::Running);

        int code = 0;
        // `configHome` is a local copy, changed in place. The `.config` row has no placeholder and
        // passes through as a relative path.
        const QString output = uninstall(
            home, {{QStringLiteral("XDG_CONFIG_HOME"), configHome.replace(QStringLiteral("{home}"), home)}},
            &code);
        // The script must exit with zero also when nothing was installed; only the first line of
        // its output differs.
        QVERIFY2(code == 0, qPrintable(output));
        QVERIFY2(output.startsWith(says), qPrintable(output));

        // Still running half a second later: it was not sent a signal that ends it.
        QVERIFY2(!packaged->waitForFinished(500) && packaged->state() == QProcess::Running,
                 "the packaged Grumblix was ended");
        if (user) {
            QVERIFY2(user->state() == QProcess::NotRunning || user->waitForFinished(5000),
                     "the Grumblix of the user install still runs");
        }
        // The entry should exist afterwards only if one was written and the row keeps it: "only
        // the package" gives `true && !false`, so it exists; "user install and its entry" gives
        // `true && !true`, so it is gone.
        QCOMPARE(QFile::exists(autostart), !entry.isEmpty() && !entryRemoved);
        for (const QString &file : installed)
            QVERIFY2(!QFile::exists(prefix + file), qPrintable(file));
        QVERIFY(!QFileInfo::exists(prefix + QStringLiteral("/libexec/grumblix")));
        // Everything in `kept` must survive in every row, including rows with no user install.
        for (const QString &file : kept)
            QVERIFY2(QFile::exists(prefix + file), qPrintable(file));
    }

    void uninstallForgetsTheUrlHandler_data()
    {
        QTest::addColumn<bool>("userInstall");
        // When true, a file of the same name is written under the `XDG_DATA_DIRS` folder the
        // script is given.
        QTest::addColumn<bool>("packaged");      // a packaged grumblix.desktop in XDG_DATA_DIRS
        QTest::addColumn<QString>("configHome"); // under the home; empty: XDG_CONFIG_HOME unset
        QTest::addColumn<QString>("list");       // the mimeapps.list's path under the home
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after"); // null: the list is gone
        const QString config = QStringLiteral(".config/mimeapps.list");
        // The program's handler sits among other types in both sections. `othersKept` is the same
        // text with just those two lines gone and the blank line between the sections kept.
        const QByteArray others("[Default Applications]\ntext/html=firefox.desktop\n"
                                "x-scheme-handler/grumblix=grumblix.desktop\n\n"
                                "[Added Associations]\ntext/plain=org.gnome.gedit.desktop;\n"
                                "x-scheme-handler/grumblix=grumblix.desktop;\n"
                                "x-scheme-handler/mailto=thunderbird.desktop;\n");
        const QByteArray othersKept("[Default Applications]\ntext/html=firefox.desktop\n\n"
                                    "[Added Associations]\ntext/plain=org.gnome.gedit.desktop;\n"
                                    "x-scheme-handler/mailto=thunderbird.desktop;\n");
        // Another desktop entry handles the same scheme; the list must come out byte for byte the
        // same.
        const QByteArray theirs("[Default Applications]\nx-scheme-handler/grumblix=my-logger.desktop\n"
                                "[Added Associations]\nx-scheme-handler/grumblix=my-logger.desktop;\n");
        // A null expected value: a list holding only the set-up's default is deleted, not left
        // empty.
        QTest::newRow("only the set-up's default")
            << true << false << QString() << config << setUpDefault() << QByteArray();
        QTest::newRow("beside other types, in both sections")
            << true << false << QString() << config << others << othersKept;
        QTest::newRow("another program's default stays")
            << true << false << QString() << config << theirs << theirs;
        // In a semicolon list, only the program's desktop id goes; the other id and its trailing
        // semicolon stay.
        QTest::newRow("beside another handler")
            << true << false << QString() << config
            << QByteArray(
                   "[Added Associations]\nx-scheme-handler/grumblix=my-logger.desktop;grumblix.desktop;\n")
            << QByteArray("[Added Associations]\nx-scheme-handler/grumblix=my-logger.desktop;\n");
        // The path is relative to the home, and the test body joins it with the home to set
        // `XDG_CONFIG_HOME` absolutely.
        QTest::newRow("XDG_CONFIG_HOME elsewhere")
            << true << false << QStringLiteral("dotfiles/config")
            << QStringLiteral("dotfiles/config/mimeapps.list") << others << othersKept;
        // The list sits in `~/.local/share/applications`, and the script must clean that location
        // too.
        QTest::newRow("the older list in the applications folder")
            << true << false << QString() << QStringLiteral(".local/share/applications/mimeapps.list")
            << others << othersKept;
        // Without a current user install, the handler lines are still removed.
        QTest::newRow("left by an earlier user install")
            << false << false << QString() << config << others << othersKept;
        // A packaged desktop file of the same name means the association is the package's, so the
        // list stays as it was.
        QTest::newRow("the package's, without a user install")
            << false << true << QString() << config << others << others;
    }

    void uninstallForgetsTheUrlHandler()
    {
        QFETCH(bool, userInstall);
        QFETCH(bool, packaged);
        QFETCH(QString, configHome);
        QFETCH(QString, list);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir root;
        // Every row gets its own root, so its home and data folder start empty.
        const QString home = root.filePath(QStringLiteral("home"));
        const QString dataDir = root.filePath(QStringLiteral("usr/share"));
        if (packaged)
            writeFile(dataDir + QStringLiteral("/applications/grumblix.desktop"), "[Desktop Entry]\n");
        // Only the presence of this file matters here; its content is a placeholder.
        if (userInstall)
            writeFile(home + QStringLiteral("/.local/share/applications/grumblix.desktop"), "installed");
        // The list is written at the row's path under the home, in whichever location the row
        // tests.
        writeFile(home + QLatin1Char('/') + list, before);
        // With XDG_CONFIG_HOME elsewhere, ~/.config is not this user's configuration.
        const QString unused = home + QStringLiteral("/.config/mimeapps.list");
        // Only when `XDG_CONFIG_HOME` is moved, a list holding the set-up's default goes into
        // `~/.config`. It must come out unchanged, showing that the script edits only the
        // configured folder's list.
        if (!configHome.isEmpty())
            writeFile(unused, setUpDefault());

        int code = 0;
        const QString output =
            uninstall(home,
                      {{QStringLiteral("XDG_CONFIG_HOME"),
                        configHome.isEmpty() ? QString() : home + QLatin1Char('/') + configHome},
                       {QStringLiteral("XDG_DATA_HOME"), QString()},
                       {QStringLiteral("XDG_DATA_DIRS"), dataDir}},
                      &code);
        QVERIFY2(code == 0, qPrintable(output));
        // The list exists afterwards exactly when the row expects content.
        QCOMPARE(QFile::exists(home + QLatin1Char('/') + list), !after.isNull());
        // For a deleted list, `readFile` gives an empty array, compared against an empty expected
        // value.
        QCOMPARE(readFile(home + QLatin1Char('/') + list), after.isNull() ? QByteArray() : after);
        if (!configHome.isEmpty())
            QCOMPARE(readFile(unused), setUpDefault());
    }

    void validatorsAccept_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop-file-validate")
            << "desktop-file-validate"
            << QStringList{m_prefix.filePath("share/applications/grumblix.desktop")};
        // `--no-net` keeps `appstreamcli` from making network checks, so the result does not
        // depend on a connection.
        QTest::newRow("appstreamcli")
            << "appstreamcli"
            << QStringList{"validate", "--no-net",
                           m_prefix.filePath("share/metainfo/app.grumblix.Grumblix.metainfo.xml")};
    }

    void validatorsAccept()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // Machines without the validator skip the row rather than fail it.
        if (QStandardPaths::findExecutable(program).isEmpty())
            QSKIP("validator not installed");
        int code = 0;
        const QString output = exec(program, arguments, &code);
        // A validator that reports problems exits non-zero, and its merged output becomes the
        // failure message.
        QVERIFY2(code == 0, qPrintable(output));
    }
};

// Runs the test object under a `QCoreApplication`, with no widgets needed.
QTEST_GUILESS_MAIN(PackagingTest)
#include "tst_packaging.moc"
