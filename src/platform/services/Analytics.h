#pragma once
// Analytics: the two services the game reports to, each a narrow interface with a current back end.
//   PublisherAnalytics: design events (a name and a number) and progression events (a status, a name
//                       and a score).
//   AnalyticsPackage:   design events by name alone.
// The default of each does nothing; the player installs the event log (AnalyticsEventLog.h), which
// serves both. Nothing here sends anything over a network. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tide {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus status);

class PublisherAnalytics {
public:
    virtual ~PublisherAnalytics();
    virtual void DesignEvent(std::string_view name, float value) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view name, int score) = 0;

    static PublisherAnalytics& Current();
    // Not owned; null goes back to the silent default. A back end destroyed while current stops
    // being current.
    static void SetCurrent(PublisherAnalytics* service);
};

class AnalyticsPackage {
public:
    virtual ~AnalyticsPackage();
    virtual void DesignEvent(std::string_view name) = 0;

    static AnalyticsPackage& Current();
    static void SetCurrent(AnalyticsPackage* service);
};

// One event as the services received it; `value` is absent for events by name alone.
struct AnalyticsEvent {
    std::string service;  // "publisher" or "package"
    std::string kind;     // "design" or "progression"
    std::string name;
    std::optional<double> value;
    std::string status;  // progression events: "Start", "Complete" or "Fail"

    friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

// Keeps every event, for tests. Serves both interfaces.
class AnalyticsRecorder final : public PublisherAnalytics, public AnalyticsPackage {
public:
    void DesignEvent(std::string_view name, float value) override;
    void ProgressionEvent(ProgressionStatus status, std::string_view name, int score) override;
    void DesignEvent(std::string_view name) override;

    // Installs this recorder as both current services (it stops being current when it goes).
    void Install();

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
};

}  // namespace tide
