#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <functional>

// A loaded machine may take far longer than usual, so tests wait for the state they
// check rather than for a time; the generous default only bounds a real failure.
constexpr int waitForMs = 20000;

// Runs the event loop until `done` holds (true) or `timeoutMs` pass (false).
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = waitForMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
    {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}
