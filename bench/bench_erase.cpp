// "Erase everything…" and "Remove demo data" as the user meets them: the real dashboard window open
// on the settings page (offscreen, on a 1920 x 1080 screen, at the size it opens with) beside the
// tray item and the toast, over stores of 100,000 and 1,000,000 incidents. An erase is timed from
// the Return that confirms its dialog, a removal from the click on its button, until the page is
// drawn again: the change and its save with the sync, the follow-up of the next turns, the
// dialog's fade-out and the page drawn without it. The time column is the main thread's CPU time
// over all that; `wall_ms` the wall time (the 0.12 s fade included), `first_frame_ms` the wall time
// to the first frame; `longest_wait_ms` the longest a call posted to the main thread waited
// meanwhile (what a second launch's hand-over waits for). Beside them the floor, `floor_ms` (a bare
// insert + commit, and `x_floor`), and the same statement and commit run by bare SQLite on the same
// file (`sqlite_ms`).
#include "BenchMain.h"
#include "BenchSupport.h"
#include "ProgramWindow.h"
#include "app/AppModel.h"
#include "features/settings/SettingsDataCard.h"
#include "models/Store.h"
#include "ui/ChunkyButton.h"
#include "ui/OverlayCenter.h"
#include "ui/OverlayHost.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

const QTimeZone &zone()
{
    static const QTimeZone berlin("Europe/Berlin");
    return berlin;
}

QDateTime now()
{
    return QDateTime(QDate(2025, 3, 5), QTime(15, 0), zone());
}

// Written once per size and share: `count` incidents about ten minutes apart up to now, a few
// applications and triggers; the ones logged by hand first, then `demoPercent` of them added as
// demo data in one go (so in the file they follow the others, as added demo data does), their
// times spread among the others'.
QString templateStore(int count, int demoPercent)
{
    static QTemporaryDir dir;
    static std::map<std::pair<int, int>, QString> made;
    if (const auto found = made.find({count, demoPercent}); found != made.end())
        return found->second;
    const QString path = dir.filePath(QStringLiteral("template-%1-%2.store").arg(count).arg(demoPercent));
    auto store = Store::open(path);
    const QStringList apps{"Visual Studio Code", "Slack", "Google Chrome", "Terminal", "Zoom"};
    const QStringList keys{"meeting", "email", "build", "code", "bug"};
    const int every = 100 / demoPercent;
    for (const bool demo : {false, true}) {
        for (int i = count - 1; i >= 0; --i) {
            if ((i % every == 0) != demo)
                continue;
            VorpEvent event = VorpEvent::make(now().toUTC().addSecs(-qint64(i) * 631), apps[i % apps.size()],
                                              apps[i % apps.size()].toLower(),
                                              i % 5 ? std::optional(keys[i % keys.size()]) : std::nullopt,
                                              std::nullopt, demo ? EventSource::demo : EventSource::shortcut);
            store->insert(event);
        }
    }
    store->save();
    store->close();
    made.emplace(std::pair{count, demoPercent}, path);
    return path;
}

// The program over a fresh copy of the template, as at start-up, the dashboard shown on the
// settings page and drawn.
struct Fixture : ProgramWindow
{
    SettingsDataCard *card = nullptr;

    Fixture(int count, int demoPercent)
        : ProgramWindow(templateStore(count, demoPercent), now(), {QStringLiteral("--tab=settings")})
    {
        if (window())
            card = window()->findChild<SettingsDataCard *>();
    }

    OverlayLayer *dialogLayer() const
    {
        const OverlayCenter *overlay = OverlayCenter::of(card);
        return overlay ? overlay->host()->layer(OverlayLayer::Kind::Dialog) : nullptr;
    }

    // The erase dialog open and come in, as the user sees it before pressing Return.
    bool openEraseDialog()
    {
        card->eraseButton()->click();
        OverlayLayer *layer = dialogLayer();
        const bool in = layer && runUntil([layer] { return layer->isOpen() && layer->presence() >= 0.999; });
        // Its last frame, the page live under the dim, is drawn before the timing starts.
        settleEvents();
        return in;
    }

    // Return, as the window system delivers it to the window's focus widget.
    void pressReturn()
    {
        QWidget *target = window()->focusWidget() ? window()->focusWidget() : window();
        QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(target, &shortcut);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(target, &release);
    }
};

// Bare SQLite: the statement and its commit on a copy of the template, in milliseconds. Bound
// ?1 and ?2 to the first and last row id of the demo incidents, as the store does.
double bareStatementMs(int count, int demoPercent, const char *sql)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("floor.store"));
    QFile::copy(templateStore(count, demoPercent), copy);
    sqlite3 *db = nullptr;
    if (sqlite3_open(copy.toUtf8().constData(), &db) != SQLITE_OK)
        return 0;
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA secure_delete = FAST; "
                 "SELECT count(*) FROM VorpEvent",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *bounds = nullptr;
    sqlite3_prepare_v2(db, "SELECT min(rowid), max(rowid) FROM VorpEvent WHERE sourceRaw = 'demo'", -1,
                       &bounds, nullptr);
    sqlite3_step(bounds);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (sqlite3_bind_parameter_count(statement) == 2) {
        sqlite3_bind_int64(statement, 1, sqlite3_column_int64(bounds, 0));
        sqlite3_bind_int64(statement, 2, sqlite3_column_int64(bounds, 1));
    }
    sqlite3_finalize(bounds);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_step(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = BenchFloor::elapsedMs(start);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ms;
}

// `prepare` brings the page to the moment before the timed step (false: it could not), `act` is
// that step; `keptPercent` the share of the incidents that must be left.
template<typename Prepare, typename Act>
void measure(benchmark::State &state, Prepare prepare, Act act, const char *sql, int keptPercent)
{
    const int count = int(state.range(0));
    const int demoPercent = int(state.range(1));
    const qsizetype kept = qsizetype(count) * keptPercent / 100;
    templateStore(count, demoPercent);
    double cpuMs = 0, wallMs = 0, firstFrameMs = 0, longestWaitMs = 0;
    for (auto _ : state) {
        auto fixture = std::make_unique<Fixture>(count, demoPercent);
        AppModel &model = *fixture->model;
        if (model.allEvents().size() != count || !fixture->card) {
            state.SkipWithError("the store did not load or the settings page is not shown");
            break;
        }
        if (!prepare(*fixture)) {
            state.SkipWithError("the page did not get ready");
            break;
        }
        OverlayLayer *layer = fixture->dialogLayer();
        AnswerProbe answers;
        const double cpuBefore = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        act(*fixture);
        settleEvents();
        const double firstMs = BenchFloor::elapsedMs(start);
        // The dialog fades out over the page, which is then drawn without it.
        const bool gone = runUntil([layer] { return !layer->isVisible(); });
        settleEvents();
        const double cpu = threadCpuMs() - cpuBefore;
        wallMs += BenchFloor::elapsedMs(start);
        longestWaitMs = std::max(longestWaitMs, answers.stop());
        firstFrameMs += firstMs;
        cpuMs += cpu;
        state.SetIterationTime(cpu / 1000.0);
        if (!gone || model.store().hasPendingChanges() || model.allEvents().size() != kept) {
            state.SkipWithError("the change was not saved, or the dialog stayed");
            break;
        }
        fixture.reset();
    }
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["wall_ms"] = wallMs / n;
    state.counters["first_frame_ms"] = firstFrameMs / n;
    state.counters["longest_wait_ms"] = longestWaitMs;
    BenchFloor::reportInsertCommit(state, cpuMs);
    state.counters["sqlite_ms"] = bareStatementMs(count, demoPercent, sql);
}

// Arguments: incidents, and the percent of them that are demo data.
void BM_EraseEverything(benchmark::State &state)
{
    measure(
        state, [](Fixture &f) { return f.openEraseDialog(); }, [](Fixture &f) { f.pressReturn(); },
        "DELETE FROM VorpEvent", 0);
}
BENCHMARK(BM_EraseEverything)
    ->Args({100'000, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseEverything)
    ->Args({1'000'000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A demo batch or two among a user's own incidents, and a store that is half demo data.
void BM_RemoveDemoData(benchmark::State &state)
{
    measure(
        state, [](Fixture &) { return true; }, [](Fixture &f) { f.card->removeDemoButton()->click(); },
        "DELETE FROM VorpEvent WHERE rowid BETWEEN ?1 AND ?2 AND sourceRaw = 'demo'",
        100 - int(state.range(1)));
}
BENCHMARK(BM_RemoveDemoData)
    ->Args({100'000, 1})
    ->Args({100'000, 50})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDemoData)
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 50})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreen(QSize(1920, 1080));
    return runBenches(argc, argv, BenchApp::widgets);
}
