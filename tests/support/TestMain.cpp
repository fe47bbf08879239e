#include <gtest/gtest.h>

#include "platform/log/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log through LogCapture; the console only needs the errors.
    tide::Log::SetConsoleLevel(tide::LogLevel::Error);
    return RUN_ALL_TESTS();
}
