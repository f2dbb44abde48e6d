/*
 * Attaches the recorder before loading the blanks, so whatever that loading logs is recorded too.
 */
#include "ProcessorTest.h"

#include "ProcessorFixture.h"

ProcessorTest::ProcessorTest()
    : processor([this](const std::string& message, const std::string& title)
                { messages.emplace_back(message, title); },
                TestResourcePath(), &log)
{
    log.window = &recorder;
    LoadBlanks(processor);
}
