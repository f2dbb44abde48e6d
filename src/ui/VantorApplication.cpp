/*
 * Wraps event delivery so that a std::bad_alloc escaping from it is reported and the event loop
 * goes on. The handler lives in one static function object, made on first use.
 */
#include "VantorApplication.h"

#include <iostream>
#include <new>

namespace
{
std::function<void()>& OutOfMemoryHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

VantorApplication::VantorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void VantorApplication::SetOutOfMemoryHandler(std::function<void()> handler)
{
    OutOfMemoryHandler() = std::move(handler);
}

bool VantorApplication::notify(QObject* receiver, QEvent* event)
{
    try
    {
        return QApplication::notify(receiver, event);
    }
    catch (const std::bad_alloc&)
    {
        // The handler may itself run out of memory; the plain message is then the fallback.
        try
        {
            if (OutOfMemoryHandler())
                OutOfMemoryHandler()();
            else
                std::cerr << "Not enough memory; the command was not done." << std::endl;
        }
        catch (const std::bad_alloc&)
        {
            std::cerr << "Not enough memory; the command was not done." << std::endl;
        }
        return false;
    }
}
