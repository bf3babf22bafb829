// The game's log: plain lines on standard output, error lines on the error stream,
// an optional rotating file, and a capture that tests read. Every line is flushed
// as it is written; lines may come from any thread. Debug lines (what
// libraries say about themselves) go to the file and captures only.
#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Debug, Info, Warning, Error };

namespace log {

void Write(LogLevel level, std::string_view line);

template <typename... Args> void Debug(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args> void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args> void Warning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args> void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

// Adds a rotating log file in `folder` (created when missing): deadaxle.log, 5 files of 2 MiB.
void OpenFile(const std::filesystem::path& folder);
// Writes to `file` instead of the rotating folder (the --log option).
void OpenSingleFile(const std::filesystem::path& file);
void CloseFile();
// Lines the log file could not take (a full disk); writing the log never throws.
size_t FailedWrites();
// Console output on or off (tests keep it on; benchmarks turn it off).
void SetConsole(bool on);
// Lines below `lowest` stay off the console (they still reach the file and the
// captures): a windowed game keeps its terminal to warnings and errors.
void SetConsoleLevel(LogLevel lowest);
// The file the log is written to; empty when there is none.
std::filesystem::path FilePath();
// The folder the log file goes to when none is given: $XDG_STATE_HOME/deadaxle or
// ~/.local/state/deadaxle.
std::filesystem::path DefaultFolder();

// While it lives, whatever is written to the process's error stream (by
// libraries: ALSA and OpenAL report a missing sound card there, line by line) is
// held back, and at its end it goes into the log as debug lines that name
// `library`. Wraps the calls that open devices, so a start on a machine without
// sound shows only the game's own lines. The game writes no log lines inside one.
class LibraryOutput {
public:
    explicit LibraryOutput(std::string library);
    ~LibraryOutput();
    LibraryOutput(const LibraryOutput&) = delete;
    LibraryOutput& operator=(const LibraryOutput&) = delete;

private:
    std::string library;
    int savedStream = -1;        // the error stream as it was; -1: nothing held back
    std::FILE* held = nullptr;   // where the stream points meanwhile
};

}  // namespace log

struct LogLine {
    LogLevel level;
    std::string text;
};

// Records every line written while it lives; captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    bool Contains(std::string_view text) const;  // some line contains `text`
    size_t Count(std::string_view text) const;   // lines containing `text`
    // Index of the first line containing `text` at or after `from`, or npos.
    size_t Find(std::string_view text, size_t from = 0) const;
    // True when each text appears, in this order, in lines of increasing index.
    bool InOrder(const std::vector<std::string>& texts) const;
    size_t Errors() const;
    void Clear() { lines.clear(); }

private:
    friend void log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines;
};

}  // namespace rt
