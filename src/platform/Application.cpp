/*
 * Builds the application object, sends each event through RunHandler so an escaping error reaches
 * the error box, and sets browser options that must precede construction.
 */
#include "platform/Application.h"

#include <QtGlobal>
#include <unistd.h>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(kApplicationTitle);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // If delivery throws an error that RunHandler catches, handled stays false.
    RunHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Application::PrepareBeforeConstruction()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
