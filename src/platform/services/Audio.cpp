/*
 * Turns play requests by name into numbered starts on whichever output is set, after clamping the
 * options and checking the pause and the bus. The looping track is remembered apart from its
 * playing id, so it can be asked for while it cannot sound. Attaching an output, turning the music
 * bus on and resuming each call StartMusic, which starts the track only if nothing blocks it.
 */
#include "platform/services/Audio.h"

#include <algorithm>
#include <cmath>

#include <fmt/ranges.h>

#include "platform/log/Log.h"

namespace tide {
namespace {
Audio* g_current = nullptr;

// The finite test comes first because std::clamp returns NaN unchanged. An infinite gain also
// becomes 1, not 4.
float Clamped(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }
}  // namespace

AudioOutput::~AudioOutput() = default;

void SoundLog::Start(SoundId id, std::string_view name, const SoundBuffer& buffer, const SoundOptions& options) {
    started_.push_back({std::string(name), options});
    Log::Info("sound: {} (gain {:.2f}, pitch {:.2f}{})", name, options.gain, options.pitch,
              options.bus == AudioBus::Music ? ", music" : "");
    if (inner_) inner_->Start(id, name, buffer, options);
}

void SoundLog::Stop(SoundId id) {
    if (inner_) inner_->Stop(id);
}

void SoundLog::StopBus(AudioBus bus) {
    if (inner_) inner_->StopBus(bus);
}

void SoundLog::Hold(bool paused) {
    if (inner_) inner_->Hold(paused);
}

int SoundLog::Count(std::string_view name) const {
    return static_cast<int>(std::count_if(started_.begin(), started_.end(), [&](const Entry& e) { return e.name == name; }));
}

Audio::~Audio() {
    if (g_current == this) g_current = nullptr;
}

Audio& Audio::Current() {
    static Audio silent;
    return g_current ? *g_current : silent;
}

void Audio::SetCurrent(Audio* audio) { g_current = audio; }

void Audio::SetOutput(AudioOutput* output) {
    output_ = output;
    // The old id belongs to the previous output. Clearing it lets StartMusic start the track on
    // the new one.
    musicId_ = 0;
    // An output attached during a pause missed the earlier Hold, so it is told here.
    if (output_ && paused_) output_->Hold(true);
    StartMusic();
}

SoundId Audio::Play(std::string_view name, const SoundOptions& asked) {
    SoundOptions options = asked;
    options.gain = Clamped(options.gain, 0, 4, 1);
    options.pitch = Clamped(options.pitch, 0.125f, 8, 1);
    const SoundBuffer* buffer = bank_ ? bank_->Find(name) : nullptr;
    if (!buffer) {
        // insert reports true only for a name not yet in the set, which keeps a sound asked for
        // every frame from flooding the log.
        if (bank_ && unknown_.insert(std::string(name)).second)
            Log::Error("audio: no sound named '{}' (the sounds file defines: {})", name, fmt::join(bank_->Names(), ", "));
        return 0;
    }
    if (options.bus == AudioBus::Music && options.loop) {
        // One track at a time: the new one replaces the old, and is remembered for when it can play.
        if (musicId_) Stop(musicId_);
        // Stored after the Stop above, which clears music_ when it is given the current track's
        // id.
        music_ = std::string(name);
        musicOptions_ = options;
        musicId_ = 0;
        StartMusic();
        return musicId_;
    }
    // Sounds refused here are dropped, not queued. Music that does not loop also comes this way
    // and is never remembered.
    if (paused_ || !busOn(options.bus)) return 0;
    return StartNow(name, *buffer, options);
}

SoundId Audio::StartNow(std::string_view name, const SoundBuffer& buffer, const SoundOptions& options) {
    const SoundId id = next_++;
    // After 4294967295 the counter wraps to 0, which means nothing started, so it skips to 1.
    if (next_ == 0) next_ = 1;
    if (output_) output_->Start(id, name, buffer, options);
    return id;
}

void Audio::StartMusic() {
    // A nonzero musicId_ means the track is already started, so repeated calls cannot double it.
    if (music_.empty() || musicId_ || paused_ || !busOn(AudioBus::Music) || !bank_) return;
    if (const SoundBuffer* buffer = bank_->Find(music_)) musicId_ = StartNow(music_, *buffer, musicOptions_);
}

void Audio::Stop(SoundId id) {
    if (!id) return;
    // Stopping the track by its id also forgets its name, so turning the bus on later does not
    // revive it.
    if (id == musicId_) {
        musicId_ = 0;
        music_.clear();
    }
    if (output_) output_->Stop(id);
}

void Audio::SetBusOn(AudioBus bus, bool on) {
    if (busOn(bus) == on) return;
    busOn_[Index(bus)] = on;
    if (!on) {
        if (output_) output_->StopBus(bus);
        // music_ stays set, which is what lets the track start anew when the bus comes back.
        if (bus == AudioBus::Music) musicId_ = 0;
    } else if (bus == AudioBus::Music) {
        StartMusic();
    }
}

void Audio::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    if (output_) {
        // Effects are ended before the hold; otherwise they would be kept in place and finish
        // after the pause.
        if (paused) output_->StopBus(AudioBus::Effects);
        output_->Hold(paused);
    }
    // When pausing this returns at once. When resuming it starts a track asked for during the
    // pause, while a held one keeps its id and carries on.
    StartMusic();
}

}  // namespace tide
