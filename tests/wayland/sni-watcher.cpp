// The tray of a desktop panel as far as a StatusNotifierItem sees it: a watcher with a host
// registered, on the session bus, until the process that started it ends.
#include "support/FakeStatusNotifierWatcher.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return FakeStatusNotifierWatcher::serve();
}
