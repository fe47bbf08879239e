#pragma once
// Audio: the game starts named sounds of a bank through Audio::Current().Play("splash"). The service
// keeps the player's choices (effects and music buses on or off, paused) and hands what is to be heard
// to a back end (AudioOutput): silence for headless runs (the default), SDL's audio device with our
// own mixer in the player, and a recorder (`--sound-log`) that logs each sound started. Main thread only;
// back ends that play on another thread hand sounds over without locks.
//
// The music bus plays one looping track at a time. Turning the bus off stops it; turning it on again
// starts the track anew. Pausing stops every effect and holds the music where it is; nothing starts
// while paused.

#include <cstdint>
#include <string>
#include <string_view>
#include <set>
#include <vector>

#include "platform/reflect/Enum.h"
#include "platform/services/SoundBuffer.h"

namespace tide {

enum class AudioBus : std::uint8_t { Effects, Music };
TIDE_ENUM(AudioBus, Effects, Music)

struct SoundOptions {
    float gain = 1;   // clamped to [0, 4]
    float pitch = 1;  // playback speed, clamped to [0.125, 8]
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
};

// 0 means "nothing started".
using SoundId = std::uint32_t;

class AudioOutput {
public:
    virtual ~AudioOutput();
    virtual void Start(SoundId id, std::string_view name, const SoundBuffer& buffer, const SoundOptions& options) = 0;
    virtual void Stop(SoundId id) = 0;
    virtual void StopBus(AudioBus bus) = 0;
    // Paused: silent, with every voice kept where it is.
    virtual void Hold(bool paused) = 0;
};

class NullAudio final : public AudioOutput {
public:
    void Start(SoundId, std::string_view, const SoundBuffer&, const SoundOptions&) override {}
    void Stop(SoundId) override {}
    void StopBus(AudioBus) override {}
    void Hold(bool) override {}
};

// Logs "sound: NAME" for each sound started, keeps them for tests, and passes all on to `inner`.
class SoundLog final : public AudioOutput {
public:
    explicit SoundLog(AudioOutput* inner = nullptr) : inner_(inner) {}
    void Start(SoundId id, std::string_view name, const SoundBuffer& buffer, const SoundOptions& options) override;
    void Stop(SoundId id) override;
    void StopBus(AudioBus bus) override;
    void Hold(bool paused) override;

    struct Entry {
        std::string name;
        SoundOptions options;
    };
    const std::vector<Entry>& started() const { return started_; }
    int Count(std::string_view name) const;

private:
    AudioOutput* inner_;
    std::vector<Entry> started_;
};

class Audio {
public:
    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The game's audio: the one set current, else a silent default.
    static Audio& Current();
    // Not owned; null goes back to the default. An Audio destroyed while current stops being current.
    static void SetCurrent(Audio* audio);

    // Neither is owned; both must outlive their use here. Null output: silence.
    void SetBank(const SoundBank* bank) { bank_ = bank; }
    void SetOutput(AudioOutput* output);
    const SoundBank* bank() const { return bank_; }

    // Starts a sound of the bank. 0 when nothing starts: its bus is off, the game is paused, or the
    // name is not in the bank (an error, logged once per name).
    SoundId Play(std::string_view name, const SoundOptions& options = {});
    void Stop(SoundId id);

    void SetBusOn(AudioBus bus, bool on);
    bool busOn(AudioBus bus) const { return busOn_[Index(bus)]; }
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // The looping track the music bus plays when it can, or empty.
    const std::string& music() const { return music_; }

private:
    static int Index(AudioBus bus) { return bus == AudioBus::Music ? 1 : 0; }
    SoundId StartNow(std::string_view name, const SoundBuffer& buffer, const SoundOptions& options);
    void StartMusic();

    const SoundBank* bank_ = nullptr;
    AudioOutput* output_ = nullptr;
    bool busOn_[2] = {true, true};
    bool paused_ = false;
    SoundId next_ = 1;
    std::string music_;
    SoundOptions musicOptions_;
    SoundId musicId_ = 0;
    std::set<std::string, std::less<>> unknown_;  // names already reported
};

}  // namespace tide
