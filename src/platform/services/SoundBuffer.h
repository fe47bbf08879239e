#pragma once
// A mono sound held in memory, samples in [-1, 1] at its own rate, and the bank of named sounds the
// game plays. Buffers never change once the bank is handed to an audio back end: the audio thread
// reads them without locks.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tide {

struct SoundBuffer {
    std::vector<float> samples;
    int rate = 44100;

    float seconds() const { return rate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(rate) : 0.0f; }
    float Peak() const;
};

class SoundBank {
public:
    void Add(std::string name, SoundBuffer buffer) { sounds_[std::move(name)] = std::move(buffer); }
    const SoundBuffer* Find(std::string_view name) const;
    std::vector<std::string> Names() const;
    bool empty() const { return sounds_.empty(); }

private:
    std::map<std::string, SoundBuffer, std::less<>> sounds_;
};

}  // namespace tide
