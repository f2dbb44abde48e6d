#pragma once

#include "ImageProcessor.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A processor whose slots hold their blanks, with its log lines and messages recorded.
class ProcessorTest : public ::testing::Test
{
protected:
    ProcessorTest();

    RecordingLog recorder;
    LogOutput log;
    std::vector<std::pair<std::string, std::string>> messages; // (message, title)
    ImageProcessor processor;
};
