#include "platform/runtime/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <unistd.h>

#include "platform/runtime/core/Folders.h"

namespace rt {
namespace {

struct LogState {
    std::mutex lock;  // a line from another thread (a link handler's reaper) is written whole
    bool console = true;
    LogLevel consoleLevel = LogLevel::Info;  // lower lines reach the file and the captures only
    std::filesystem::path filePath;
    std::shared_ptr<spdlog::sinks::sink> file;
    std::vector<LogCapture*> captures;
    size_t failedWrites = 0;  // lines the file sink could not take
};

LogState& State() {
    // Built on first use, so a line logged while other static objects are being set up finds a
    // ready state.
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

// A log file that cannot be written (a full disk, a removed folder) must never stop
// the game: the line still reaches the console and the captures, the failure is
// counted, and the first one is told once on the error stream, by hand, since the
// log itself is what failed.
void NoteFileFailure(const char* what) noexcept {
    LogState& s = State();
    // The old count is tested, so the first failure (0) prints the message and later ones are just
    // counted.
    if (s.failedWrites++ > 0) return;
    std::fprintf(stderr, "The log file cannot be written (%s); the game goes on, with its log on the console only\n",
                 what);
    std::fflush(stderr);
}

// The sink is called directly, without a spdlog logger around it to catch errors, so its
// exceptions have to end here. As noexcept, anything that escaped would end the process.
template <typename Fn> void ToFile(Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        NoteFileFailure(e.what());
    } catch (...) {
        NoteFileFailure("unknown error");
    }
}

void SetFileSink(std::shared_ptr<spdlog::sinks::sink> sink) {
    // The pattern is set on the sink itself because there is no logger to hold one. %L is the
    // one-letter level and %v the line.
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %L %v");
    State().file = std::move(sink);
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    std::lock_guard hold(s.lock);
    if (s.console && level != LogLevel::Debug && level >= s.consoleLevel) {
        std::FILE* out = level == LogLevel::Error ? stderr : stdout;
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
        // Line by line, to a pipe too: a run that is stopped or killed keeps every
        // line it wrote.
        std::fflush(out);
    }
    if (s.file) {
        ToFile([&] {
            spdlog::details::log_msg msg("deadaxle", ToSpd(level), spdlog::string_view_t(line.data(), line.size()));
            s.file->log(msg);
            s.file->flush();
        });
    }
    for (LogCapture* c : s.captures) c->lines.push_back({level, std::string(line)});
}

std::filesystem::path DefaultFolder() {
    return XdgBaseFolder("XDG_STATE_HOME", ".local/state") / "deadaxle";
}

void OpenFile(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    try {
        SetFileSink(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (folder / "deadaxle.log").string(), 2 * 1024 * 1024, 5));
        State().filePath = folder / "deadaxle.log";
    } catch (const std::exception& e) {
        Error("Cannot open the log file in {}: {}", folder.string(), e.what());
    }
}

void OpenSingleFile(const std::filesystem::path& file) {
    try {
        SetFileSink(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true));
        State().filePath = file;
    } catch (const std::exception& e) {
        Error("Cannot open the log file {}: {}", file.string(), e.what());
    }
}

void CloseFile() {
    if (State().file) ToFile([] { State().file->flush(); });
    State().file.reset();
    State().filePath.clear();
}

std::filesystem::path FilePath() { return State().filePath; }

void SetConsoleLevel(LogLevel lowest) { State().consoleLevel = lowest; }

size_t FailedWrites() { return State().failedWrites; }

void SetConsole(bool on) { State().console = on; }

LibraryOutput::LibraryOutput(std::string name) : library(std::move(name)) {
    // Text already buffered belongs to the real error stream and must leave before the descriptor
    // is redirected.
    std::fflush(stderr);
    held = std::tmpfile();  // a file, not a pipe: a chatty library cannot fill it and block
    if (!held) return;
    // Redirecting the descriptor, not just the C stream, also catches libraries that write to it
    // directly. The duplicate keeps the real stream reachable for the destructor.
    savedStream = dup(STDERR_FILENO);
    if (savedStream < 0 || dup2(fileno(held), STDERR_FILENO) < 0) {
        if (savedStream >= 0) close(savedStream);
        // A failed redirect is undone completely; held as null tells the destructor there is
        // nothing to restore or log.
        savedStream = -1;
        std::fclose(held);
        held = nullptr;
    }
}

LibraryOutput::~LibraryOutput() {
    if (!held) return;
    // Buffered library text must reach the temporary file before the descriptor points back at the
    // real stream.
    std::fflush(stderr);
    dup2(savedStream, STDERR_FILENO);
    close(savedStream);
    // The duplicated descriptor shares its file position with held, which now stands at the end of
    // what was written.
    std::rewind(held);
    // A line longer than 1023 characters is read in pieces and becomes several debug lines.
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, held)) {
        std::string_view line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (!line.empty()) Debug("{}: {}", library, line);
    }
    std::fclose(held);
}

}  // namespace log

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() { std::erase(State().captures, this); }

bool LogCapture::Contains(std::string_view text) const { return Find(text) != std::string::npos; }

size_t LogCapture::Count(std::string_view text) const {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

size_t LogCapture::Find(std::string_view text, size_t from) const {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].text.find(text) != std::string::npos) return i;
    return std::string::npos;
}

bool LogCapture::InOrder(const std::vector<std::string>& texts) const {
    size_t at = 0;
    for (const std::string& t : texts) {
        // The search resumes one line after the last match, so two texts found in the same line do
        // not count as in order. An empty list gives true.
        at = Find(t, at);
        if (at == std::string::npos) return false;
        ++at;
    }
    return true;
}

size_t LogCapture::Errors() const {
    return std::count_if(lines.begin(), lines.end(),
                         [](const LogLine& l) { return l.level == LogLevel::Error; });
}

}  // namespace rt
