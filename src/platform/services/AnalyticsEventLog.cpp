/*
 * Appends analytics events to a file as lines of JSON and reads such a file back. The three event
 * methods build an AnalyticsEvent and pass it to Append, which formats the line, asks `enabled`,
 * opens the file if needed and writes. The first failure to open or write sets failed_, after
 * which events are dropped without further errors. ReadAnalyticsEventLog takes the same keys that
 * Append writes, so the two must change together.
 */
#include "platform/services/AnalyticsEventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/storage/UntrustedJson.h"

namespace tide {
namespace {

std::string OsText(int error) { return std::system_category().message(error); }

std::string UtcStamp() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Seconds and fraction come from one millisecond count, so they cannot disagree: 1500 ms gives
    // second 1 and ".500".
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
}

// write may take only part of the bytes or be interrupted by a signal, so this goes on until none
// are left. The error is handed out because Append closes the file before logging, and close may
// change errno.
bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// path_ is built from the member folder_, as the parameter has been moved from by then; this
// relies on folder_ being declared first. Nothing on disk is touched until the first event is
// written.
AnalyticsEventLog::AnalyticsEventLog(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + "/" + kFileName) {}

AnalyticsEventLog::~AnalyticsEventLog() {
    if (fd_ >= 0) ::close(fd_);
}

void AnalyticsEventLog::Install() {
    PublisherAnalytics::SetCurrent(this);
    AnalyticsPackage::SetCurrent(this);
}

// NaN and infinity skip the trip through text. JSON has no form for them and the library writes
// null, so they read back as having no value.
void AnalyticsEventLog::DesignEvent(std::string_view name, float value) {
    // The float's own shortest digits, not those of its double widening (0.1f, not 0.10000000149).
    const double shortest = std::isfinite(value) ? std::strtod(fmt::format("{}", value).c_str(), nullptr) : value;
    Append({"publisher", "design", std::string(name), shortest, {}});
}
void AnalyticsEventLog::ProgressionEvent(ProgressionStatus status, std::string_view name, int score) {
    Append({"publisher", "progression", std::string(name), score, ProgressionStatusName(status)});
}
void AnalyticsEventLog::DesignEvent(std::string_view name) {
    Append({"package", "design", std::string(name), std::nullopt, {}});
}

// Returns at once when the file is already open or has failed. An error creating the folder is not
// reported here, since the open below then fails and logs it.
bool AnalyticsEventLog::Open() {
    if (fd_ >= 0) return true;
    if (failed_) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    struct stat st{};
    // Must come before the open, or the descriptor would follow the renamed file. A file of
    // exactly 4 MiB stays, and if the rename fails the log goes on growing in place.
    if (::stat(path_.c_str(), &st) == 0 && st.st_size > kRotateBytes) {
        const std::string old = path_ + ".old";
        if (::rename(path_.c_str(), old.c_str()) != 0)
            Log::Warning("analytics: cannot move the full event log {} aside: {}", path_, OsText(errno));
    }
    do {
        // Read access is needed for the pread of the last byte below; O_APPEND puts each write at
        // the end of the file.
        fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        failed_ = true;
        Log::Error("analytics: cannot open the event log {}: {}; events are not kept this run", path_, OsText(errno));
        return false;
    }
    // A torn last line (a power cut) must not swallow the first line of this run.
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
        char last = '\n';
        if (::pread(fd_, &last, 1, st.st_size - 1) == 1) startOnNewLine_ = last != '\n';
    }
    return true;
}

void AnalyticsEventLog::Append(const AnalyticsEvent& event) {
    nlohmann::ordered_json line;
    line["time"] = UtcStamp();
    line["service"] = event.service;
    line["kind"] = event.kind;
    line["name"] = event.name;
    // The key is written even without a value, as null, because the reader skips lines that lack
    // it.
    line["value"] = event.value ? nlohmann::ordered_json(*event.value) : nlohmann::ordered_json();
    if (!event.status.empty()) line["status"] = event.status;
    // An indent of -1 keeps the object on one line, and line breaks inside a name are escaped.
    // Invalid UTF-8 is replaced, where the default handler would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (echo) Log::Info("analytics: {}", text);
    // Asked before Open, so a player who has this switched off gets no file or folder from it.
    if (enabled && !enabled()) return;
    if (!Open()) return;
    // The line break joins the same buffer, so it goes out in the same write as the event. The
    // flag is cleared only after that write succeeds.
    if (startOnNewLine_) text.insert(text.begin(), '\n');
    text.push_back('\n');
    int error = 0;
    if (!WriteAll(fd_, text, error)) {
        failed_ = true;
        ::close(fd_);
        fd_ = -1;
        Log::Error("analytics: cannot write the event log {}: {}; events are not kept this run", path_, OsText(error));
        return;
    }
    startOnNewLine_ = false;
}

AnalyticsLogContents ReadAnalyticsEventLog(const std::string& path) {
    AnalyticsLogContents out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (std::filesystem::exists(path)) out.error = "cannot read " + path;
        return out;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const JsonParseResult parsed = ParseUntrustedJson(line);
        const nlohmann::json& j = parsed.value;
        // Gives an empty string for a missing key or a value that is not a string, so the test
        // below treats both as absent. The contains check must come first, as a const object may
        // not be indexed by a missing key.
        auto text = [&](const char* key) {
            return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
        };
        // `name` is checked by type and not through text(), so an event with an empty name still
        // counts as whole. `status` is not required, as design events have none.
        if (!parsed.ok() || !j.is_object() || text("time").empty() || text("service").empty() || text("kind").empty() ||
            !j.contains("name") || !j["name"].is_string() || !j.contains("value") ||
            !(j["value"].is_number() || j["value"].is_null())) {
            ++out.skippedLines;
            continue;
        }
        AnalyticsEvent e{text("service"), text("kind"), text("name"), std::nullopt, text("status")};
        if (j["value"].is_number()) e.value = j["value"].get<double>();
        out.events.push_back(std::move(e));
        // Pushed together with the event, so times[i] belongs to events[i].
        out.times.push_back(text("time"));
    }
    return out;
}

}  // namespace tide
