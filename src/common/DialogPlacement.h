#pragma once
// Where a check window goes when it is shown. At its first showing, unless a stored
// placement already put it somewhere, its frame is centred over the frame of its owner or,
// having none, of the application's main window, whichever window is active then; later
// showings find it where it was last.

class QDialog;
class QShowEvent;
class QWidget;

// The application's main window names itself when it is created; the name goes with the
// window.
void SetMainWindow(QWidget* window);

// Called from the window's showEvent, before QDialog's own; `shownBefore` is the window's
// memory of having been shown.
void PlaceAtShowing(QDialog* window, const QShowEvent* event, bool& shownBefore);
