#pragma once

// The physical floors every figure is printed beside: what SQLite alone costs for the same work,
// with no Qt and none of our code in between, on the same file system and the same machine.
#include "models/Store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPaintEvent>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace BenchFloor {

inline double elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

inline double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::nth_element(samples.begin(), samples.begin() + qsizetype(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

// One row of the incident table's shape inserted and committed in WAL mode with synchronous=FULL,
// as a log writes it; the median of `rounds` commits, in milliseconds.
inline double measureInsertCommitMs(int rounds = 150)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/grumblix-floor-XXXXXX"));
    const QByteArray path = dir.filePath(QStringLiteral("floor.db")).toUtf8();
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
        return 0;
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                 "CREATE TABLE t (uuid TEXT NOT NULL, timestamp REAL NOT NULL, appName TEXT, "
                 "bundleIdentifier TEXT, triggerKey TEXT, note TEXT, sourceRaw TEXT NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO t VALUES ('0b6b1f3e-8a55-4c1e-9d7e-2f1f1c7e0a11', ?, "
                       "'Terminal', 'org.gnome.Terminal', 'build', NULL, 'shortcut')",
                       -1, &insert, nullptr);
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_double(insert, 1, 1.7e9 + i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        samples.push_back(elapsedMs(start));
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return median(std::move(samples));
}

// Measured once per process, the first time a bench asks.
inline double insertCommitMs()
{
    static const double floor = measureInsertCommitMs();
    return floor;
}

// Reading every row of an incident table with `rows` rows and touching each column, in
// milliseconds (the median of a few reads).
inline double measureReadAllMs(const QString &storePath, int rounds = 5)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(storePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT rowid, uuid, timestamp, appName, bundleIdentifier, triggerKey, note, "
                           "sourceRaw FROM VorpEvent ORDER BY rowid",
                           -1, &select, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < 8; ++c)
                bytes += sqlite3_column_bytes(select, c);
        }
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(select);
        samples.push_back(elapsedMs(start));
    }
    sqlite3_close(db);
    return median(std::move(samples));
}

// A store of 100,000 incidents a minute and a half apart up to now, one application, two thirds
// filed under one trigger, written in one transaction and closed, so the file alone holds them.
inline void writeLargeStore(const QString &path)
{
    auto store = Store::open(path);
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-100'000LL * 97);
    for (int i = 0; i < 100'000; ++i) {
        VorpEvent event = VorpEvent::make(start.addSecs(i * 97LL), QStringLiteral("Terminal"),
                                          QStringLiteral("org.gnome.Terminal"),
                                          i % 3 ? std::optional(QStringLiteral("build")) : std::nullopt,
                                          std::nullopt, EventSource::shortcut);
        store->insert(event);
    }
    store->save();
    store->close();
}

// A store of `count` incidents a minute apart up to now, a handful of applications and triggers,
// written by SQLite itself in one statement (a million in a few seconds, where the store's own
// inserts take far longer) into a file the store made, then folded into the file alone.
inline void writeStoreRows(const QString &path, qint64 count)
{
    Store::open(path)->close();
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return;
    const QByteArray sql = QStringLiteral(R"(
        PRAGMA journal_mode = WAL;
        BEGIN;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO VorpEvent (uuid, timestamp, appName, bundleIdentifier, triggerKey, note, sourceRaw)
        SELECT lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' ||
                   substr(lower(hex(randomblob(2))), 2) || '-a' || substr(lower(hex(randomblob(2))), 2) ||
                   '-' || lower(hex(randomblob(6))),
               %2 - (%1 - i) * 60.0,
               CASE i % 4 WHEN 0 THEN 'Slack' WHEN 1 THEN 'Terminal' WHEN 2 THEN 'Firefox' ELSE 'Zoom' END,
               CASE i % 4 WHEN 0 THEN 'com.slack.Slack' WHEN 1 THEN 'org.gnome.Terminal'
                          WHEN 2 THEN 'firefox' ELSE 'us.zoom.Zoom' END,
               CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN 'meeting' WHEN 2 THEN 'build' WHEN 3 THEN 'email'
                          ELSE 'bug' END,
               CASE WHEN i % 9 = 0 THEN 'standup ran long again' END,
               CASE i % 3 WHEN 0 THEN 'menuBar' WHEN 1 THEN 'shortcut' ELSE 'url' END
        FROM n;
        COMMIT;
        PRAGMA wal_checkpoint(TRUNCATE);
    )")
                               .arg(count)
                               .arg(QDateTime::currentSecsSinceEpoch())
                               .toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Puts the insert + commit floor beside a figure and, given the wall time the timed loop took,
// how many floors one iteration costs.
inline void reportInsertCommit(benchmark::State &state, double loopMs = -1)
{
    state.counters["floor_ms"] = insertCommitMs();
    if (loopMs >= 0 && state.iterations() > 0 && insertCommitMs() > 0)
        state.counters["x_floor"] = loopMs / double(state.iterations()) / insertCommitMs();
}

// A benchmark over the empty store (its floor), 100,000 and 1,000,000 incidents, timed by hand
// in milliseconds: `->Apply(BenchFloor::overStoreSizes)`.
inline void overStoreSizes(benchmark::internal::Benchmark *bench)
{
    bench->ArgName("incidents")
        ->Arg(0)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace BenchFloor

// Runs what a turn of the event loop would: queued calls, zero timers, layout and update requests
// (a shown widget paints into its backing store) and deleteLater(), which processEvents() alone
// leaves pending when no event loop runs.
inline void settleEvents()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop until `done`, at most `limitMs`, asking every `pollMs` and sleeping in
// between, so the wait itself costs the main thread nothing to speak of.
template<typename Done> bool runUntil(Done done, int limitMs = 5000, int pollMs = 4)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

// The resident memory of a process, from its status file (`/proc/self/status`, `/proc/PID/status`);
// 0 where it cannot be read.
inline qint64 residentKiB(const QString &statusPath = QStringLiteral("/proc/self/status"))
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The folders ownFoldersEnvironment() names, the runtime one private, with `settings` as the
// program's configuration file.
inline void makeOwnFolders(const QTemporaryDir &dir, const QByteArray &settings)
{
    for (const char *sub : {"config/Grumblix", "data/Grumblix", "runtime", "cache"})
        QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile conf(dir.filePath(QStringLiteral("config/Grumblix/Grumblix.conf")));
    if (conf.open(QIODevice::WriteOnly))
        conf.write(settings);
}

// The environment of a program started by a bench: home, configuration, data, cache and runtime
// folders under `dir` (config, data, cache, runtime) and no session bus.
inline QProcessEnvironment ownFoldersEnvironment(const QTemporaryDir &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    return env;
}

// Counts the paint events the whole application delivers and the area they cover, to show that a
// bench really painted and how much of the window an update touched.
class PaintCounter : public QObject
{
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    qint64 paints = 0;
    qint64 pixels = 0;
    QHash<QByteArray, qint64> byClass;

    // Per iteration, beside the timing; with GRUMBLIX_BENCH_PAINTS set, also which classes painted
    // how much, on stderr.
    void report(benchmark::State &state) const
    {
        if (qEnvironmentVariableIsSet("GRUMBLIX_BENCH_PAINTS")) {
            for (auto it = byClass.cbegin(); it != byClass.cend(); ++it)
                std::fprintf(stderr, "%10lld px  %s\n", it.value(), it.key().constData());
        }
        const double n = double(std::max<qint64>(1, state.iterations()));
        state.counters["paints"] = double(paints) / n;
        state.counters["painted_kpx"] = double(pixels) / n / 1000.0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // The region, not its bounding rectangle: two small changes far apart are not the page.
            qint64 area = 0;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += qint64(r.width()) * r.height();
            pixels += area;
            byClass[watched->metaObject()->className()] += area;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The CPU time the calling thread has used, in milliseconds.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// How long the main thread keeps others waiting: every 2 ms a thread of its own posts a call to
// the main thread and the call notes how late it runs, as a launch's hand-over or a repaint would.
class AnswerProbe
{
public:
    AnswerProbe()
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const auto posted = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    &m_receiver,
                    [this, posted] { m_longest = std::max(m_longest, BenchFloor::elapsedMs(posted)); },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~AnswerProbe() { stop(); }

    // The longest wait seen; the calls still queued are answered first.
    double stop()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
            QCoreApplication::sendPostedEvents(&m_receiver);
        }
        return m_longest;
    }

private:
    QObject m_receiver;
    std::atomic_bool m_stop{false};
    double m_longest = 0;
    std::thread m_thread;
};
