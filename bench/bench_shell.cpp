// The program as it starts and answers a press, in the bench's process (offscreen, no audio device,
// no session bus). The start: the whole composition root (preferences, store, the platform's
// adapters, services, model, tray icon, toast and dashboard window) built and started over stores of
// 0, 100,000 and 1,000,000 incidents, as main() does, until the tray icon is shown; then until the
// store's incidents are in and counted (`filled_ms`), and with "--dashboard" until its page is drawn
// over them (`dashboard_ms`). `longest_wait_ms` is the longest a call posted to the main thread
// waited on the way (`longest_wait_after_icon_ms` from the icon on: what the read hands over and
// the views it fills), `main_cpu_ms` the main thread's CPU time up to the filled views; the empty
// store is the floor, with `read_all_floor_ms`, a bare read of every row. Then one log end to end
// and the resident memory once started, over 100,000 incidents. Whole-process start-up is in
// bench_process and bench_trayicon.
#include "BenchMain.h"
#include "BenchSupport.h"
#include "app/AppModel.h"
#include "app/DashboardWindow.h"
#include "features/dashboard/DashboardView.h"
#include "models/Prefs.h"
#include "models/Store.h"
#include "shell/HUDController.h"
#include "shell/Platform.h"
#include "shell/Shell.h"
#include "shell/StatusItemController.h"
#include "shell/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <map>
#include <optional>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString largeStorePath()
{
    static const QString path = [] {
        QDir().mkpath(folder().filePath(QStringLiteral("data")));
        const QString file = folder().filePath(QStringLiteral("data/Grumblix.store"));
        BenchFloor::writeLargeStore(file);
        return file;
    }();
    return path;
}

Prefs &prefs()
{
    static Prefs prefs(folder().filePath(QStringLiteral("config/Grumblix.conf")));
    prefs.setValue(PrefKey::hasOnboarded, true);
    prefs.setValue(PrefKey::seenAchievements, QStringList());
    return prefs;
}

// The model over the large store with the real tray item, toast and dashboard window, started.
// The windows go before the model.
struct StartedModel
{
    std::unique_ptr<AppModel> model;
    std::unique_ptr<StatusItemController> tray;
    std::unique_ptr<HUDController> toast;
    std::unique_ptr<WindowManager> windows;

    ~StartedModel() { model->setServices({}); }
};

std::unique_ptr<StartedModel> startedModel()
{
    auto started = std::make_unique<StartedModel>();
    started->model = std::make_unique<AppModel>(largeStorePath(), prefs());
    AppModel &model = *started->model;
    started->tray = std::make_unique<StatusItemController>(model);
    started->toast = std::make_unique<HUDController>(model);
    started->windows = std::make_unique<WindowManager>(model, MainMenuActions{});
    AppServices services;
    services.statusItem = started->tray.get();
    services.toast = started->toast.get();
    services.dashboardWindow = started->windows.get();
    model.setServices(services);
    model.bootstrap({QStringLiteral("grumblix")});
    return started;
}

// A store of `count` incidents, written once per run.
QString storeOf(qint64 count)
{
    static std::map<qint64, QString> stores;
    QString &path = stores[count];
    if (path.isEmpty()) {
        const QString place = folder().filePath(QStringLiteral("start-%1").arg(count));
        QDir().mkpath(place);
        path = place + QStringLiteral("/Grumblix.store");
        if (count > 0)
            BenchFloor::writeStoreRows(path, count);
    }
    return path;
}

// When a widget of the dashboard's page is first painted.
class PagePaint : public QObject
{
public:
    PagePaint() { QCoreApplication::instance()->installEventFilter(this); }
    ~PagePaint() override { QCoreApplication::instance()->removeEventFilter(this); }

    const DashboardView *view = nullptr;
    std::optional<std::chrono::steady_clock::time_point> at;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!at && event->type() == QEvent::Paint && view && view->page()) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == view->page() || view->page()->isAncestorOf(widget)))
                at = std::chrono::steady_clock::now();
        }
        return QObject::eventFilter(watched, event);
    }
};

// `arguments` after the program's path; with "--dashboard", the page drawn over every incident
// ends the start.
void measureStart(benchmark::State &state, const QStringList &arguments)
{
    // What only the first start in a process pays (the font database, the icon theme) is paid
    // before any size is measured, so that it lands on none of them.
    static const bool warm = [] {
        QTemporaryDir config;
        Shell shell;
        const bool built = shell.build({config.filePath(QStringLiteral("Grumblix.conf")),
                                        config.filePath(QStringLiteral("Grumblix.store")),
                                        config.filePath(QStringLiteral("WindowState.conf"))},
                                       Platform::forApplication());
        if (built)
            shell.start({QStringLiteral("grumblix"), QStringLiteral("--dashboard")});
        settleEvents();
        return built;
    }();
    Q_UNUSED(warm);
    const qint64 count = state.range(0);
    const QString store = storeOf(count);
    const bool dashboard = arguments.contains(QStringLiteral("--dashboard"));
    double iconMs = 0, filledMs = 0, dashboardMs = 0, cpuMs = 0, longestWaitMs = 0, longestAfterIconMs = 0;
    for (auto _ : state) {
        QTemporaryDir config;
        {
            Prefs prefs(config.filePath(QStringLiteral("Grumblix.conf")));
            prefs.setHasOnboarded(true);
            prefs.setValue(PrefKey::seenAchievements, QStringList());
        }
        const Shell::Locations files{config.filePath(QStringLiteral("Grumblix.conf")), store,
                                     config.filePath(QStringLiteral("WindowState.conf"))};
        AnswerProbe answers;
        std::optional<AnswerProbe> answersAfterIcon;
        PagePaint page;
        const double cpuBefore = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        auto shell = std::make_unique<Shell>();
        if (!shell->build(files, Platform::forApplication())) {
            state.SkipWithError("the shell was not built");
            break;
        }
        shell->start(QStringList{QStringLiteral("grumblix")} + arguments);
        const double icon = BenchFloor::elapsedMs(start);
        state.SetIterationTime(icon / 1000.0);
        if (!shell->statusItem()->trayIcon()->isVisible()) {
            state.SkipWithError("no tray icon");
            break;
        }
        // From here on, what the read hands over and the views it fills.
        answersAfterIcon.emplace();
        AppModel *model = shell->model();
        if (dashboard && shell->windows()->window())
            page.view = shell->windows()->window()->findChild<DashboardView *>();
        const bool filled = runUntil([model] { return !model->isLoading(); }, 60'000, 2);
        settleEvents();
        const double filledAt = BenchFloor::elapsedMs(start);
        bool drawn = true;
        if (dashboard) {
            drawn = runUntil([&page] { return page.at.has_value(); }, 60'000, 2);
            if (drawn)
                dashboardMs += std::chrono::duration<double, std::milli>(*page.at - start).count();
        }
        cpuMs += threadCpuMs() - cpuBefore;
        longestWaitMs = std::max(longestWaitMs, answers.stop());
        longestAfterIconMs = std::max(longestAfterIconMs, answersAfterIcon->stop());
        iconMs += icon;
        filledMs += filledAt;
        if (!filled || !drawn || model->allEvents().size() != count) {
            state.SkipWithError("the store's incidents did not come in, or the page was not drawn");
            break;
        }
        shell.reset();
        settleEvents();
    }
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["filled_ms"] = filledMs / n;
    if (dashboard)
        state.counters["dashboard_ms"] = dashboardMs / n;
    state.counters["main_cpu_ms"] = cpuMs / n;
    state.counters["longest_wait_ms"] = longestWaitMs;
    state.counters["longest_wait_after_icon_ms"] = longestAfterIconMs;
    state.counters["read_all_floor_ms"] = count > 0 ? BenchFloor::measureReadAllMs(store, 3) : 0.0;
}

void BM_StartToTrayIcon(benchmark::State &state)
{
    measureStart(state, {});
}

void BM_StartToFilledDashboard(benchmark::State &state)
{
    measureStart(state, {QStringLiteral("--dashboard")});
}

// A press with the dashboard open on the overview: insert and fsync, tray title, toast, the
// follow-up checks of the next turn, the overview's refresh, layout and paint, and the old toast
// content deleted.
void BM_LogEndToEnd(benchmark::State &state)
{
    auto started = startedModel();
    AppModel *model = started->model.get();
    model->setDashboardTab(DashboardTab::overview);
    model->showDashboard();
    settleEvents();
    PaintCounter painted;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const VorpEvent event = model->log(EventSource::shortcut);
        model->hud()->show(event);
        settleEvents();
    }
    const double loopMs = BenchFloor::elapsedMs(start);
    if (painted.paints == 0)
        state.SkipWithError("nothing painted");
    painted.report(state);
    BenchFloor::reportInsertCommit(state, loopMs);
}

// The press alone, without the follow-up checks that wait for the next turn of the event loop
// (run between iterations, untimed) and without a dashboard.
void BM_LogAnswerOnly(benchmark::State &state)
{
    auto started = startedModel();
    AppModel *model = started->model.get();
    settleEvents();
    for (auto _ : state) {
        const VorpEvent event = model->log(EventSource::shortcut);
        model->hud()->show(event);
        state.PauseTiming();
        settleEvents();
        state.ResumeTiming();
    }
    BenchFloor::reportInsertCommit(state);
}

void BM_ResidentMemoryAfterStart(benchmark::State &state)
{
    auto started = startedModel();
    AppModel *model = started->model.get();
    QCoreApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(model);
    state.counters["RSS_MiB"] = double(residentKiB()) / 1024.0;
}

} // namespace

// Memory first, so no earlier benchmark's allocations count.
BENCHMARK(BM_ResidentMemoryAfterStart)->Iterations(1);
BENCHMARK(BM_StartToTrayIcon)->Apply(BenchFloor::overStoreSizes)->Iterations(3);
BENCHMARK(BM_StartToFilledDashboard)->Apply(BenchFloor::overStoreSizes)->Iterations(3);
BENCHMARK(BM_LogAnswerOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LogEndToEnd)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return runBenches(argc, argv, BenchApp::widgets);
}
