#pragma once
// Haptics: short vibration pulses for the game's feedback (a catch, a sale). Game code calls
// Haptics::Current().Pulse(...). The default does nothing and reports that it is not supported; the
// desktop player installs its game-controller back end, and `--haptics-log` wraps it in a recorder
// that logs each pulse. Main thread only.

#include <string>
#include <vector>

namespace tide {

class Haptics {
public:
    virtual ~Haptics();
    // Whether a pulse would be felt now (a device that can vibrate is attached).
    virtual bool supported() const = 0;
    // strength in [0, 1], seconds > 0; values outside are clamped, so content cannot ask for harm.
    virtual void Pulse(float strength, float seconds) = 0;
    // A short emphasis pulse (a knock): amplitude in [0, 1]; frequency in [0, 1] from a dull thud to a
    // sharp tick. The default plays a pulse of kEmphasisSeconds; back ends with two motors use both.
    virtual void Emphasis(float amplitude, float frequency);
    static constexpr float kEmphasisSeconds = 0.08f;

    static Haptics& Current();
    // Not owned; null goes back to the silent default. A back end destroyed while current stops
    // being current.
    static void SetCurrent(Haptics* haptics);

    // The clamping every back end applies: strength into [0, 1], seconds into [0, 2].
    static void Clamp(float& strength, float& seconds);
};

class NoHaptics final : public Haptics {
public:
    bool supported() const override { return false; }
    void Pulse(float, float) override {}
};

// Logs each pulse (and passes it on to `inner`, if any), and keeps them for tests.
class HapticsLog final : public Haptics {
public:
    explicit HapticsLog(Haptics* inner = nullptr) : inner_(inner) {}
    bool supported() const override { return inner_ && inner_->supported(); }
    void Pulse(float strength, float seconds) override;
    void Emphasis(float amplitude, float frequency) override;

    struct Entry {
        float strength;
        float seconds;
        float frequency = 0;
    };
    const std::vector<Entry>& pulses() const { return pulses_; }

private:
    Haptics* inner_;
    std::vector<Entry> pulses_;
};

}  // namespace tide
