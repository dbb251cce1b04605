/*
 * Checks the folder that holds the single-instance lock and socket. RuntimeFolder::check accepts
 * only a real folder owned by the given uid at mode 0700, and a missing one is expected to come
 * out made at 0700; anything else is refused with an error naming the path. RuntimeFolder::resolve
 * tries XDG_RUNTIME_DIR first, then the login's folder under a given root, then grumblix-<uid>
 * under TMPDIR. The tests set TMPDIR and XDG_RUNTIME_DIR themselves, and cleanup restores them
 * after each test function, so no test depends on the one before.
 */
#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// The single-instance folder as another local user could prepare it before Grumblix starts.
class RuntimeFolderTest : public QObject
{
    Q_OBJECT

    // The variables a test changes, as the run had them: a TMPDIR left pointing into a removed
    // folder would keep the next test from making its own.
    QByteArray m_tmpdir = qgetenv("TMPDIR");
    QByteArray m_runtime = qgetenv("XDG_RUNTIME_DIR");

private Q_SLOTS:
    // Restores both variables from the values captured when the object was made; a value that was
    // empty then is unset rather than set to an empty string.
    void cleanup()
    {
        // Each pair holds the variable's name as a C string and its saved bytes, so one loop
        // treats both variables alike.
        for (const auto &[name, value] :
             {std::pair{"TMPDIR", m_tmpdir}, std::pair{"XDG_RUNTIME_DIR", m_runtime}}) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    void onlyAPrivateFolderOfOursIsUsed_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("refusal"); // empty: usable
        // Nothing is at the path beforehand, yet the row is usable: the folder is expected to be
        // made, and the mode check below then finds 0700 on it.
        QTest::newRow("missing, made") << "missing"
                                       << "";
        QTest::newRow("ours, 0700") << "private"
                                    << "";
        // The refusal column is a fragment the error must contain, so the octal mode has to appear
        // literally in the message.
        QTest::newRow("open to all") << "0777"
                                     << "mode 0777";
        QTest::newRow("readable by group") << "0750"
                                           << "mode 0750";
        // The link points at a private 0700 folder of ours, so the refusal can only come from the
        // path being a link.
        QTest::newRow("symbolic link") << "link"
                                       << "symbolic link";
        // A link to nothing is still refused as a link, not taken as missing and made.
        QTest::newRow("dangling link") << "dangling"
                                       << "symbolic link";
        QTest::newRow("a file") << "file"
                                << "not a folder";
        QTest::newRow("another user's") << "foreign"
                                        << "another user";
    }
    void onlyAPrivateFolderOfOursIsUsed()
    {
        QFETCH(QString, setup);
        QFETCH(QString, refusal);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("grumblix-runtime"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        // elsewhere is the link target: a real folder that would pass on its own, kept at 0700 by
        // the chmod that follows.
        QVERIFY(QDir().mkdir(elsewhere));
        ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
        // The uid the folder must belong to; for the foreign row it is replaced below when not
        // running as root.
        uid_t owner = geteuid();
        const QByteArray native = QFile::encodeName(path);
        // These rows start from a real folder. mkdir's mode is reduced by the umask, so chmod then
        // sets the exact mode: with umask 022, a mkdir asking for 0777 would leave 0755 and the
        // 0777 row would test the wrong mode.
        if (setup == QLatin1String("private") || setup == QLatin1String("0777") ||
            setup == QLatin1String("0750") || setup == QLatin1String("foreign")) {
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
            const mode_t mode = setup == QLatin1String("0777")   ? 0777
                                : setup == QLatin1String("0750") ? 0750
                                                                 : 0700;
            QCOMPARE(::chmod(native.constData(), mode), 0);
        } else if (setup == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, path));
        } else if (setup == QLatin1String("dangling")) {
            QVERIFY(QFile::link(root.filePath(QStringLiteral("nowhere")), path));
        } else if (setup == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (setup == QLatin1String("foreign")) {
            // As root the folder really changes hands; otherwise it is judged for another uid.
            if (geteuid() == 0)
                QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
            else
                owner = geteuid() + 1;
        }

        // A refused result is expected to carry an empty path and its reason in error.
        const RuntimeFolder result = RuntimeFolder::check(path.toStdString(), owner, true);
        const QString usable = QString::fromStdString(result.path);
        const QString error = QString::fromStdString(result.error);
        if (refusal.isEmpty()) {
            QVERIFY2(result.isUsable(), qPrintable(error));
            QCOMPARE(usable, path);
            struct stat info = {};
            // lstat reads the path itself, not a link target; only the permission bits are
            // compared, the type bits masked off by 0777.
            QCOMPARE(::lstat(native.constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, mode_t(0700));
        } else {
            QVERIFY(!result.isUsable());
            QVERIFY(usable.isEmpty());
            QVERIFY2(error.contains(refusal), qPrintable(error));
            QVERIFY2(error.contains(path), qPrintable(error));
        }
        // Nothing is followed or repaired: a link still points where it did.
        if (setup == QLatin1String("link"))
            QCOMPARE(QFileInfo(path).symLinkTarget(), elsewhere);
    }

    // resolve judges XDG_RUNTIME_DIR the same way: at 0755 the result is expected to be unusable,
    // and once the folder is 0700 that very folder is returned, not a subfolder of it.
    void runtimeVariableIsCheckedToo()
    {
        QTemporaryDir root;
        ::chmod(QFile::encodeName(root.path()).constData(), 0755);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
        QVERIFY(!RuntimeFolder::resolve().isUsable());
        ::chmod(QFile::encodeName(root.path()).constData(), 0700);
        QCOMPARE(QString::fromStdString(RuntimeFolder::resolve().path), root.path());
    }

    // A socket's address holds 107 bytes and a NUL: a deeper folder could never be listened in, and
    // every later launch would find the program "starting". The next folder is taken instead.
    void aFolderTooDeepForTheSocketIsPassedOver_data()
    {
        QTest::addColumn<int>("length"); // of $XDG_RUNTIME_DIR
        QTest::addColumn<bool>("login"); // a usable login folder
        QTest::addColumn<QString>("used");
        // length counts every character of XDG_RUNTIME_DIR, and the socket path adds 16 bytes to
        // it. So 107 - 16 = 91 characters fill the 107 bytes exactly, and the runtime folder stays
        // in use.
        QTest::newRow("the socket's path fills the address") << 107 - 16 << false << "runtime";
        // 92 characters make a 108-byte socket path, one byte over, so the login's folder is taken
        // instead.
        QTest::newRow("a byte too deep, the login's folder") << 107 - 15 << true << "login";
        QTest::newRow("150 characters, the login's folder") << 150 << true << "login";
        // With neither the runtime folder nor a login folder fit, grumblix-<uid> under TMPDIR is
        // the last choice.
        QTest::newRow("150 characters, no login's folder") << 150 << false << "tmp";
    }
    void aFolderTooDeepForTheSocketIsPassedOver()
    {
        QFETCH(int, length);
        QFETCH(bool, login);
        QFETCH(QString, used);
        QTemporaryDir root;
        const QString logins = root.filePath(QStringLiteral("user"));
        const QString loginFolder = logins + QStringLiteral("/%1").arg(geteuid());
        QString runtime = root.filePath(QStringLiteral("run/"));
        // The temporary root plus run/ must be shorter than the row's length, or the padding could
        // not bring the path to exactly that length.
        QVERIFY(runtime.size() < length);
        // Pads with 'r' up to exactly length characters; for example, a 40-character prefix gets
        // 51 more for the 91 row.
        runtime += QString(length - runtime.size(), QLatin1Char('r'));
        for (const QString &folder : {runtime, root.filePath(QStringLiteral("tmp"))})
            QVERIFY(QDir().mkpath(folder));
        if (login)
            QVERIFY(QDir().mkpath(loginFolder));
        // When login is false, loginFolder does not exist and its chmod fails unchecked. The
        // runtime folder needs 0700, or it would be refused for its mode rather than its depth.
        for (const QString &folder : {runtime, loginFolder})
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("tmp"))));

        // The argument is the root of the login folders; the login's own folder is <root>/<uid>,
        // made here only when the row asks for it.
        const RuntimeFolder folder = RuntimeFolder::resolve(QFile::encodeName(logins).toStdString());
        QVERIFY2(folder.isUsable(), folder.error.c_str());
        const QString expected = used == QLatin1String("runtime") ? runtime
                                 : used == QLatin1String("login")
                                     ? loginFolder
                                     : root.filePath(QStringLiteral("tmp/grumblix-%1").arg(geteuid()));
        QCOMPARE(QString::fromStdString(folder.path), expected);
        QVERIFY(folder.socketPath().size() <= 107);
    }

    // Without the variable (cron, su -, ssh) the login's own runtime folder is the desktop's, when
    // it is fit; one that is not is neither used nor changed, and none is made.
    void withoutTheVariableTheLoginsFolderIsTried_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("used");
        QTest::newRow("ours, 0700") << "private" << true;
        // A missing login folder is not made. Like every row marked false, it ends in
        // grumblix-<uid> under TMPDIR.
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("open to others") << "0755" << false;
        // The link leads to a fit private folder, yet the path itself is what gets judged.
        QTest::newRow("a symbolic link to ours") << "link" << false;
        QTest::newRow("another user's") << "foreign" << false;
    }
    void withoutTheVariableTheLoginsFolderIsTried()
    {
        QFETCH(QString, setup);
        QFETCH(bool, used);
        if (setup == QLatin1String("foreign") && geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QTemporaryDir root;
        const QString logins = root.filePath(QStringLiteral("user"));
        const QString login = logins + QStringLiteral("/%1").arg(geteuid());
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        const QString tmp = root.filePath(QStringLiteral("tmp"));
        // logins holds the login folders, elsewhere is the link target and tmp serves as TMPDIR,
        // all inside the temporary root.
        for (const QString &folder : {logins, elsewhere, tmp})
            QVERIFY(QDir().mkdir(folder));
        ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
        const QByteArray native = QFile::encodeName(login);
        if (setup == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, login));
        } else if (setup != QLatin1String("missing")) {
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
            QCOMPARE(::chmod(native.constData(), setup == QLatin1String("0755") ? 0755 : 0700), 0);
            if (setup == QLatin1String("foreign"))
                QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        }
        // Read with lstat so that a link is seen as a link. After resolve, the path must exist
        // exactly when it did before and, if it did, keep its whole st_mode.
        struct stat before = {};
        const bool existed = ::lstat(native.constData(), &before) == 0;
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));

        const RuntimeFolder folder = RuntimeFolder::resolve(QFile::encodeName(logins).toStdString());
        QVERIFY2(folder.isUsable(), folder.error.c_str());
        QCOMPARE(QString::fromStdString(folder.path),
                 used ? login : tmp + QStringLiteral("/grumblix-%1").arg(geteuid()));
        struct stat after = {};
        QCOMPARE(::lstat(native.constData(), &after) == 0, existed);
        if (existed)
            QCOMPARE(after.st_mode, before.st_mode);
    }

    // With no variable and no login folders under the given root, resolve is expected to return
    // grumblix-<uid> inside TMPDIR.
    void withoutTheVariableAPrivateTemporaryFolderIsUsed()
    {
        QTemporaryDir tmp;
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // No login folders there.
        const RuntimeFolder folder =
            RuntimeFolder::resolve(QFile::encodeName(tmp.filePath("user")).toStdString());
        QVERIFY2(folder.isUsable(), folder.error.c_str());
        QCOMPARE(QString::fromStdString(folder.path),
                 tmp.filePath(QStringLiteral("grumblix-%1").arg(geteuid())));
    }
};

QTEST_GUILESS_MAIN(RuntimeFolderTest)
#include "tst_runtimefolder.moc"
