// The log on a file that cannot take its lines: the game goes on.
#include "platform/runtime/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace rt::test {
namespace {

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Log, AFullDiskNeverThrowsAndIsToldOnce) {
    const size_t before = log::FailedWrites();
    LogCapture capture;
    testing::internal::CaptureStderr();
    log::OpenSingleFile("/dev/full");  // every write fails with "no space left"
    EXPECT_NO_THROW({
        for (int i = 0; i < 5; ++i) log::Error("line {}", i);  // error lines are flushed at once
        log::Info("an info line, flushed when the file closes");
        log::CloseFile();
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(err, "The log file cannot be written"), 1u) << err;
    EXPECT_GE(log::FailedWrites() - before, 6u);
    EXPECT_EQ(capture.Count("line "), 5u) << "the lines still reach the console and the captures";
}

}  // namespace
}  // namespace rt::test
