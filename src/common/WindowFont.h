#pragma once
// The font of the program's windows: Tahoma, 8 points (11 pixels at 96 pixels per inch).
// Where Tahoma is missing, the system's sans font stands in for it.

#include <QFont>

inline QFont WindowFont() { return QFont(QStringLiteral("Tahoma"), 8); }
