#pragma once
// The game's bridge to the two analytics services (platform/services/Analytics.h): launch, session,
// play-time and level events, with a little bookkeeping of its own in the stored settings
// ("first_launch", "SessionStarted", "lastSessionDate", "totalPlaytime"). One instance lives across
// scene loads; a second one destroys its object when created.

#include <chrono>
#include <string>
#include <string_view>

#include "analytics/BinaryDateTime.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/services/Analytics.h"

namespace raft {

class VantreEventCall : public tide::Behaviour {
public:
    static inline tide::Ref<VantreEventCall> instance;

    float timeSinceLastSession = 0;  // minutes
    int sessions = 0;
    analytics::LocalDateTime previousDate;
    analytics::LocalDateTime nowDate;
    bool isArcadeIdle = false;

    // The wall clock the dates are read from (tests set a fixed one).
    static inline std::chrono::system_clock::time_point (*wallClock)() = &std::chrono::system_clock::now;

    // The cached instance, else the first one in the scene; null when there is none.
    static VantreEventCall* Instance();

    void Awake() override { LoadActions(); }
    void Start() override;
    void OnApplicationQuit() override;

    void GameLaunched();
    void SessionStarted();
    void SessionPlayed();
    void LevelStarted(int levelID);
    void LevelFailed(int levelID);
    void LevelCompleted(int levelID);
    void LevelReached(const std::string& LevelID);

    template <class B>
    static void Describe(B& b) {
        b.Field("timeSinceLastSession", &VantreEventCall::timeSinceLastSession);
        b.Field("sessions", &VantreEventCall::sessions);
        b.Field("isArcadeIdle", &VantreEventCall::isArcadeIdle);
        b.Method("Start", &VantreEventCall::Start);
        b.Method("GameLaunched", &VantreEventCall::GameLaunched);
        b.Method("SessionStarted", &VantreEventCall::SessionStarted);
        b.Method("SessionPlayed", &VantreEventCall::SessionPlayed);
        b.Method("LevelStarted", &VantreEventCall::LevelStarted);
        b.Method("LevelFailed", &VantreEventCall::LevelFailed);
        b.Method("LevelCompleted", &VantreEventCall::LevelCompleted);
        b.Method("LevelReached", &VantreEventCall::LevelReached);
    }

private:
    void LoadActions();
    void UpdateVariables();
    void calculateOldDate();
    void PlaytimeReached(float Playtime);
    void Progression(tide::ProgressionStatus status, int levelID, std::string_view logText);
    tide::Routine TrackPlaytime();
};

}  // namespace raft
