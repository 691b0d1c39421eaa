/*
 * Nests two captures to show that a line reaches each one alive when it is written, and that the
 * inner one takes nothing from the outer.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureSeesLinesWrittenWhileItLives) {
    sb::Log::Write("before");
    sb::LogCapture outer;
    {
        sb::LogCapture inner;
        sb::Log::Write("doneParsing 3");
        EXPECT_TRUE(inner.Contains("doneParsing 3"));
        EXPECT_TRUE(inner.ContainsText("Parsing"));
    }
    sb::Log::Write("after");
    EXPECT_FALSE(outer.Contains("before"));
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"doneParsing 3", "after"}));
}
