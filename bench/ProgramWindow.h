#pragma once

// The program as the user meets it, started in the bench's process: the model over a copy of a
// store file, loaded as at start-up, with the real tray item, toast and dashboard window, the
// dashboard shown and drawn (offscreen).
#include "BenchSupport.h"
#include "LargeModel.h"
#include "app/AppModel.h"
#include "models/Prefs.h"
#include "shell/HUDController.h"
#include "shell/StatusItemController.h"
#include "shell/WindowManager.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QWindow>
#include <memory>

struct ProgramWindow
{
    QTemporaryDir dir;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<StatusItemController> tray;
    std::unique_ptr<HUDController> toast;
    std::unique_ptr<WindowManager> windows;

    // `store`: the file copied in (none: an empty store); `arguments` the launch's, after the
    // program's name.
    ProgramWindow(const QString &store, const QDateTime &now, const QStringList &arguments)
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        if (!store.isEmpty())
            QFile::copy(store, storePath());
        prefs = std::make_unique<Prefs>(dir.filePath(QStringLiteral("Grumblix.conf")));
        prefs->setHasOnboarded(true);
        model = std::make_unique<AppModel>(storePath(), *prefs);
        model->setClock([now] { return now; });
        model->setTimeZone(now.timeZone());
        tray = std::make_unique<StatusItemController>(*model);
        toast = std::make_unique<HUDController>(*model);
        windows = std::make_unique<WindowManager>(*model, MainMenuActions{});
        windows->setStateFile(dir.filePath(QStringLiteral("window.conf")));
        AppServices services;
        services.statusItem = tray.get();
        services.toast = toast.get();
        services.dashboardWindow = windows.get();
        model->setServices(services);
        model->bootstrap(QStringList{QStringLiteral("grumblix")} + arguments);
        PaintCounter painted;
        model->showDashboard();
        if (!windows->window())
            return;
        // On screen and drawn, so its first frame is not counted as part of what follows.
        runUntil([&] { return window()->windowHandle()->isExposed() && painted.paints > 0; });
        settleEvents();
    }
    // The windows go before the model.
    ~ProgramWindow() { model->setServices({}); }

    QString storePath() const { return dir.filePath(QStringLiteral("Grumblix.store")); }
    DashboardMainWindow *window() const { return windows->window(); }
};

// One program over LargeModel's store of `count` incidents (none: an empty store), kept while the
// benchmarks of that size run so that the store is loaded once; another size replaces it.
// Released before the application object goes, which its windows need.
struct KeptProgram
{
    static ProgramWindow &of(int count, const QStringList &arguments)
    {
        if (count != s_count || arguments != s_arguments) {
            release();
            s_program = std::make_unique<ProgramWindow>(
                count > 0 ? LargeModel::templateStore(count) : QString(), LargeModel::now, arguments);
            s_count = count;
            s_arguments = arguments;
        }
        return *s_program;
    }
    static void release()
    {
        s_program.reset();
        s_count = -1;
    }

private:
    static inline std::unique_ptr<ProgramWindow> s_program;
    static inline int s_count = -1;
    static inline QStringList s_arguments;
};
