// The log's debug tier, the holding back of what libraries write to the error
// stream, and a file that cannot take its lines (the game goes on).
#include "platform/runtime/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace rt {
namespace {

// Points one of the process's streams at a file for the scope; Text() reads it.
class StreamToFile {
public:
    StreamToFile(int stream, const char* name) : stream(stream), file(std::filesystem::temp_directory_path() / name) {
        // Flushes what is already buffered to the old target; otherwise it would end up in the
        // file.
        std::fflush(nullptr);
        // Keeps a second descriptor for the original target, which Restore needs to undo the
        // redirection.
        saved = dup(stream);
        std::FILE* f = std::fopen(file.c_str(), "w");
        dup2(fileno(f), stream);
        // The stream's descriptor is now its own duplicate of the file, so closing f does not end
        // the redirection.
        std::fclose(f);
    }
    ~StreamToFile() {
        Restore();
        std::filesystem::remove(file);
    }
    // May be called early and again by the destructor: saved goes back to -1 after the first call,
    // and later calls do nothing.
    void Restore() {
        if (saved < 0) return;
        // Has to come before dup2, so that text still buffered goes to the file and not to the
        // restored stream.
        std::fflush(nullptr);
        dup2(saved, stream);
        close(saved);
        saved = -1;
    }
    std::string Text() {
        std::fflush(nullptr);
        std::stringstream all;
        all << std::ifstream(file).rdbuf();
        return all.str();
    }

private:
    int stream;
    std::filesystem::path file;
    int saved = -1;
};

TEST(LibraryOutput, WhatLibrariesWriteToTheErrorStreamBecomesDebugLines) {
    // Has to be set up before LibraryOutput, so that the stream LibraryOutput gives back is this
    // file and the file shows what would have reached the terminal.
    StreamToFile terminal(STDERR_FILENO, "deadaxle-log-test-stderr");
    LogCapture log;
    {
        log::LibraryOutput quiet("OpenAL");
        // The three writes take different routes: C stdio, a bare write to the descriptor, and the
        // C++ stream. Holding back only one of those layers would let the others through.
        std::fprintf(stderr, "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n");
        const char raw[] = "AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default'\n";
        ASSERT_EQ(write(STDERR_FILENO, raw, sizeof raw - 1), ssize_t(sizeof raw - 1));
        // With no newline to complete it, this text must still be delivered as a line by the time
        // the scope ends.
        std::cerr << "a line without its end";
    }
    std::fprintf(stderr, "the game's own error line\n");
    terminal.Restore();
    EXPECT_EQ(terminal.Text(), "the game's own error line\n") << "only what came after reaches the terminal";
    ASSERT_EQ(log.Lines().size(), 3u);
    for (const LogLine& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Debug) << line.text;
    EXPECT_EQ(log.Lines()[0].text, "OpenAL: ALSA lib confmisc.c:855:(parse_card) cannot find card '0'");
    EXPECT_EQ(log.Lines()[1].text, "OpenAL: AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default'");
    EXPECT_EQ(log.Lines()[2].text, "OpenAL: a line without its end");
}

TEST(LibraryOutput, DebugLinesGoToTheFileButNotTheTerminal) {
    const auto file = std::filesystem::temp_directory_path() / "deadaxle-log-test.log";
    log::OpenSingleFile(file);
    {
        StreamToFile out(STDOUT_FILENO, "deadaxle-log-test-stdout"), err(STDERR_FILENO, "deadaxle-log-test-stderr2");
        log::Debug("ALSA: cannot find card '0'");
        log::Info("The game runs without sound");
        // Both streams are restored before the checks, so that a failure message is printed to the
        // real output and not into the redirected file.
        out.Restore();
        err.Restore();
        EXPECT_EQ(out.Text(), "The game runs without sound\n");
        EXPECT_EQ(err.Text(), "");
    }
    // Closing flushes buffered lines, the info line among them, so it must come before the file is
    // read.
    log::CloseFile();
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find(" D ALSA: cannot find card '0'"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" I The game runs without sound"), std::string::npos) << text.str();
    std::filesystem::remove(file);
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character, not by the length of the match, so overlapping matches count too:
    // "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Log, AFullDiskNeverThrowsAndIsToldOnce) {
    // The counter may already hold failures from earlier in the process, so only the difference is
    // checked.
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
    // Five error lines and one info line make at least 6 failed writes, although the message above
    // appears once.
    EXPECT_GE(log::FailedWrites() - before, 6u);
    // The trailing space matters: the info text has "line," and so does not match, which leaves
    // the five error lines.
    EXPECT_EQ(capture.Count("line "), 5u) << "the lines still reach the console and the captures";
}

}  // namespace
}  // namespace rt
