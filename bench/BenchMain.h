#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSize>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

// Gives the offscreen platform of a widgets bench one screen of `size` (its own is 800 x 600,
// smaller than a window the program opens), so windows open at the size they have on a desktop.
// Call before runBenches().
inline void useOffscreenScreen(QSize size)
{
    static QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QStringLiteral(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": %1, )"
                                R"("height": %2, "logicalDpi": 96, "dpr": 1}]})")
                     .arg(size.width())
                     .arg(size.height())
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

// What a bench's main() does: the Qt application the bench needs (widgets drawn offscreen, texts in
// US English), then Google Benchmark with the command line. `before` runs ahead of the benchmarks;
// `after` runs while the application still exists (fixtures holding widgets must go first).
enum class BenchApp
{
    core,
    widgets,
};

struct BenchHooks
{
    std::function<void()> before = {};
    std::function<void()> after = {};
};

inline int runBenches(int argc, char **argv, BenchApp kind, const BenchHooks &hooks = {})
{
    std::unique_ptr<QCoreApplication> app;
    if (kind == BenchApp::widgets) {
        if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen:"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (hooks.before)
        hooks.before();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (hooks.after)
        hooks.after();
    return 0;
}
