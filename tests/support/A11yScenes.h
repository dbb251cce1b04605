#pragma once

#include "support/ModelFixture.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace TestSupport {

// One screen as a user meets it, built over a fresh model and shown offscreen: a dashboard page, an
// overlay over it, the tray panel, the toast. The walks of the accessibility tree and of the Tab key
// (tests/features/tst_a11ytree.cpp, tst_keyboardwalk.cpp) go through every scene of a11yScenes();
// a page or an overlay joins them with a row there.
struct A11yScene
{
    std::unique_ptr<ModelFixture> fixture;
    std::unique_ptr<QWidget> window;
    // Where the keyboard must stay while the scene shows (a dialog, a pop-over, the first-run
    // card); null when the whole window is open to Tab.
    QPointer<QWidget> trap;
    // Whatever else the scene keeps alive (an extra window behind it).
    std::vector<std::unique_ptr<QObject>> keep;
};

struct A11ySceneRow
{
    QString name;
    std::function<void(A11yScene &)> build;
    // The accessible names of the Tab stops, in Tab order from where the keyboard starts: from
    // nowhere in a window, from where the overlay put it in a trap. Empty: the scene never takes
    // the keyboard (the toast).
    QStringList tabStops;
};

QList<A11ySceneRow> a11yScenes();

// Builds the scene of that name (one of a11yScenes()), shown and active; fails the test when the
// window does not come up.
std::unique_ptr<A11yScene> buildA11yScene(const QString &name);

} // namespace TestSupport
