#pragma once
// The application object and the one place where errors that escape an event handler are
// caught: they are shown in the application's error box and the program goes on.

#include <QApplication>
#include <QObject>

#include <utility>

#include "platform/Exception.h"
#include "platform/Ui.h"

// Runs one event handler; an error escaping it goes to the application's error box.
template <class Fn>
void RunHandler(Fn&& handler)
{
    try {
        std::forward<Fn>(handler)();
    } catch (const Exception& e) {
        ui().ShowError(e.Message());
    } catch (const std::exception& e) {
        ui().ShowError(QString::fromUtf8(e.what()));
    }
}

// Connects a signal without arguments (or whose arguments are ignored) to a handler
// method of the receiver, through RunHandler.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { RunHandler([&] { (receiver->*handler)(); }); });
}

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    // Catches what escapes an event outside the connected handlers (a close event, say).
    bool notify(QObject* receiver, QEvent* event) override;

    // Settings for the embedded browser that must be made before the application object
    // exists: shared OpenGL contexts, and no Chromium sandbox when running as root.
    static void PrepareBeforeConstruction();
};
