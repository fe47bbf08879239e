/*
 * Turns scene events into plays on the current Audio, at once or through a delayed routine. Play
 * keeps the pitch climb, PlayStep bypasses it, and both end in PlayAt, which tracks the id of a
 * loop so that Stop can end it.
 */
#include "platform/services/SoundPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

void SoundPlayer::Play() {
    const double now = Time::realtimeSinceStartup();
    // With the defaults, plays at 0, 0.5 and 1 s use steps 0, 1 and 2; one at 1.7 s is too late
    // and returns to 0.
    climb_ = now - lastPlay_ <= pitchResetAfter ? std::min(climb_ + 1, std::max(maxSteps, 0)) : 0;
    lastPlay_ = now;
    PlayAt(climb_);
}

void SoundPlayer::PlayStep(int step) { PlayAt(std::clamp(step, 0, std::max(maxSteps, 0))); }

void SoundPlayer::PlayAt(int step) {
    SoundOptions options;
    options.gain = gain;
    // Twelve semitones double the speed: pitchStep 2 at step 6 gives twice the pitch.
    options.pitch = pitch * std::exp2(pitchStep * static_cast<float>(step) / 12.0f);
    options.loop = loop;
    options.bus = bus;
    // Only loops are tracked, so a new loop replaces the old one while one-shots overlap and play
    // out.
    if (loop) Stop();
    const SoundId id = Audio::Current().Play(sound, options);
    if (loop) playing_ = id;
}

void SoundPlayer::Stop() {
    if (playing_) Audio::Current().Stop(playing_);
    playing_ = 0;
}

void SoundPlayer::Heard() {
    if (delay > 0)
        StartRoutine(PlayLater());
    else
        Play();
}

Routine SoundPlayer::PlayLater() {
    co_await Seconds{delay};
    Play();
}

void SoundPlayer::OnEnable() {
    if (playOn == SoundEvent::Enable) Heard();
}

void SoundPlayer::OnTriggerEnter(Collider& other) {
    if (playOn != SoundEvent::TriggerEnter) return;
    const SceneObject& o = other.sceneObject();
    // An empty filter accepts any object; when both are set, both must match.
    if (!triggerName.empty() && o.name != triggerName) return;
    if (!triggerTag.empty() && o.tag != triggerTag) return;
    Heard();
}

void SoundPlayer::OnDisable() { Stop(); }

TIDE_COMPONENT(SoundPlayer)

}  // namespace tide
