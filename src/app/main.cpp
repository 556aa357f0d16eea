// Start-up: the application object, the windows that live for the whole run, the message
// loop. The run ends when the main window closes; destroying the windows then writes
// their settings files.

#include <memory>

#include "platform/Application.h"
#include "registry/frm_Main.h"
#include "vies/ZizeZEReu.h"

int main(int argc, char** argv)
{
    Application::PrepareBeforeConstruction();
    Application app(argc, argv);

    // The main window first, then the VIES window, which stays hidden until the main
    // window shows it.
    auto mainWindow = std::make_unique<TForm_Morvane>();
    Form_Morvane = mainWindow.get();
    auto viesWindow = std::make_unique<TForm_CheckNIPeu>();
    Form_CheckNIPeu = viesWindow.get();

    mainWindow->show();
    const int exitCode = app.exec();

    viesWindow.reset();
    mainWindow.reset();
    return exitCode;
}
