#pragma once
// A digest of how a play ended, for telling whether two runs played alike: every object's name,
// active state and world pose (position, rotation, scale; scene order, inactive ones too), and the
// stored settings as they would be written, the saved documents among them. Floats count bit for bit.

#include <cstdint>

namespace tide {
class Scene;
class StoredSettings;
}  // namespace tide

namespace raft::app {

std::uint64_t OutcomeHash(const tide::Scene& scene, const tide::StoredSettings* settings);

}  // namespace raft::app
