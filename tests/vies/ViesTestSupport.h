#pragma once
// Helpers of the VIES tests: readable texts in failure messages, and a configuration
// folder of each test's own.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <ostream>

#include "support/QtPrinters.h"
#include "support/TestFiles.h"


// Points the user's configuration folder at a temporary folder of its own for the life of
// the object, so that a window's stored settings neither come from nor go to another test.
class OwnConfigDir {
public:
    OwnConfigDir() : previous_(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit()); }
    ~OwnConfigDir() { qputenv("XDG_CONFIG_HOME", previous_); }
    OwnConfigDir(const OwnConfigDir&) = delete;
    OwnConfigDir& operator=(const OwnConfigDir&) = delete;

    QString file(const QString& name) const { return dir_.file(name); }

private:
    TempDir dir_;
    QByteArray previous_;
};
