/*
 * Finds, inspects, closes and resizes X11 windows by their _NET_WM_NAME title, either on the
 * display named by DISPLAY or on a private Xvfb server running openbox that
 * X11WindowManagerDisplay starts. The free functions share one connection that is opened on first
 * use and kept for the life of the process; the class keeps its own connection to the server it
 * started. A lookup searches the window tree from the root, a few levels deep, every few
 * milliseconds until a viewable match appears or the time runs out. Both connections install an
 * error handler that ignores errors, because windows can vanish in the middle of a query.
 */
#include "support/X11Windows.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace {

// Windows come and go while we look at them; an error about a window that has just gone
// is not a failure.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

Display* display()
{
    // Runs once, on first use; when DISPLAY is unset or empty no connection is tried, and every
    // caller gets null.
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
    // Only _NET_WM_NAME of type UTF8_STRING is read, so a window that has only WM_NAME reads as
    // untitled and never matches.
    if (XGetWindowProperty(d, w, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        // With 8-bit items, count is the number of bytes in the title.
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
    // Depth-first: each child's own title is checked before its subtree, and the first match ends
    // the search; depth 0 checks only parent's direct children.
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

// The 32-bit items of a window's property of this type; empty when it is not set.
std::vector<long> propertyItems(Display* d, Window w, const char* name, Atom type, long count)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Xlib hands back format-32 items as longs whatever the size of long, which is why the data is
    // read as long below.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, count, False, type, &actualType, &format, &items,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + items);
    }
    if (data)
        XFree(data);
    return values;
}

}  // namespace

bool X11DisplayAvailable() { return display() != nullptr; }

namespace {
Window waitForWindow(Display* d, const QString& title, int timeoutMs)
{
    if (!d)
        return 0;
    QElapsedTimer timer;
    timer.start();
    do {
        // Synced first so the tree query sees every request already sent to the server.
        XSync(d, False);
        // Depth 2 searches the root's children and two levels beneath them, which reaches a client
        // that a window manager has placed inside its frame.
        if (Window w = findByTitle(d, DefaultRootWindow(d), title, 2)) {
            XWindowAttributes attributes;
            // A window that is found but not yet viewable keeps the wait going.
            if (XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable)
                return w;
        }
        QThread::msleep(5);
    } while (timer.elapsed() < timeoutMs);
    return 0;
}
}  // namespace

unsigned long WaitForX11Window(const QString& title, int timeoutMs) { return waitForWindow(display(), title, timeoutMs); }

bool RequestX11WindowClose(unsigned long window)
{
    Display* d = display();
    if (!d || !window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // WM_DELETE_WINDOW through WM_PROTOCOLS asks the client to close itself, as a close button
    // would; the result says only that the event was sent, not that the window closed.
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &event) != 0;
    XFlush(d);
    return sent;
}

// ---------------------------------------------------------------- a display with a window manager

X11WindowManagerDisplay::X11WindowManagerDisplay()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        error_ = QStringLiteral("Xvfb and openbox are needed (scripts/install-deps installs them)");
        return;
    }
    // The server picks a free display and writes its number to stdout when it is ready.
    server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    // The wait ends on a full line, after 20 seconds, or when the server exits.
    while (!number.contains('\n') && timer.elapsed() < 20000 && server_.state() != QProcess::NotRunning) {
        server_.waitForReadyRead(100);
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        error_ = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    // For example, stdout "99\n" gives the name ":99".
    name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    Display* d = XOpenDisplay(name_.toLocal8Bit().constData());
    if (!d) {
        error_ = QStringLiteral("cannot open display ") + name_;
        return;
    }
    XSetErrorHandler(ignoreXErrors);
    display_ = d;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    // openbox gets DISPLAY set to the new server, so it manages that server and not the test's own
    // display.
    windowManager_.setProcessEnvironment(env);
    windowManager_.start(openbox, {QStringLiteral("--sm-disable")});
    // The window manager is up once it names itself on the root window.
    timer.restart();
    do {
        // Returning here leaves error_ empty, which marks a successful start.
        if (propertyItems(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1)
            return;
        QThread::msleep(20);
    } while (timer.elapsed() < 20000 && windowManager_.state() != QProcess::NotRunning);
    error_ = QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(windowManager_.readAllStandardError());
}

X11WindowManagerDisplay::~X11WindowManagerDisplay()
{
    // The connection is closed before the server it points to is stopped.
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
    // The window manager is stopped before the server. Each process gets terminate first, and kill
    // only if it is still running after 5 seconds.
    for (QProcess* process : {&windowManager_, &server_}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }
}

unsigned long X11WindowManagerDisplay::WaitForWindow(const QString& title, int timeoutMs) const
{
    return waitForWindow(static_cast<Display*>(display_), title, timeoutMs);
}

X11WindowManagerDisplay::Sizes X11WindowManagerDisplay::WindowSizes(unsigned long window) const
{
    Sizes sizes;
    auto* d = static_cast<Display*>(display_);
    if (!d || !window)
        return sizes;
    // Synced so the attributes and properties reflect requests that are still pending.
    XSync(d, False);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, window, &attributes))
        sizes.client = QSize(attributes.width, attributes.height);

    const std::vector<long> extents = propertyItems(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    // _NET_FRAME_EXTENTS is ordered left, right, top, bottom, but QMargins takes left, top, right,
    // bottom, so e.g. {1, 1, 20, 1} becomes QMargins(1, 20, 1, 1).
    if (extents.size() == 4)  // left, right, top, bottom
        sizes.frame = QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));

    XSizeHints hints{};
    long supplied = 0;
    // The minimum is filled in only when the hints carry PMinSize; otherwise it keeps its default.
    if (XGetWMNormalHints(d, window, &hints, &supplied) && (hints.flags & PMinSize))
        sizes.minimum = QSize(hints.min_width, hints.min_height);
    return sizes;
}

void X11WindowManagerDisplay::RequestResize(unsigned long window, QSize client) const
{
    auto* d = static_cast<Display*>(display_);
    if (!d || !window)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // Static gravity, width and height given, asked for by the operator (source 2).
    event.xclient.data.l[0] = StaticGravity | (1 << 10) | (1 << 11) | (2 << 12);
    event.xclient.data.l[3] = client.width();
    event.xclient.data.l[4] = client.height();
    // Sent to the root with the substructure masks, so the window manager, not the client,
    // receives and carries out the request.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d);
}
