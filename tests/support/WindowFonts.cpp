/*
 * Compares the font of each widget under a window with the window's own, by family, point size and
 * pixel size only, and returns one readable line for each widget that differs.
 * ScopedApplicationFont swaps the application font for its lifetime and restores it in its
 * destructor.
 */
#include "support/WindowFonts.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace {

QString describeSize(const QFont& font)
{
    // A font set in pixels has pixelSize > 0 and is shown as e.g. "12px"; any other font is shown
    // by point size, e.g. "9pt".
    return font.pixelSize() > 0 ? QStringLiteral("%1px").arg(font.pixelSize())
                                : QStringLiteral("%1pt").arg(font.pointSizeF());
}

// Family and size decide; the style of the face does not.
bool sameFamilyAndSize(const QFont& a, const QFont& b)
{
    // Both size forms must match, so a pixel-sized font never equals a point-sized one; weight,
    // italic and other style flags are not compared.
    return a.family() == b.family() && a.pointSizeF() == b.pointSizeF() && a.pixelSize() == b.pixelSize();
}

}  // namespace

QStringList WidgetsOffWindowFont(const QWidget* window)
{
    const QFont expected = window->font();
    QStringList off;
    // findChildren searches recursively, so nested widgets are checked as well.
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // A pop-up menu shows in the desktop's menu font, as menus do everywhere.
        if (qobject_cast<const QMenu*>(widget))
            continue;
        const QFont font = widget->font();
        if (sameFamilyAndSize(font, expected))
            continue;
        const QString name = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
        off << QStringLiteral("%1 (%2): %3 %4, not %5 %6")
                   .arg(name, QString::fromLatin1(widget->metaObject()->className()), font.family(),
                        describeSize(font), expected.family(), describeSize(expected));
    }
    return off;
}

ScopedApplicationFont::ScopedApplicationFont(const QFont& font) : previous_(QApplication::font())
{
    QApplication::setFont(font);
}

ScopedApplicationFont::~ScopedApplicationFont() { QApplication::setFont(previous_); }
