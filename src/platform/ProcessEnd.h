#pragma once

#include <QByteArray>
#include <functional>

// What must happen however the process ends: one routine (the last save) runs, once, on the main
// thread, also where the end does not pass the main loop's orderly end. It runs at exit() called
// from anywhere (Qt's xcb plugin calls it when the X connection breaks, as does Xlib's default I/O
// error handler); at a fatal Qt message, before Qt aborts; and at the warning with which a platform
// plugin announces a broken display connection, before it ends the process without exit() (Qt's
// Wayland plugin). The orderly end (aboutToQuit) calls the routine itself.
//
// Where such an end comes on another thread, that thread asks the main thread to run the routine
// and waits for it. Where the main thread does not take it up within two seconds, or the end is an
// abort that passes no Qt message, the routine cannot run safely: stderr gets the fallback line
// instead, with nothing but write(2).
class ProcessEnd
{
public:
    // Installs the routine, from the main thread, once the program has something to lose, for the
    // life of this object (one at a time); what the routine uses must outlive it.
    explicit ProcessEnd(std::function<void()> routine);
    ~ProcessEnd();
    ProcessEnd(const ProcessEnd &) = delete;
    ProcessEnd &operator=(const ProcessEnd &) = delete;

    // The line stderr gets where the routine cannot run (a newline is added); empty for none. The
    // routine clears it once it has told its own.
    static void setFallbackLine(const QByteArray &line);

    // Whether a message Qt logs announces a display connection that broke for good.
    static bool announcesLostDisplay(const QString &message);
};
