#pragma once
// The frame a window manager draws around a top-level window, and placing a window by its
// frame. Qt learns a window's frame only after the window manager has put the window on
// screen; both helpers also serve the moment before, when a window is being shown.

#include <QMargins>
#include <QPoint>

class QWidget;

// The window's own frame; none until the window manager has framed it.
QMargins KnownFrame(const QWidget* window);

// The window's frame once the window manager has framed it; before that, the frame of
// another framed window of the program, which the same window manager drew; none when no
// window is framed (the first window of a run, or no window manager at all).
QMargins WindowFrame(const QWidget* window);

// Puts the top-left corner of the window's frame at `topLeft`, as QWidget::move does for a
// framed window, also while the window is being shown and has no frame yet.
void MoveFrameTo(QWidget* window, QPoint topLeft);
