#pragma once
// Finding and closing another process's top-level window on the X server, as a window
// manager would: for the smoke test and the start-up benchmark, which run the real program.

#include <QMargins>
#include <QProcess>
#include <QSize>
#include <QString>

// Whether an X display is there to talk to (DISPLAY set and reachable).
bool X11DisplayAvailable();

// The id of a mapped top-level window whose title is `title`, looking at least once and
// for up to `timeoutMs`; 0 when none appeared.
unsigned long WaitForX11Window(const QString& title, int timeoutMs);

// Asks the window to close (WM_DELETE_WINDOW), as the close box does.
bool RequestX11WindowClose(unsigned long window);

// A display of the test's own with a window manager on it: an Xvfb server and openbox,
// started here and stopped with this object, so that windows get real frames. Tests
// elsewhere on the shared display are not disturbed.
class X11WindowManagerDisplay {
public:
    X11WindowManagerDisplay();
    ~X11WindowManagerDisplay();
    X11WindowManagerDisplay(const X11WindowManagerDisplay&) = delete;
    X11WindowManagerDisplay& operator=(const X11WindowManagerDisplay&) = delete;

    // Empty once the server and its window manager are up; else what went wrong.
    QString Error() const { return error_; }
    // ":<n>", for DISPLAY.
    QString Name() const { return name_; }

    // As WaitForX11Window, on this display.
    unsigned long WaitForWindow(const QString& title, int timeoutMs) const;

    // What a top-level window of a client is like on screen: its own size, the frame the
    // window manager put around it, and the smallest size the client allows it.
    struct Sizes {
        QSize client;
        QMargins frame;
        QSize minimum;
    };
    Sizes WindowSizes(unsigned long window) const;
    // Asks the window manager to give the window this size, as the operator's dragging of
    // its frame does.
    void RequestResize(unsigned long window, QSize client) const;

private:
    QProcess server_;
    QProcess windowManager_;
    void* display_ = nullptr;
    QString name_;
    QString error_;
};
