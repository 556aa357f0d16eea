#include "common/DialogPlacement.h"

#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

#include "platform/WindowFrame.h"

namespace {
QPointer<QWidget> mainWindow;

// The window's frame centred over the owner's frame (over the work area of the screen
// without an owner), then moved back onto the work area where it would stick out, its
// top-left corner kept in view.
void centreOver(QWidget* window, const QWidget* owner)
{
    const QSize outer = window->size().grownBy(WindowFrame(window));
    const QRect area = (owner ? owner : window)->screen()->availableGeometry();
    const QRect over = owner ? owner->frameGeometry() : area;
    QPoint topLeft(over.x() + (over.width() - outer.width()) / 2, over.y() + (over.height() - outer.height()) / 2);
    topLeft.setX(qMax(area.x(), qMin(topLeft.x(), area.x() + area.width() - outer.width())));
    topLeft.setY(qMax(area.y(), qMin(topLeft.y(), area.y() + area.height() - outer.height())));
    MoveFrameTo(window, topLeft);
}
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
        centreOver(window, owner ? owner->window() : nullptr);
    }
    window->setAttribute(Qt::WA_Moved, true);
    shownBefore = true;
}
