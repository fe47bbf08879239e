#pragma once
// Turns one of three strengths into an emphasis pulse of the haptics service. Callers set `feedback`
// and call Vibrate(); the strength stays set for later pulses. The player's stored setting
// "settings.haptics" (1 on, the default; 0 off) silences every pulse at once.

#include "core/SharedInstance.h"
#include "platform/reflect/Enum.h"
#include "platform/scene/Component.h"

namespace raft {

class HapticsController : public tide::Behaviour {
public:
    enum class Feedbacks { minimal = 0, medium = 1, maximal = 2 };

    static inline SharedInstance<HapticsController> Instance;

    bool hapticsSupported = false;
    float minFeedback = 0.25f;
    float middleFeedback = 0.5f;
    float maxFeedback = 1;
    float frequency = 0;
    Feedbacks feedback = Feedbacks::minimal;

    static constexpr const char* kSettingKey = "settings.haptics";

    void Awake() override { Instance.Register(*this); }
    void Start() override;

    void Vibrate();

    template <class B>
    static void Describe(B& b) {
        b.Field("hapticsSupported", &HapticsController::hapticsSupported);
        b.Field("minFeedback", &HapticsController::minFeedback);
        b.Field("middleFeedback", &HapticsController::middleFeedback);
        b.Field("maxFeedback", &HapticsController::maxFeedback);
        b.Field("frequency", &HapticsController::frequency);
        b.Field("feedback", &HapticsController::feedback);
        b.Method("Vibrate", &HapticsController::Vibrate);
    }
};

TIDE_ENUM(HapticsController::Feedbacks, minimal, medium, maximal)

}  // namespace raft
