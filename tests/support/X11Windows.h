#pragma once
// Finding and closing another process's top-level window on the X server, as a window
// manager would: for the smoke test and the start-up benchmark, which run the real program.

#include <QString>

// Whether an X display is there to talk to (DISPLAY set and reachable).
bool X11DisplayAvailable();

// The id of a mapped top-level window whose title is `title`, looking at least once and
// for up to `timeoutMs`; 0 when none appeared.
unsigned long WaitForX11Window(const QString& title, int timeoutMs);

// Asks the window to close (WM_DELETE_WINDOW), as the close box does.
bool RequestX11WindowClose(unsigned long window);
