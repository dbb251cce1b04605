#include "platform/RuntimeFolder.h"
#include "support/DesktopTools.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <unistd.h>

using DesktopTools::waitFor;
using Launch = ProgramFixture::Launch;

// The real program where a session's folders are set oddly: the launch must still log, into the
// one store, and every later launch must find the program it started.
class OddFoldersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    QStringList notes() const { return m_program->notes(); }

    // A launch as a script runs it, from `folder`.
    static Launch launchFrom(const QString &folder, const QString &url,
                             const QProcessEnvironment &environment)
    {
        QProcess launch;
        launch.setProcessEnvironment(environment);
        launch.setWorkingDirectory(folder);
        launch.start(ProgramFixture::programPath(), {url});
        Launch result;
        if (launch.waitForFinished(30000) && launch.exitStatus() == QProcess::NormalExit)
            result.exitCode = launch.exitCode();
        result.errors = QString::fromLocal8Bit(launch.readAllStandardError());
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_program = std::make_unique<ProgramFixture>();
        QVERIFY(m_program->isReady());
    }

    void cleanup() { m_program.reset(); }

    void relativeBaseFoldersAreIgnored()
    {
        // The base directory rules ignore a relative path: the store and the settings stay under
        // $HOME, wherever the program is started from.
        QProcessEnvironment env = m_program->environment();
        env.insert(QStringLiteral("HOME"), m_program->filePath(QStringLiteral("home")));
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.insert(QString::fromLatin1(name),
                       QStringLiteral("rel") + QString::fromLatin1(name).toLower());
        const QString first = m_program->filePath(QStringLiteral("first"));
        const QString second = m_program->filePath(QStringLiteral("second"));
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));

        const Launch started = launchFrom(first, QStringLiteral("grumblix://log?note=one"), env);
        QVERIFY2(started.exitCode == 0, qPrintable(started.errors));
        // ~/.local/share of this home is the fixture's data folder.
        QCOMPARE(notes(), QStringList{QStringLiteral("one")});
        QVERIFY(m_program->instancePid() > 0);
        const Launch handedOver = launchFrom(second, QStringLiteral("grumblix://log?note=two"), env);
        QVERIFY2(handedOver.exitCode == 0, qPrintable(handedOver.errors));
        QCOMPARE(notes(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QVERIFY(m_program->stopInstance());
        // Nothing was made where the launches ran.
        QCOMPARE(QDir(first).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QDir(second).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void aRuntimeFolderTooDeepForTheSocketIsPassedOver()
    {
        const std::string login = "/run/user/" + std::to_string(::geteuid());
        if (RuntimeFolder::check(login, ::geteuid(), false).isUsable())
            QSKIP(qPrintable(QStringLiteral("the launches would use this login's %1 in its place")
                                 .arg(QString::fromStdString(login))));
        // 150 characters: with "/grumblix.socket" past the 108 bytes of a socket's address.
        QString deep = m_program->filePath(QStringLiteral("deep/"));
        deep += QString(150 - deep.size(), QLatin1Char('d'));
        QCOMPARE(deep.size(), 150);
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = m_program->environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), deep);
        env.insert(QStringLiteral("TMPDIR"), m_program->filePath(QStringLiteral("tmp")));
        const QString fallback = m_program->outsideRuntimeFolder();

        const Launch started = m_program->launch({QStringLiteral("grumblix://log?note=one")}, env);
        QVERIFY2(started.exitCode == 0, qPrintable(started.errors));
        QVERIFY(QFile::exists(fallback + QStringLiteral("/grumblix.socket")));
        // Before, the program held the lock there without listening: "starting" for ever.
        for (const QString &note : {QStringLiteral("two"), QStringLiteral("three")}) {
            const Launch later = m_program->launch({QStringLiteral("grumblix://log?note=") + note}, env);
            QVERIFY2(later.exitCode == 0 && later.errors.isEmpty(), qPrintable(later.errors));
        }
        QCOMPARE(notes(),
                 (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
        QVERIFY(ProgramFixture::stopInstanceIn(fallback));
        // Neither the lock nor the socket was left there (the sound server keeps its own folder).
        QVERIFY(
            QDir(deep).entryList({QStringLiteral("grumblix*")}, QDir::AllEntries | QDir::System).isEmpty());
    }
};

QTEST_GUILESS_MAIN(OddFoldersTest)
#include "tst_oddfolders.moc"
