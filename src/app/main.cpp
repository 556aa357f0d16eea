// Start-up: the application object, the main window, the message loop.

#include "platform/Application.h"

int main(int argc, char** argv)
{
    Application::PrepareBeforeConstruction();
    Application app(argc, argv);
    return 0;
}
