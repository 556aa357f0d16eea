/*
 * Thin helpers over QFile and QTemporaryDir, plus a way to run test code without root rights.
 * ReadFileBytes and WriteFileBytes fail quietly when the file cannot be opened: the first gives an
 * empty array and the second writes nothing.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>


TempDir::TempDir() { dir_.setAutoRemove(true); }

QString TempDir::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Both folders come from macros that the build defines; the name is appended after a slash.
QString TestDataPath(const QString& name) { return QStringLiteral(PELLUNAR_TEST_DATA "/") + name; }
QString FixturePath(const QString& name) { return QStringLiteral(PELLUNAR_FIXTURES "/") + name; }
QByteArray Fixture(const QString& name) { return ReadFileBytes(FixturePath(name)); }

int RunUnprivileged(const std::function<int()>& body)
{
    if (geteuid() != 0)
        return body();
    // The child drops its group before its user, because once setuid has run it could no longer
    // change the group. Exit code 125 means the drop failed, and 126 means the child did not exit
    // normally.
    const pid_t pid = fork();
    if (pid == 0) {
        const uid_t nobody = 65534;
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(125);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}
