#pragma once
// On an object with a 2D collider: a contact that begins vibrates at the strength listed for the other
// collider's tag (every matching entry fires), then vibration stays locked, for any tag, until a contact
// has ended and `enableVibrationIn` seconds of game time have passed.

#include <string>
#include <vector>

#include "fx/HapticsController.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"

namespace raft {

class VibrateOnCollision2D : public tide::Behaviour {
public:
    struct TagsAndFeedback {
        std::string tagsAllowedColliders;
        HapticsController::Feedbacks feedback = HapticsController::Feedbacks::minimal;

        template <class B>
        static void Describe(B& b) {
            b.Field("tagsAllowedColliders", &TagsAndFeedback::tagsAllowedColliders);
            b.Field("feedback", &TagsAndFeedback::feedback);
        }
    };

    tide::Ref<HapticsController> hapticsController;
    std::vector<TagsAndFeedback> tagsAndFeedback;
    bool stoppedCollision = false;
    bool coroutineBusy = false;
    float enableVibrationIn = 1;

    void Start() override;
    void OnCollisionEnter2D(const tide::Collision2D& collision) override;
    void OnCollisionExit2D(const tide::Collision2D& collision) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("tagsAndFeedback", &VibrateOnCollision2D::tagsAndFeedback);
        b.Field("stoppedCollision", &VibrateOnCollision2D::stoppedCollision);
        b.Field("coroutineBusy", &VibrateOnCollision2D::coroutineBusy);
        b.Field("enableVibrationIn", &VibrateOnCollision2D::enableVibrationIn);
        b.Method("EnableVibration", &VibrateOnCollision2D::EnableVibration);
    }

private:
    tide::Routine EnableVibration();
};

}  // namespace raft
