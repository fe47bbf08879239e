/*
 * Passes each message to every registered LogCapture and, if the console is enabled and the level
 * reaches its threshold, to a stderr logger. One shared LogState holds the capture list, the
 * logger and the settings, and its mutex covers writes, setting changes and registration. A
 * LogCapture is listed from construction to destruction, and its query methods scan the entries
 * Write has stored in it.
 */
#include "platform/log/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace tide {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::shared_ptr<spdlog::logger> console;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;

    LogState() {
        console = std::make_shared<spdlog::logger>("tide", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        console->set_pattern("[%l] %v");
        // Info is the lowest level ToSpd returns, so the logger drops nothing itself and
        // consoleLevel does the filtering.
        console->set_level(spdlog::level::info);
    }
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::err;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
    // The text is an argument to "{}", not the format itself, so braces in a message print as they
    // are.
    if (s.consoleEnabled && level >= s.consoleLevel) s.console->log(ToSpd(level), "{}", text);
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().consoleEnabled = enabled;
}

LogCapture::LogCapture() {
    std::lock_guard lock(State().mutex);
    State().captures.push_back(this);
}

LogCapture::~LogCapture() {
    // Takes the lock Write holds while it walks the list, so an entry is never added to a capture
    // already removed.
    std::lock_guard lock(State().mutex);
    auto& v = State().captures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

// Counts entries, not occurrences: a fragment found twice in one text adds 1, and an empty
// fragment matches every entry of the level.
int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    }));
}

bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

}  // namespace tide
