/*
 * Builds a throwaway root for the program under test and runs the program there. The constructor
 * lays out runtime, config, data, home and tmp folders and a settings file, then points the XDG
 * variables of the program environment into that root. start() keeps one owned process, while
 * launch() runs a separate one to its end and collects its standard error. The running instance is
 * found through the pid in its lock file, checked against /proc, and is stopped by a signal
 * followed by polling. StoreRows opens the SQLite store read-only and turns each row into
 * QVariants.
 */
#include "ProgramFixture.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

ProgramFixture::ProgramFixture()
{
    const QString root = m_root.path();
    const QString runtime = root + QStringLiteral("/runtime");
    // Each step runs only if the ones before it succeeded, so m_ready is false from the first
    // failure on; the runtime folder is made owner-only (0700), as the XDG base directory spec
    // asks of a runtime directory.
    m_ready = m_root.isValid() && QDir().mkpath(runtime) &&
              QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
              QDir().mkpath(root + QStringLiteral("/config/Grumblix")) &&
              QDir().mkpath(root + QStringLiteral("/data/Grumblix"));
    // A home whose ~/.local/share is the data folder, for launches that know no XDG_DATA_HOME.
    m_ready = m_ready && QDir().mkpath(root + QStringLiteral("/home/.local")) &&
              QFile::link(root + QStringLiteral("/data"), root + QStringLiteral("/home/.local/share")) &&
              QDir().mkpath(root + QStringLiteral("/tmp"));
    // Opened and written only when every folder step succeeded; a failed open or a write of zero
    // bytes leaves the fixture not ready.
    QFile conf(root + QStringLiteral("/config/Grumblix/Grumblix.conf"));
    m_ready = m_ready && conf.open(QIODevice::WriteOnly) &&
              conf.write("[General]\nhasOnboarded=true\nshowHUD=false\n") > 0;
    conf.close();
    // The X11 platform whatever the caller exported: the store's message box needs a display.
    m_env = TestSupport::programEnvironment();
    // Every XDG folder points inside the root, so the program never reaches the user's real ones;
    // cache and state are not created here.
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    m_env.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/state"));
}

ProgramFixture::~ProgramFixture()
{
    // Ends the owned process before the members go; m_root is declared first, so the temporary
    // root is removed last.
    kill();
    // One left running in the background by a test that stopped early.
    stopInstance(SIGKILL);
}

QString ProgramFixture::programPath()
{
    // Fixed at build time from GRUMBLIX_BINARY_DIR, which is why it can be static.
    return QStringLiteral(GRUMBLIX_BINARY_DIR "/src/shell/grumblix");
}

QString ProgramFixture::storePath() const
{
    return m_root.filePath(QStringLiteral("data/Grumblix/Grumblix.store"));
}

QStringList ProgramFixture::notes() const
{
    QStringList notes;
    // Ordered by rowid, where notesByTime orders by timestamp; a store that cannot be read gives
    // an empty list.
    for (const QVariantList &row : StoreRows::read(storePath(), "SELECT note FROM VorpEvent ORDER BY rowid"))
        notes << row.value(0).toString();
    return notes;
}

QString ProgramFixture::socketPath() const
{
    return m_root.filePath(QStringLiteral("runtime/grumblix.socket"));
}

QProcess *ProgramFixture::start(const QStringList &arguments)
{
    // Does nothing when there is no process or it has already ended; the old QProcess is destroyed
    // only when make_unique replaces it, after it has finished.
    kill();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(m_env);
    // Output goes straight to the test's own channels, so nothing can be read back from this
    // process.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start(programPath(), arguments);
    return m_process.get();
}

bool ProgramFixture::terminate(int timeoutMs)
{
    // With no process started there is nothing to end, and the answer is false, as on a time-out.
    if (!m_process)
        return false;
    m_process->terminate();
    // Per QProcess, waitForFinished also answers false when the process had already ended before
    // this call.
    return m_process->waitForFinished(timeoutMs);
}

void ProgramFixture::kill()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        // Waits with QProcess's default 30-second limit, so the process has ended before a restart
        // replaces it.
        m_process->waitForFinished();
    }
}

ProgramFixture::Launch ProgramFixture::launch(const QStringList &arguments, int timeoutMs) const
{
    return launch(arguments, m_env, timeoutMs);
}

ProgramFixture::Launch ProgramFixture::launch(const QStringList &arguments,
                                              const QProcessEnvironment &environment, int timeoutMs) const
{
    // A local QProcess, destroyed at return; QProcess's destructor kills the program if it
    // outlived the time-out.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(programPath(), arguments);
    Launch result;
    // exitCode stays -1 on a time-out, on a crash and when the program could not start at all.
    if (second.waitForFinished(timeoutMs) && second.exitStatus() == QProcess::NormalExit)
        result.exitCode = second.exitCode();
    // Standard error is read whatever the outcome, so a time-out still returns what was printed.
    result.errors = QString::fromLocal8Bit(second.readAllStandardError());
    return result;
}

QProcessEnvironment ProgramFixture::outsideEnvironment(bool withDisplay) const
{
    // Starts empty rather than from m_env, so no XDG or other session variable reaches the launch.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("PATH"), m_env.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp")));
    // A DISPLAY missing from m_env is inserted here as an empty value.
    if (withDisplay)
        env.insert(QStringLiteral("DISPLAY"), m_env.value(QStringLiteral("DISPLAY")));
    return env;
}

QString ProgramFixture::outsideRuntimeFolder() const
{
    // Named from the effective uid, under the tmp folder that TMPDIR in outsideEnvironment()
    // points at.
    return m_root.filePath(QStringLiteral("tmp/grumblix-%1").arg(::geteuid()));
}

namespace {

// Still running: a zombie waiting for whoever adopted it counts as ended.
bool isAlive(qint64 pid)
{
    // A missing /proc entry means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter comes after the last ')' and a space, and the last one is used because the
    // command name may itself hold ')': for "42 (a)b) S ..." the last ')' is at 7, so the state is
    // read at 9, 'S'.
    const qsizetype state = line.lastIndexOf(')') + 2;
    // An index past the end of a short line also counts as ended.
    return state < line.size() && line.at(state) != 'Z';
}

} // namespace

qint64 ProgramFixture::instancePid() const
{
    return instancePidIn(m_root.filePath(QStringLiteral("runtime")));
}

qint64 ProgramFixture::instancePidIn(const QString &runtimeFolder)
{
    qint64 pid = 0;
    QString host, application;
    // Reads the pid that the lock file records without taking the lock; a missing or unreadable
    // lock means no instance.
    if (!QLockFile(runtimeFolder + QStringLiteral("/grumblix.lock")).getLockInfo(&pid, &host, &application))
        return 0;
    // The lock names grumblix-app, not the launcher of programPath(); canonicalFilePath resolves
    // links, so it can match the absolute target of /proc/<pid>/exe.
    const QString program =
        QFileInfo(QStringLiteral(GRUMBLIX_BINARY_DIR "/src/shell/grumblix-app")).canonicalFilePath();
    // The exe check keeps a reused pid, or an instance of another build, from being treated as
    // this one.
    if (pid <= 0 || !isAlive(pid) ||
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != program)
        return 0;
    return pid;
}

bool ProgramFixture::stopInstance(int signal, int timeoutMs)
{
    return stopInstanceIn(m_root.filePath(QStringLiteral("runtime")), signal, timeoutMs);
}

bool ProgramFixture::stopInstanceIn(const QString &runtimeFolder, int signal, int timeoutMs)
{
    const qint64 pid = instancePidIn(runtimeFolder);
    // With no instance there is nothing to stop, so this answers true at once, as the destructor
    // relies on.
    if (pid <= 0)
        return true;
    ::kill(pid_t(pid), signal);
    QDeadlineTimer deadline(timeoutMs);
    // Polls every 20 ms until the deadline; a zombie counts as ended, so an instance that no
    // parent has reaped yet still gives true.
    while (isAlive(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

namespace StoreRows {

QList<QVariantList> read(const QString &path, const char *sql)
{
    QList<QVariantList> rows;
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    // Opened without the create flag, so a missing file fails here instead of being made.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QVariantList row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                switch (sqlite3_column_type(statement, column)) {
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                case SQLITE_INTEGER:
                    row << QVariant(qint64(sqlite3_column_int64(statement, column)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(statement, column));
                    break;
                // Text and blobs alike become UTF-8 text, with the byte count passed so that
                // embedded zero bytes stay in the string.
                default:
                    row << QVariant(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                        sqlite3_column_bytes(statement, column)));
                }
            }
            rows << row;
        }
    }
    // Both calls accept null and run on every path; sqlite3_open_v2 can hand back a handle even
    // when it fails, and sqlite3_close then releases it.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

QStringList notesByTime(const QString &path)
{
    QStringList notes;
    for (const QVariantList &row : read(path, "SELECT note FROM VorpEvent ORDER BY timestamp"))
        notes << row.value(0).toString();
    return notes;
}

qint64 count(const QString &path)
{
    const QList<QVariantList> rows = read(path, "SELECT count(*) FROM VorpEvent");
    // -1 when the query gives no row; otherwise count(*) yields exactly one row.
    return rows.isEmpty() || rows.first().isEmpty() ? -1 : rows.first().first().toLongLong();
}

} // namespace StoreRows
