#include "support/X11Windows.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Windows come and go while we look at them; an error about a window that has just gone
// is not a failure.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

Display* display()
{
    static Display* d = [] {
        Display* opened = qEnvironmentVariableIsEmpty("DISPLAY") ? nullptr : XOpenDisplay(nullptr);
        if (opened)
            XSetErrorHandler(ignoreXErrors);
        return opened;
    }();
    return d;
}

QString windowTitle(Display* d, Window w)
{
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(d, w, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(count));
        XFree(data);
    }
    return title;
}

Window findByTitle(Display* d, Window parent, const QString& title, int depth)
{
    Window root = 0, parentOut = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, parent, &root, &parentOut, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        if (windowTitle(d, children[i]) == title)
            found = children[i];
        else if (depth > 0)
            found = findByTitle(d, children[i], title, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

}  // namespace

bool X11DisplayAvailable() { return display() != nullptr; }

unsigned long WaitForX11Window(const QString& title, int timeoutMs)
{
    Display* d = display();
    if (!d)
        return 0;
    QElapsedTimer timer;
    timer.start();
    do {
        XSync(d, False);
        if (Window w = findByTitle(d, DefaultRootWindow(d), title, 2)) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable)
                return w;
        }
        QThread::msleep(5);
    } while (timer.elapsed() < timeoutMs);
    return 0;
}

bool RequestX11WindowClose(unsigned long window)
{
    Display* d = display();
    if (!d || !window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &event) != 0;
    XFlush(d);
    return sent;
}
