#include "common/DialogPlacement.h"

#include <QDialog>
#include <QPointer>
#include <QShowEvent>

namespace {
QPointer<QWidget> mainWindow;

// QDialog's own centring over a widget, which it keeps for its subclasses: the centre of
// the owner, with the room for the frame that the window manager is about to add.
struct Centring : QDialog {
    static void Centre(QDialog* window, QWidget* owner) { (window->*&Centring::adjustPosition)(owner); }
};
}  // namespace

void SetMainWindow(QWidget* window) { mainWindow = window; }

void PlaceAtShowing(QDialog* window, const QShowEvent* event, bool& shownBefore)
{
    if (event->spontaneous())
        return;
    // A window with Qt::WA_Moved set keeps its position: QDialog centres only those without.
    if (!shownBefore && !window->testAttribute(Qt::WA_Moved)) {
        QWidget* owner = window->parentWidget();
        if (!owner && mainWindow != window)
            owner = mainWindow;
        Centring::Centre(window, owner);
    }
    window->setAttribute(Qt::WA_Moved, true);
    shownBefore = true;
}
