// Page switches as the user makes them: a click on a page's row in the sidebar of the real dashboard
// window (offscreen, on a 1920 x 1080 screen, at the size it opens with, beside the tray item and the
// toast), from the moment of the click until the new page stands alone on screen, its cross-fade
// over. Each page to and from the settings page, and the overview to and from the history, over no
// incidents (the floor: what a switch costs whatever the store holds), 100,000 and 1,000,000.
//
// The time column is the main thread's CPU time over the switch; `longest_ms` the longest a call
// posted to the main thread waited meanwhile (the longest unbroken stretch of work, within 2 ms;
// the median over the iterations, `longest_max_ms` the worst); `first_frame_ms` the wall time to
// the first frame that shows any of the new page; `wall_ms` the wall time to the end of the fade.
#include "BenchMain.h"
#include "BenchSupport.h"
#include "LargeModel.h"
#include "ProgramWindow.h"
#include "features/dashboard/DashboardView.h"
#include "features/dashboard/Sidebar.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

ProgramWindow &program(int count)
{
    return KeptProgram::of(count, {QStringLiteral("--tab=overview")});
}

DashboardView *dashboardOf(const ProgramWindow &p)
{
    return p.window() ? p.window()->findChild<DashboardView *>() : nullptr;
}

void choose(DashboardView *dashboard, DashboardTab tab)
{
    for (SidebarItem *item : dashboard->sidebar()->items())
        if (item->tab() == tab)
            item->click();
}

bool settled(DashboardView *dashboard, DashboardTab tab)
{
    return dashboard->pageTab() == tab && dashboard->page() && !dashboard->isPageFading();
}

// The moment the first frame with any of the new page is painted: the cross-fade past its first
// frame (which shows the old page as it stood), or the page itself where nothing fades.
class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(DashboardView *dashboard, DashboardTab tab)
        : m_dashboard(dashboard), m_tab(tab), m_start(std::chrono::steady_clock::now())
    {
        qApp->installEventFilter(this);
    }
    ~FirstFrameWatch() override { qApp->removeEventFilter(this); }
    double ms() const { return m_ms; }
    // From now on a paint is a frame: before, the click's own handling paints the page into the
    // picture the fade starts from.
    void arm() { m_armed = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_armed && m_ms < 0 && event->type() == QEvent::Paint && m_dashboard->pageTab() == m_tab) {
            const bool fadeShowsNew =
                watched == m_dashboard->pageFade() && m_dashboard->pageFadeProgress() > 0;
            const bool pageAlone = !m_dashboard->isPageFading() && m_dashboard->page() &&
                                   (watched == m_dashboard->page() ||
                                    m_dashboard->page()->isAncestorOf(qobject_cast<QWidget *>(watched)));
            if (fadeShowsNew || pageAlone)
                m_ms = BenchFloor::elapsedMs(m_start);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DashboardView *m_dashboard;
    DashboardTab m_tab;
    std::chrono::steady_clock::time_point m_start;
    double m_ms = -1;
    bool m_armed = false;
};

void BM_PageSwitch(benchmark::State &state, DashboardTab from, DashboardTab to)
{
    ProgramWindow &p = program(int(state.range(0)));
    DashboardView *dashboard = dashboardOf(p);
    if (!dashboard) {
        state.SkipWithError("the dashboard did not open");
        return;
    }
    std::vector<double> longest;
    double cpuMs = 0, firstMs = 0, wallMs = 0;
    for (auto _ : state) {
        choose(dashboard, from);
        runUntil([&] { return settled(dashboard, from); });
        settleEvents();

        AnswerProbe answers;
        FirstFrameWatch frame(dashboard, to);
        const double cpuBefore = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        choose(dashboard, to);
        frame.arm();
        const bool done = runUntil([&] { return settled(dashboard, to); });
        settleEvents();
        const double cpu = threadCpuMs() - cpuBefore;
        wallMs += BenchFloor::elapsedMs(start);
        longest.push_back(answers.stop());
        firstMs += frame.ms();
        cpuMs += cpu;
        state.SetIterationTime(cpu / 1000.0);
        if (!done || frame.ms() < 0) {
            state.SkipWithError("the page did not come");
            break;
        }
    }
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["longest_ms"] = BenchFloor::median(longest);
    state.counters["longest_max_ms"] =
        longest.empty() ? 0 : *std::max_element(longest.begin(), longest.end());
    state.counters["first_frame_ms"] = firstMs / n;
    state.counters["wall_ms"] = wallMs / n;
}

void registerSwitch(DashboardTab from, DashboardTab to, int count)
{
    const std::string name =
        "BM_PageSwitch/" + rawValue(from).toStdString() + "_to_" + rawValue(to).toStdString();
    // Sizes in ascending order: each size's program is built once and kept for its switches.
    benchmark::RegisterBenchmark(name.c_str(), BM_PageSwitch, from, to)
        ->ArgName("incidents")
        ->Arg(count)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreen(QSize(1920, 1080));
    return runBenches(argc, argv, BenchApp::widgets,
                      {.before =
                           [] {
                               // By store size first, so that each size's program is built once.
                               const std::pair<DashboardTab, DashboardTab> switches[] = {
                                   {DashboardTab::overview, DashboardTab::settings},
                                   {DashboardTab::settings, DashboardTab::overview},
                                   {DashboardTab::history, DashboardTab::settings},
                                   {DashboardTab::settings, DashboardTab::history},
                                   {DashboardTab::report, DashboardTab::settings},
                                   {DashboardTab::settings, DashboardTab::report},
                                   {DashboardTab::achievements, DashboardTab::settings},
                                   {DashboardTab::settings, DashboardTab::achievements},
                                   {DashboardTab::triggers, DashboardTab::settings},
                                   {DashboardTab::settings, DashboardTab::triggers},
                                   {DashboardTab::overview, DashboardTab::history},
                                   {DashboardTab::history, DashboardTab::overview},
                               };
                               for (const int count : {0, 100'000, 1'000'000}) {
                                   for (const auto &[from, to] : switches)
                                       registerSwitch(from, to, count);
                               }
                           },
                       .after = [] { KeptProgram::release(); }});
}
