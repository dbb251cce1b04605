// The real program as a desktop starts it, measured from outside: under an X server of its own
// with trayer as the tray, from the exec of `grumblix` until its icon is mapped in the tray, over
// stores of 0, 100,000 and 1,000,000 incidents. Beside it: how long until the whole process is idle
// again (the store read, the views filled; `settled_ms`), the main thread's longest busy stretch up
// to the icon and up to then (`main_longest_to_icon_ms`, `main_longest_ms`, read from its schedstat
// every millisecond: a stretch is unbroken while its run and run-queue time keep pace with the
// clock), and the resident memory once idle (`RSS_MiB`). The empty store is the floor.
//
// Needs Xvfb, xvfb-run and trayer; started without a display it runs itself under xvfb-run.
#include "BenchMain.h"
#include "BenchSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

const QString binary = QStringLiteral(GRUMBLIX_BINARY);

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Configuration, data and runtime folders of their own, with a store of `count` incidents.
struct Home
{
    QTemporaryDir dir;

    explicit Home(qint64 count)
    {
        makeOwnFolders(dir, "[General]\nhasOnboarded=true\nseenAchievements=@Invalid()\n");
        if (count > 0)
            BenchFloor::writeStoreRows(dir.filePath(QStringLiteral("data/Grumblix/Grumblix.store")), count);
    }

    QProcessEnvironment environment() const
    {
        // No bus: the icon goes to the XEmbed tray, as on a desktop whose tray is one.
        QProcessEnvironment env = ownFoldersEnvironment(dir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }
};

Home &home(qint64 count)
{
    static std::map<qint64, std::unique_ptr<Home>> homes;
    auto &slot = homes[count];
    if (!slot)
        slot = std::make_unique<Home>(count);
    return *slot;
}

// One thread's run time plus its time waiting for a processor, in nanoseconds.
qint64 busyNs(const QByteArray &schedstatPath)
{
    QFile file(QString::fromLocal8Bit(schedstatPath));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() < 2 ? -1 : fields[0].toLongLong() + fields[1].toLongLong();
}

// Every thread of the process, summed: still changing while anything of the start goes on.
qint64 processBusyNs(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 ns =
            busyNs(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task).toLocal8Bit());
        if (ns > 0)
            total += ns;
    }
    return total;
}

struct Sample
{
    double atMs;
    qint64 busyNs;
};

// The longest stretch in which the thread never went idle. The kernel adds run time on its tick
// (4 ms here) and whenever the thread stops running, so a stretch ends where its time stood still
// for longer than a tick and a half, or grew by much less than the clock did.
double longestStretchMs(const std::vector<Sample> &samples, double untilMs)
{
    constexpr double tickMs = 4.0;
    double longest = 0;
    double start = -1;
    double lastAt = 0;
    qint64 last = -1;
    for (const Sample &s : samples) {
        if (s.atMs > untilMs)
            break;
        if (last < 0) {
            last = s.busyNs;
            lastAt = s.atMs;
            continue;
        }
        const double grew = double(s.busyNs - last) / 1e6;
        if (grew <= 0) {
            // Still within a tick: nothing is known yet.
            if (s.atMs - lastAt > 1.5 * tickMs) {
                start = -1;
                lastAt = s.atMs;
            }
            continue;
        }
        const double span = s.atMs - lastAt;
        if (start < 0 || grew < 0.75 * span - tickMs)
            start = s.atMs - grew;
        longest = std::max(longest, s.atMs - start);
        last = s.busyNs;
        lastAt = s.atMs;
    }
    return longest;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

qint64 windowPid(xcb_connection_t *c, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    qint64 pid = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    free(reply);
    return pid;
}

bool isViewable(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

// The X server's tray: trayer, started once for the whole run.
class Tray
{
public:
    Tray()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                  QStringLiteral("--height"), QStringLiteral("24")});
        const xcb_atom_t selection = atom(m_connection, "_NET_SYSTEM_TRAY_S0");
        for (int i = 0; i < 500 && !m_ready; ++i) {
            xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
            m_ready = owner && owner->owner != XCB_NONE;
            free(owner);
            if (!m_ready)
                QThread::msleep(10);
        }
        m_pidAtom = atom(m_connection, "_NET_WM_PID");
    }
    ~Tray()
    {
        m_trayer.kill();
        m_trayer.waitForFinished();
        xcb_disconnect(m_connection);
    }

    bool isReady() const { return m_ready; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }
    xcb_atom_t pidAtom() const { return m_pidAtom; }

private:
    QProcess m_trayer;
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    bool m_ready = false;
};

std::unique_ptr<Tray> &trayInstance()
{
    static std::unique_ptr<Tray> t;
    return t;
}

Tray &tray()
{
    if (!trayInstance())
        trayInstance() = std::make_unique<Tray>();
    return *trayInstance();
}

struct StartFigures
{
    double iconMs = -1;
    double settledMs = -1;
    double longestToIconMs = 0;
    double longestMs = 0;
    double rssMiB = 0;
};

// One start: exec, the icon mapped inside the tray, then every thread quiet for half a second.
StartFigures startOnce(const Home &h)
{
    Tray &t = tray();
    xcb_connection_t *c = t.connection();
    // Windows reparented into the tray are seen through the root's substructure.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, t.root(), XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);

    StartFigures figures;
    QProcess program;
    program.setProcessEnvironment(h.environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Clock::time_point start = Clock::now();
    program.start(binary, {});
    if (!program.waitForStarted(5000))
        return figures;
    const qint64 pid = program.processId();
    const QByteArray mainThread = QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid).toLocal8Bit();

    std::vector<Sample> samples;
    xcb_window_t icon = XCB_NONE;
    qint64 lastProcessBusy = -1;
    double quietSince = -1;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (true) {
        const double now = msBetween(start, Clock::now());
        if (now > 60'000)
            break;
        const qint64 busy = busyNs(mainThread);
        if (busy < 0)
            break;
        samples.push_back({now, busy});
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_REPARENT_NOTIFY && icon == XCB_NONE) {
                auto *reparent = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
                if (reparent->parent != t.root() && windowPid(c, reparent->window, t.pidAtom()) == pid) {
                    icon = reparent->window;
                    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(c, icon, XCB_CW_EVENT_MASK, &mask);
                    xcb_flush(c);
                    if (isViewable(c, icon))
                        figures.iconMs = msBetween(start, Clock::now());
                }
            } else if (type == XCB_MAP_NOTIFY && icon != XCB_NONE && figures.iconMs < 0) {
                if (reinterpret_cast<xcb_map_notify_event_t *>(event)->window == icon)
                    figures.iconMs = msBetween(start, Clock::now());
            }
            free(event);
        }
        if (figures.iconMs >= 0) {
            const qint64 processBusy = processBusyNs(pid);
            if (processBusy != lastProcessBusy) {
                lastProcessBusy = processBusy;
                quietSince = now;
            } else if (now - quietSince >= 500) {
                figures.settledMs = quietSince;
                break;
            }
        }
        ::poll(&fd, 1, 1);
    }
    if (figures.iconMs >= 0) {
        figures.longestToIconMs = longestStretchMs(samples, figures.iconMs);
        figures.longestMs = longestStretchMs(samples, figures.settledMs >= 0 ? figures.settledMs : 1e9);
        figures.rssMiB = double(residentKiB(QStringLiteral("/proc/%1/status").arg(pid))) / 1024.0;
    }
    program.terminate();
    if (!program.waitForFinished(10'000)) {
        program.kill();
        program.waitForFinished();
    }
    const uint32_t none = 0;
    xcb_change_window_attributes(c, t.root(), XCB_CW_EVENT_MASK, &none);
    xcb_flush(c);
    while (xcb_generic_event_t *event = xcb_poll_for_event(c))
        free(event);
    return figures;
}

void BM_StartToTrayIcon(benchmark::State &state)
{
    if (!tray().isReady()) {
        state.SkipWithError("no tray: trayer did not come up");
        return;
    }
    const Home &h = home(state.range(0));
    std::vector<double> settled, longestToIcon, longest, rss;
    for (auto _ : state) {
        const StartFigures f = startOnce(h);
        if (f.iconMs < 0) {
            state.SkipWithError("the icon never reached the tray");
            break;
        }
        state.SetIterationTime(f.iconMs / 1000.0);
        settled.push_back(f.settledMs);
        longestToIcon.push_back(f.longestToIconMs);
        longest.push_back(f.longestMs);
        rss.push_back(f.rssMiB);
    }
    state.counters["settled_ms"] = BenchFloor::median(settled);
    state.counters["main_longest_to_icon_ms"] = BenchFloor::median(longestToIcon);
    state.counters["main_longest_ms"] = BenchFloor::median(longest);
    state.counters["RSS_MiB"] = BenchFloor::median(rss);
}
BENCHMARK(BM_StartToTrayIcon)->Apply(BenchFloor::overStoreSizes)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // An X server of its own, never the desktop's: the tray and the program's windows stay there.
    if (qEnvironmentVariableIsEmpty("GRUMBLIX_BENCH_OWN_DISPLAY")) {
        qputenv("GRUMBLIX_BENCH_OWN_DISPLAY", "1");
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                 const_cast<char *>("-s"),
                                 const_cast<char *>("-screen 0 1280x800x24 -nolisten tcp -noreset")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    return runBenches(argc, argv, BenchApp::core, {{}, [] { trayInstance().reset(); }});
}
