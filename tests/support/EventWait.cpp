/*
 * Checks a condition about every 5 ms, running a short local event loop between checks so that
 * queued events and timers are handled.
 */
#include "support/EventWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() >= ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
