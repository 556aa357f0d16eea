#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& executableDirOverride()
{
    static QString dir;
    return dir;
}
}  // namespace

QString ExecutableDir()
{
    if (!executableDirOverride().isEmpty())
        return executableDirOverride();
    return QCoreApplication::applicationDirPath();
}

void OverrideExecutableDir(const QString& dir) { executableDirOverride() = dir; }

QString UserConfigDir()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}
