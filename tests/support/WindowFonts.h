#pragma once
// Checks that a window shows every control in its own font, whatever the desktop's font.

#include <QFont>
#include <QStringList>

class QWidget;

// The widgets under `window` (popups that belong to them included) whose font differs
// from the window's in family or in size, one "name (class): family size" a widget.
// Bold, italic, underlined or struck-out faces of the window's font count as the window's
// font, since controls take them on purpose. Pop-up menus are left out: they show in the
// desktop's menu font.
QStringList WidgetsOffWindowFont(const QWidget* window);

// Makes `font` the application's font for the life of the object, then puts the previous
// one back: the desktop's font that a window's controls take unless the window gives
// them its own.
class ScopedApplicationFont {
public:
    explicit ScopedApplicationFont(const QFont& font);
    ~ScopedApplicationFont();
    ScopedApplicationFont(const ScopedApplicationFont&) = delete;
    ScopedApplicationFont& operator=(const ScopedApplicationFont&) = delete;

private:
    QFont previous_;
};
