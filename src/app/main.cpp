// Start-up: the application object, the windows that live for the whole run, the message
// loop. The run ends when the main window closes; destroying the windows then writes
// their settings files.

#include <memory>

#include "platform/Application.h"
#include "registry/frm_Main.h"

int main(int argc, char** argv)
{
    Application::PrepareBeforeConstruction();
    Application app(argc, argv);

    auto mainWindow = std::make_unique<TForm_Morvane>();
    Form_Morvane = mainWindow.get();

    mainWindow->show();
    const int exitCode = app.exec();

    mainWindow.reset();
    return exitCode;
}
