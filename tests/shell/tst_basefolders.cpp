/*
 * Checks that every default path the program derives uses an XDG variable only when its value is
 * absolute, and otherwise falls back to the usual folder under HOME. It also checks that
 * BaseFolders::settleEnvironment leaves only usable values for the toolkit and child programs.
 * initTestCase records the touched variables. cleanup restores or unsets each one after every row,
 * so each row starts from the same environment.
 */
#include "app/AppModel.h"
#include "features/report/ReportFiles.h"
#include "models/BaseFolders.h"
#include "models/Prefs.h"
#include "platform/DesktopEntries.h"
#include "platform/RuntimeFolder.h"
#include "platform/XdgAutostart.h"
#include "services/SoundService.h"
#include "shell/WindowManager.h"

#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

const QStringList homeVariables{QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_CONFIG_HOME"),
                                QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_STATE_HOME"),
                                QStringLiteral("XDG_RUNTIME_DIR")};

} // namespace

// Every folder the program derives from the XDG variables, and what the toolkit and the programs
// it starts find, follow the base directory rules: a relative path counts as unset.
class TestBaseFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // A null value means the variable was unset at the start, so cleanup unsets it instead of
    // setting it to empty.
    QHash<QString, QByteArray> m_saved;

    QString home() const { return m_root.filePath(QStringLiteral("home")); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &name : homeVariables + QStringList{"HOME", "TMPDIR", "XDG_DATA_DIRS"})
            m_saved.insert(name, qgetenv(qPrintable(name)));
        QVERIFY(QDir().mkpath(home()));
    }

    void cleanup()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(qPrintable(it.key()));
            else
                qputenv(qPrintable(it.key()), it.value());
        }
    }

    void everyDerivedFolderFollowsTheRules_data()
    {
        QTest::addColumn<QString>("value"); // of every XDG_*_HOME and XDG_RUNTIME_DIR: %1 is the root
        QTest::addColumn<bool>("used");
        QTest::newRow("absolute") << QStringLiteral("%1/xdg") << true;
        QTest::newRow("relative") << QStringLiteral("xdg") << false;
        // The root path inside does not help: the leading "./" makes the value relative.
        QTest::newRow("relative, dotted") << QStringLiteral("./%1/xdg") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void everyDerivedFolderFollowsTheRules()
    {
        QFETCH(QString, value);
        QFETCH(bool, used);
        const auto given = [&](const QString &name) {
            // The empty row sets every variable to an empty string. The others give root/xdg/NAME,
            // or a relative equivalent.
            return value.isEmpty() ? QString() : value.arg(m_root.path()) + QLatin1Char('/') + name;
        };
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("TMPDIR", QFile::encodeName(m_root.path()));
        for (const QString &name : homeVariables)
            qputenv(qPrintable(name), QFile::encodeName(given(name)));
        // The relative "share" entry must be dropped, leaving only /opt/share for desktop entries
        // and the environment.
        qputenv("XDG_DATA_DIRS", "share:/opt/share");
        const QString runtime = given(QStringLiteral("XDG_RUNTIME_DIR"));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("xdg/XDG_RUNTIME_DIR"))));
        // The runtime folder is made owner-only, as the base directory rules require of it, so the
        // absolute row can use it.
        QVERIFY(QFile::setPermissions(m_root.filePath(QStringLiteral("xdg/XDG_RUNTIME_DIR")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto folder = [&](const QString &name, const QString &fallback) {
            return used ? given(name) : home() + fallback;
        };
        const QString data = folder(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/.local/share"));
        const QString config = folder(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/.config"));
        const QString cache = folder(QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("/.cache"));

        QCOMPARE(AppModel::defaultStorePath(), data + QStringLiteral("/Grumblix/Grumblix.store"));
        QCOMPARE(Prefs::defaultFilePath(), config + QStringLiteral("/Grumblix/Grumblix.conf"));
        QCOMPARE(WindowManager::defaultStateFile(), config + QStringLiteral("/Grumblix/WindowState.conf"));
        QCOMPARE(XdgAutostart::forCurrentUser().filePath(),
                 config + QStringLiteral("/autostart/grumblix.desktop"));
        QCOMPARE(DesktopEntries::defaultFolders(), (QStringList{data + QStringLiteral("/applications"),
                                                                QStringLiteral("/opt/share/applications")}));
        QVERIFY(SoundService::defaultNarratorFolders().contains(data + QStringLiteral("/grumblix/sounds")));
        if (!used)
            QCOMPARE(ReportFiles::shareFolder(), cache + QStringLiteral("/Grumblix/share"));
        const RuntimeFolder single =
            RuntimeFolder::resolve(m_root.filePath(QStringLiteral("logins")).toStdString());
        QCOMPARE(QString::fromStdString(single.path),
                 used ? runtime : m_root.filePath(QStringLiteral("grumblix-%1").arg(::geteuid())));

        // What is left in the environment for the toolkit and the programs started from here.
        BaseFolders::settleEnvironment();
        // After settling, the XDG variables stay set only when they were absolute; relative and
        // empty ones are removed.
        for (const QString &name : homeVariables)
            QCOMPARE(qEnvironmentVariableIsSet(qPrintable(name)), used);
        QCOMPARE(qgetenv("XDG_DATA_DIRS"), QByteArray("/opt/share"));
    }
};

QTEST_GUILESS_MAIN(TestBaseFolders)
#include "tst_basefolders.moc"
