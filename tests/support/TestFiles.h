#pragma once
// Small file helpers for tests: temporary folders, reading and writing whole files, and
// the paths of the fixture folders.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A temporary folder, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // path() + "/" + name
    QString file(const QString& name) const;

private:
    QTemporaryDir dir_;
};

QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// tests/data/<name>; the recorded answers of the live services are tests/data/bir/ and
// tests/data/vies/ (FixturePath("bir/zaloguj.bin")), described in tests/data/FIXTURES.md.
QString TestDataPath(const QString& name);
QString FixturePath(const QString& name);
QByteArray Fixture(const QString& name);


// Runs `body` without the rights of the super-user: as root, in a forked child that has
// dropped to user "nobody" (root can write any file, so "unwritable" cannot be shown
// otherwise); as another user, in this process. Returns what `body` returned.
int RunUnprivileged(const std::function<int()>& body);
