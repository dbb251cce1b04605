#pragma once

// Turns SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C) into an orderly end of the main loop, so the
// quit path (aboutToQuit: writing pending changes, saving the window frame) runs, also while modal
// dialogs are open; nothing asks first. Call once, after the application object exists.
//
// Until the main event loop runs, a signal ends every event loop of the main thread (a fatal
// message box at start-up among them) and the process stops.
void quitOnTerminationSignals();
// Called right before the main event loop starts.
void mainLoopStarting();

// A peer that went away (the X server at a logout, a launcher that stopped listening) makes a
// write fail with EPIPE instead of ending the process by SIGPIPE before the last save. A handler
// rather than SIG_IGN: programs this one starts get the default back when they exec. Call first.
void keepRunningOnBrokenPipes();
