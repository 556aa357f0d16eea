// The main() of every test executable: headless, a fixed locale, settings in a temporary
// folder, then the application object and GoogleTest.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <clocale>

#include "platform/Application.h"
#include "platform/Paths.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "C.UTF-8");

    // Settings never touch the developer's home: the INI files go to a temporary
    // XDG_CONFIG_HOME and the XML file to a temporary "executable folder".
    QTemporaryDir settings;
    QDir(settings.path()).mkpath(QStringLiteral("config"));
    QDir(settings.path()).mkpath(QStringLiteral("exe"));
    qputenv("XDG_CONFIG_HOME", QDir(settings.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    OverrideExecutableDir(QDir(settings.path()).filePath(QStringLiteral("exe")));

    Application::PrepareBeforeConstruction();
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
