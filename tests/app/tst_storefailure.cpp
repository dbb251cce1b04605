/*
 * Checks how the application's startup handles a store or settings folder it cannot use, by
 * running this same binary again as a child process whose data, config and runtime homes point
 * into a temporary folder. main picks the role from an environment variable: the child builds a
 * Shell and exits 0 or 1, and the parent runs the test slots. Each test prepares the folder,
 * starts the child through startChild, waits up to ten seconds, then checks the exit code, the
 * start of stderr, and that the prepared files are unchanged.
 */
#include "models/Store.h"
#include "shell/Shell.h"
#include "support/FakePlatform.h"
#include "support/MountNamespace.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

// A program whose store cannot be opened stops with a message and leaves the file alone.
class TestStoreFailure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unusableStoreStopsWithMessage_data();
    void unusableStoreStopsWithMessage();
    void missingFolderIsCreated();
    void aFullDiskStopsOnlyAStoreItCannotMake_data();
    void aFullDiskStopsOnlyAStoreItCannotMake();
    void aFolderAnotherUserPlantedStopsWithMessage_data();
    void aFolderAnotherUserPlantedStopsWithMessage();
};

namespace {

// A file that cannot be opened hashes to an empty array, so if the store vanished, the comparison
// against the non-empty hash taken earlier would fail.
QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The child runs this executable with the marker variable set, so main takes the Shell branch
// instead of the tests. The process belongs to parent, so it is freed with the test object, not
// after each test.
QProcess *startChild(const QString &dataHome, QObject *parent)
{
    auto *child = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GRUMBLIX_SHARED_MODEL_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome + QStringLiteral("/config"));
    // A private runtime folder, so the only thing on stderr is the program's own message.
    const QString runtime = dataHome + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Owner-only access matches the permissions Qt expects of XDG_RUNTIME_DIR. Without them Qt
    // prints its own warning on stderr.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
}

} // namespace

void TestStoreFailure::unusableStoreStopsWithMessage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("detail");
    QTest::newRow("text file") << QByteArray("these are my notes, not a database\n") << "not a database";
    // The length argument keeps the trailing NUL, so the header is 16 bytes. With 84 bytes of 0x01
    // the file is 100 bytes: it starts like an SQLite database but holds nothing readable.
    QByteArray header("SQLite format 3\0", 16);
    // An empty detail is contained in every string, so this row checks only the message prefix.
    QTest::newRow("truncated database") << header + QByteArray(84, '\x01') << "";
}

void TestStoreFailure::unusableStoreStopsWithMessage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Grumblix"));
    QDir().mkpath(folder);
    const QString store = folder + QStringLiteral("/Grumblix.store");
    QFile file(store);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QByteArray before = hashOf(store);

    QProcess *child = startChild(dir.path(), this);
    QVERIFY(child->waitForFinished(10000));
    // NormalExit rules out a crash, so the non-zero code comes from a controlled stop.
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QVERIFY(child->exitCode() != 0);
    const QString stderrText = QString::fromUtf8(child->readAllStandardError());
    QVERIFY2(stderrText.startsWith(QStringLiteral("Could not open the Grumblix store: ")),
             qPrintable(stderrText));
    QVERIFY2(stderrText.contains(detail, Qt::CaseInsensitive), qPrintable(stderrText));
    QCOMPARE(hashOf(store), before);
    // Only the store itself may be in the folder: no side file or replacement left behind by the
    // failed open.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Grumblix.store")});
}

void TestStoreFailure::missingFolderIsCreated()
{
    QTemporaryDir dir;
    // Neither "fresh" nor "share" exists yet, so success means the child created the whole chain
    // down to the store file.
    QProcess *child = startChild(dir.filePath(QStringLiteral("fresh/share")), this);
    QVERIFY(child->waitForFinished(10000));
    QCOMPARE(child->exitCode(), 0);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("fresh/share/Grumblix/Grumblix.store"))));
}

void TestStoreFailure::aFullDiskStopsOnlyAStoreItCannotMake_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("no room to make the store") << false;
    // Reading it needs a new -shm, for which there is no room either.
    QTest::newRow("a store closed before the disk filled") << true;
}

void TestStoreFailure::aFullDiskStopsOnlyAStoreItCannotMake()
{
    QFETCH(bool, stored);
    RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    const MountNamespace::Tmpfs disk(data, 256 * 1024);
    QVERIFY(disk.isMounted());
    QVERIFY(QDir().mkpath(data + QStringLiteral("/Grumblix")));
    // The store is written and saved before the disk is filled, so in this row only the child's
    // reopening meets the full disk.
    if (stored) {
        auto store = Store::open(data + QStringLiteral("/Grumblix/Grumblix.store"));
        QVERIFY(store);
        // An event is inserted so that save has data to write to the file.
        VorpEvent event = VorpEvent::make(QDateTime::currentDateTimeUtc(), {}, {}, {}, {}, EventSource::url);
        store->insert(event);
        QVERIFY(store->save());
    }
    // After this, the two rows differ only in whether the store file already exists.
    QVERIFY(MountNamespace::fill(data + QStringLiteral("/filler")));

    QProcess *child = startChild(data, this);
    QVERIFY(child->waitForFinished(10000));
    const QString stderrText = QString::fromUtf8(child->readAllStandardError());
    if (stored) {
        QVERIFY2(!stderrText.contains(QLatin1String("Could not open")), qPrintable(stderrText));
        QCOMPARE(child->exitCode(), 0);
        return;
    }
    // SQLite's words for it may say no more than "disk I/O error".
    QVERIFY(child->exitCode() != 0);
    // Either prefix is accepted, because the row passes whether the program gives its own wording
    // or passes on SQLite's "database or disk is full".
    QVERIFY2(stderrText.startsWith(QStringLiteral("Could not open the Grumblix store: the disk is full (")) ||
                 stderrText.startsWith(
                     QStringLiteral("Could not open the Grumblix store: database or disk is full")),
             qPrintable(stderrText));
}

void TestStoreFailure::aFolderAnotherUserPlantedStopsWithMessage_data()
{
    QTest::addColumn<QString>("folder"); // under the data home
    QTest::addColumn<QString>("message");
    QTest::newRow("the settings folder")
        << "config/Grumblix"
        << "Could not open the Grumblix settings: the folder %1 belongs to another user (uid 65534)";
    QTest::newRow("the store folder")
        << "Grumblix"
        << "Could not open the Grumblix store: the folder %1 belongs to another user (uid 65534)";
}

// Where the data or config home lets another user make "Grumblix" (a shared or open folder), what
// they planted is neither read nor written: the start stops and says which folder and why.
void TestStoreFailure::aFolderAnotherUserPlantedStopsWithMessage()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    if (::geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    QTemporaryDir dir;
    const QString planted = dir.filePath(folder);
    QVERIFY(QDir().mkpath(planted));
    // In QFileDevice's flags, 0x7777 sets every read, write and execute bit for owner, user, group
    // and others, so the folder is open to anyone.
    QVERIFY(QFile::setPermissions(planted, QFileDevice::Permissions(0x7777)));
    // Only root can hand the folder to uid 65534, which is why the test skips for any other user.
    QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);

    QProcess *child = startChild(dir.path(), this);
    QVERIFY(child->waitForFinished(10000));
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QVERIFY(child->exitCode() != 0);
    const QString stderrText = QString::fromUtf8(child->readAllStandardError());
    QVERIFY2(stderrText.startsWith(message.arg(planted)), qPrintable(stderrText));
    // Finding the folder empty shows the child wrote nothing into what was planted.
    QCOMPARE(QDir(planted).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // In the settings row this also shows the start stopped before any store was made.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Grumblix/Grumblix.store"))));
}

int main(int argc, char **argv)
{
    // The child needs a QApplication to build the Shell. The parent runs the tests under a plain
    // QCoreApplication.
    if (qEnvironmentVariableIsSet("GRUMBLIX_SHARED_MODEL_CHILD")) {
        QApplication app(argc, argv);
        Shell shell;
        // A failed build becomes exit code 1, which the tests read together with the stderr
        // message.
        return shell.build(Shell::standardLocations(), TestSupport::fakePlatform()) ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestStoreFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storefailure.moc"
