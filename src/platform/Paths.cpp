/*
 * Finds the settings folders and writes whole files. ExecutableDir returns the folder set through
 * OverrideExecutableDir when that is not empty, and otherwise the application's folder.
 * UserConfigDir accepts XDG_CONFIG_HOME only when it is an absolute path. SaveBytesToFile raises
 * EFileError when the open fails, the write is short or the flush fails.
 */
#include "platform/Paths.h"

#include "platform/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
QString& executableDirOverride()
{
    // A function-local static, so it exists on first use; setting it to an empty string brings
    // back the application's folder.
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

void SaveBytesToFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("Cannot create the file \"%1\": %2").arg(fileName, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw EFileError(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, file.errorString()));
}
