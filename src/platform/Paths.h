#pragma once
// Where the settings files live: the executable's folder (the main window's XML file) and
// the user's configuration folder (the check windows' INI files); and writing a file whole.

#include <QByteArray>
#include <QString>

// The folder of the program's executable, or the folder a test put in its place.
QString ExecutableDir();
void OverrideExecutableDir(const QString& dir);

// $XDG_CONFIG_HOME, or ~/.config when it is not set: the Linux counterpart of the user's
// roaming application-data folder.
QString UserConfigDir();

// Creates or overwrites the file with exactly these bytes; raises EFileError when the file
// cannot be created or written.
void SaveBytesToFile(const QString& fileName, const QByteArray& bytes);
