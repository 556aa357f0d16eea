#pragma once
// Where the settings files live: the executable's folder (the main window's XML file) and
// the user's configuration folder (the check windows' INI files).

#include <QString>

// The folder of the program's executable, or the folder a test put in its place.
QString ExecutableDir();
void OverrideExecutableDir(const QString& dir);

// $XDG_CONFIG_HOME, or ~/.config when it is not set: the Linux counterpart of the user's
// roaming application-data folder.
QString UserConfigDir();
