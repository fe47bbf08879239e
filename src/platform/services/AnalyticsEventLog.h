#pragma once
// The desktop back end of both analytics services: every event is appended, one JSON object a line,
// to `analytics-events.jsonl` in the data folder. Nothing goes over a network.
//
//   {"time":"2026-12-26T03:04:05.123Z","service":"publisher","kind":"design","name":"GameLaunched","value":0.0}
//   {"time":"...","service":"publisher","kind":"progression","name":"Level 1","value":0,"status":"Complete"}
//   {"time":"...","service":"package","kind":"design","name":"LevelReached:Layer 3","value":null}
//
// `time` is UTC. Crash safety: each line goes to the file in one append of the whole line, so a killed
// process leaves only whole lines; a power cut may tear the last one, which the reader skips, and the
// next run starts on a fresh line after it. The file is opened at the first event; one over 4 MiB is
// moved to `analytics-events.jsonl.old` (replacing an older one) so the log cannot grow without bound.
// A file that cannot be written logs one error and the game goes on without the log.

#include <functional>
#include <string>
#include <vector>

#include "platform/services/Analytics.h"

namespace tide {

class AnalyticsEventLog final : public PublisherAnalytics, public AnalyticsPackage {
public:
    static constexpr const char* kFileName = "analytics-events.jsonl";
    static constexpr long long kRotateBytes = 4 * 1024 * 1024;

    explicit AnalyticsEventLog(std::string folder);
    ~AnalyticsEventLog() override;
    AnalyticsEventLog(const AnalyticsEventLog&) = delete;
    AnalyticsEventLog& operator=(const AnalyticsEventLog&) = delete;

    // Asked at each event: false keeps that event out of the file (the player's setting). Unset: on.
    std::function<bool()> enabled;
    // Each event also goes to the engine log as an info line ("analytics: {...}"), written or not.
    bool echo = false;

    void DesignEvent(std::string_view name, float value) override;
    void ProgressionEvent(ProgressionStatus status, std::string_view name, int score) override;
    void DesignEvent(std::string_view name) override;

    // Makes this log both current services.
    void Install();
    const std::string& filePath() const { return path_; }

private:
    void Append(const AnalyticsEvent& event);
    bool Open();

    std::string folder_;
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;        // an error was logged; no further tries this run
    bool startOnNewLine_ = false;  // the file ended in a torn line
};

struct AnalyticsLogContents {
    std::vector<AnalyticsEvent> events;
    std::vector<std::string> times;  // per event
    int skippedLines = 0;            // torn or foreign lines
    std::string error;               // the file could not be read (a missing file is no error)
};

// Reads an event log; lines that are not whole events are counted and skipped.
AnalyticsLogContents ReadAnalyticsEventLog(const std::string& path);

}  // namespace tide
