#include "platform/WindowFrame.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

QMargins KnownFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

QMargins WindowFrame(const QWidget* window)
{
    const QMargins own = KnownFrame(window);
    if (!own.isNull())
        return own;
    // A window manager may draw a window of fixed size without the grips it gives one the
    // operator can resize, so a window of the same kind is the better stand-in.
    const auto fixedSize = [](const QWidget* w) { return w->minimumSize() == w->maximumSize(); };
    QMargins standIn;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible())
            continue;
        // Pop-up lists, menus and tool tips are top-level too, without a frame of this kind.
        if (other->windowType() != Qt::Window && other->windowType() != Qt::Dialog)
            continue;
        const QMargins frame = KnownFrame(other);
        if (frame.isNull())
            continue;
        if (fixedSize(other) == fixedSize(window))
            return frame;
        if (standIn.isNull())
            standIn = frame;
    }
    return standIn;
}

void MoveFrameTo(QWidget* window, QPoint topLeft)
{
    window->move(topLeft);
    // A window that is being shown exists on the window system but has no frame yet: move()
    // then places the window itself there, and the frame the window manager adds would stick
    // out above and left of the point. Asking for the frame's position instead has the window
    // manager put the frame there (north-west gravity, on X11).
    if (QWindow* handle = window->windowHandle(); handle && KnownFrame(window).isNull())
        handle->setFramePosition(topLeft);
}
