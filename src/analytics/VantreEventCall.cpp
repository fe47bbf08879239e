/*
 * Sends launch, session, level and play-time events and keeps the counters behind them in the
 * stored settings. Start first loads the session count and the gap since the last quit, then
 * reports launch and session, and with isArcadeIdle set begins the minute-by-minute play-time
 * routine. The quit handler stores the date that the next start measures from. Level start, fail
 * and complete go through Progression to the publisher service, while LevelReached and the
 * play-time totals go to the other service and only when isArcadeIdle is set.
 */
#include "analytics/VantreEventCall.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/services/Analytics.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/UntrustedJson.h"

namespace raft {
namespace {

constexpr int kSessionCap = 100;

// Floats in names and log lines: the general format, up to 7 significant digits.
std::string Number(float value) { return fmt::format("{:.7g}", value); }

analytics::LocalDateTime Now() { return analytics::LocalDateTime::From(VantreEventCall::wallClock()); }

double RealClock() {
    tide::Engine* engine = tide::Engine::TryCurrent();
    return engine ? engine->time().realtimeSinceStartup : 0.0;
}

}  // namespace

VantreEventCall* VantreEventCall::Instance() {
    if (!instance) {
        tide::Engine* engine = tide::Engine::TryCurrent();
        if (!engine) return nullptr;
        // A failed search leaves the cache empty, so the next call looks again.
        if (VantreEventCall* found = engine->scene().FindFirst<VantreEventCall>(true)) instance = tide::Ref(*found);
    }
    return instance.get();
}

void VantreEventCall::LoadActions() {
    // A count above 1 means another instance exists besides this one, which then leaves before it
    // is marked to outlive scene loads.
    if (scene().FindAll<VantreEventCall>().size() > 1) {
        tide::Destroy(sceneObject());
        return;
    }
    sceneObject().keepAcrossLoads = true;
}

void VantreEventCall::Start() {
    // Must come before SessionStarted, which raises the count and sends the gap that are read
    // here.
    UpdateVariables();
    GameLaunched();
    SessionStarted();
    if (isArcadeIdle) StartRoutine(TrackPlaytime());
}

void VantreEventCall::UpdateVariables() {
    nowDate = Now();
    sessions = tide::Settings().GetInt("SessionStarted", 0);
    // A count of 0 means there is no earlier session to measure from, so the gap keeps its default
    // of 0.
    if (sessions > 0) calculateOldDate();
}

void VantreEventCall::calculateOldDate() {
    const std::string stored = tide::Settings().GetString("lastSessionDate", "");
    const auto parsed = analytics::LocalDateTime::Parse(stored);
    if (!parsed) {
        // The last run ended without its quit handler: the gap is unknown, so it is sent as 0.
        tide::Log::Warning("VantreEventCall: stored lastSessionDate '{}' is missing or not a date; "
                           "the time since the last session is sent as 0",
                           tide::UntrustedTextForLog(stored));
        timeSinceLastSession = 0;
        return;
    }
    previousDate = *parsed;
    // Seconds become minutes: a gap of 90 seconds gives 1.5.
    timeSinceLastSession = static_cast<float>(analytics::SecondsBetween(previousDate, nowDate) / 60.0);
}

void VantreEventCall::GameLaunched() {
    if (tide::Settings().GetInt("first_launch", 0) != 0) return;
    tide::PublisherAnalytics::Current().DesignEvent("GameLaunched", 0);
    // The stored flag makes later runs return at the check above.
    tide::Settings().SetInt("first_launch", 1);
}

void VantreEventCall::SessionStarted() {
    // At the cap both the event and the count stop: a stored 99 becomes 100 and is sent, a stored
    // 100 is left alone. A negative stored value restarts at 1.
    if (sessions >= kSessionCap) return;
    sessions = std::max(sessions, 0) + 1;
    const std::string name = fmt::format("Session:{}:Started", sessions);
    if (sessions == 1) {
        tide::PublisherAnalytics::Current().DesignEvent(name, 0);
        tide::Log::Info("1st Session");
    } else {
        tide::PublisherAnalytics::Current().DesignEvent(name, timeSinceLastSession);
        tide::Log::Info("Sessions are: {} and time since last session is: {}", sessions, Number(timeSinceLastSession));
    }
    tide::Settings().SetInt("SessionStarted", sessions);
    tide::Log::Info("sessions: {}", sessions);
}

void VantreEventCall::SessionPlayed() {
    // Seconds since startup; once the cap is reached, each further run reports under the same
    // Session:100:Played name.
    const float t = static_cast<float>(RealClock());
    tide::PublisherAnalytics::Current().DesignEvent(fmt::format("Session:{}:Played", sessions), t);
    tide::Log::Info("Session Time: {}", Number(t));
}

void VantreEventCall::OnApplicationQuit() {
    // Taken anew, since nowDate still holds the time of the start.
    nowDate = Now();
    tide::Settings().SetString("lastSessionDate", std::to_string(nowDate.ToBinary()));
    SessionPlayed();
}

// Level numbers go out from 1; the widening keeps the last int level from wrapping.
void VantreEventCall::Progression(tide::ProgressionStatus status, int levelID, std::string_view logText) {
    const long long n = static_cast<long long>(levelID) + 1;
    tide::PublisherAnalytics::Current().ProgressionEvent(status, fmt::format("Level {}", n), 0);
    tide::Log::Info("{}{}", logText, n);
}

void VantreEventCall::LevelStarted(int levelID) { Progression(tide::ProgressionStatus::Start, levelID, "Level started: "); }
void VantreEventCall::LevelFailed(int levelID) { Progression(tide::ProgressionStatus::Fail, levelID, "Level Failed: "); }
void VantreEventCall::LevelCompleted(int levelID) {
    Progression(tide::ProgressionStatus::Complete, levelID, "Level Completed: ");
}

void VantreEventCall::LevelReached(const std::string& LevelID) {
    if (!isArcadeIdle) return;
    tide::AnalyticsPackage::Current().DesignEvent("LevelReached:" + LevelID);
    tide::Log::Info("Level Reached: {}", LevelID);
}

void VantreEventCall::PlaytimeReached(float Playtime) {
    if (!isArcadeIdle) return;
    tide::AnalyticsPackage::Current().DesignEvent("PlaytimeReached:" + Number(Playtime));
    tide::Log::Info("Playtime Reached: {} seconds", Number(Playtime));
}

tide::Routine VantreEventCall::TrackPlaytime() {
    float totalPlaytime = tide::Settings().GetFloat("totalPlaytime", 0);
    double then = RealClock();
    for (;;) {
        co_await tide::RealSeconds{60};
        const double now = RealClock();
        // Adds the measured time, not a flat 60, because the wait can overrun: 61.5 real seconds
        // add 61.5. Storing on each lap means a quit loses only the play since the last lap.
        totalPlaytime += static_cast<float>(now - then);
        then = now;
        tide::Settings().SetFloat("totalPlaytime", totalPlaytime);
        PlaytimeReached(totalPlaytime);
    }
}

TIDE_COMPONENT(VantreEventCall)

}  // namespace raft
