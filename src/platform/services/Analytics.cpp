/*
 * Holds the current back end of each analytics service and a recorder that keeps events in memory.
 * Game code reports through Current(), which gives the installed back end or a silent one, so
 * callers need no null check. Each service has its own pointer, set by SetCurrent and cleared when
 * the object it points to is destroyed.
 */
#include "platform/services/Analytics.h"

namespace tide {
namespace {

class NoPublisher final : public PublisherAnalytics {
public:
    void DesignEvent(std::string_view, float) override {}
    void ProgressionEvent(ProgressionStatus, std::string_view, int) override {}
};
class NoPackage final : public AnalyticsPackage {
public:
    void DesignEvent(std::string_view) override {}
};

NoPublisher silentPublisher;
NoPackage silentPackage;
PublisherAnalytics* currentPublisher = nullptr;
AnalyticsPackage* currentPackage = nullptr;

}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a value outside the enumeration. The names above are stored in recorded
    // events and in the event log, so changing one changes what is written.
    return "Unknown";
}

PublisherAnalytics::~PublisherAnalytics() {
    // Only the current back end clears the pointer: destroying one that was already replaced
    // leaves its successor installed.
    if (currentPublisher == this) currentPublisher = nullptr;
}
PublisherAnalytics& PublisherAnalytics::Current() { return currentPublisher ? *currentPublisher : silentPublisher; }
void PublisherAnalytics::SetCurrent(PublisherAnalytics* service) { currentPublisher = service; }

AnalyticsPackage::~AnalyticsPackage() {
    if (currentPackage == this) currentPackage = nullptr;
}
AnalyticsPackage& AnalyticsPackage::Current() { return currentPackage ? *currentPackage : silentPackage; }
void AnalyticsPackage::SetCurrent(AnalyticsPackage* service) { currentPackage = service; }

void AnalyticsRecorder::DesignEvent(std::string_view name, float value) {
    // The float is widened as it is, so 0.1f is kept as about 0.10000000149.
    events_.push_back({"publisher", "design", std::string(name), value, {}});
}
void AnalyticsRecorder::ProgressionEvent(ProgressionStatus status, std::string_view name, int score) {
    events_.push_back({"publisher", "progression", std::string(name), score, ProgressionStatusName(status)});
}
void AnalyticsRecorder::DesignEvent(std::string_view name) {
    // No value at all, which keeps this event distinct from one reported with 0.
    events_.push_back({"package", "design", std::string(name), std::nullopt, {}});
}
void AnalyticsRecorder::Install() {
    // Each call converts `this` to a different base, and each base's destructor later clears its
    // own pointer.
    PublisherAnalytics::SetCurrent(this);
    AnalyticsPackage::SetCurrent(this);
}

}  // namespace tide
