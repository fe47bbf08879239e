/*
 * Measures a sound's loudest sample and looks up the bank's sounds by name.
 */
#include "platform/services/SoundBuffer.h"

#include <cmath>

namespace tide {

float SoundBuffer::Peak() const {
    // An empty buffer gives 0; a sample of -0.8 counts as 0.8.
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

const SoundBuffer* SoundBank::Find(std::string_view name) const {
    const auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : &it->second;
}

std::vector<std::string> SoundBank::Names() const {
    std::vector<std::string> names;
    // Map order makes the list alphabetical.
    for (const auto& [name, buffer] : sounds_) names.push_back(name);
    return names;
}

}  // namespace tide
