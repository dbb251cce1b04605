#pragma once

#include <QtGui/qwindowdefs.h>

// States of an X11 window that Qt has no flag for.
namespace X11WindowState {

// Asks the window manager to leave the window out of task bars, pagers and the window switcher
// (KWin lists a utility window unless it asks so). Call on the window's Show event, before Qt maps
// it: a window manager drops the state of a withdrawn window, and reads it again at each map.
// Does nothing off X11.
void keepOutOfLists(WId window);

} // namespace X11WindowState
