/*
 * Folds a scene, and the settings if given, into one running 64-bit hash. The order of the calls
 * is part of the result, so reordering the fields changes every digest.
 */
#include "app/Outcome.h"

#include "platform/text/Numbers.h"
#include <string_view>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/StoredSettings.h"

namespace raft::app {
namespace {

// FNV-1a, 64 bits: simple, and the same on every machine.
struct Digest {
    std::uint64_t h = 14695981039346656037ull;
    void Bytes(std::string_view s) {
        for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        Bytes32(static_cast<std::uint32_t>(s.size()));  // so "ab"+"c" differs from "a"+"bc"
    }
    void Bytes32(std::uint32_t v) {
        // Low byte first by shifting, so the machine's byte order does not matter.
        for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xffu)) * 1099511628211ull;
    }
    // Bits, not values: 0.0 and -0.0 give different digests.
    void Float(float f) { Bytes32(tide::BitCast<std::uint32_t>(f)); }
};

}  // namespace

std::uint64_t OutcomeHash(const tide::Scene& scene, const tide::StoredSettings* settings) {
    Digest d;
    scene.VisitAll([&](const tide::SceneObject& o) {
        d.Bytes(o.name);
        d.Bytes32(o.activeSelf() ? 1 : 0);
        const glm::vec3 p = o.transform.position();
        const glm::quat r = o.transform.rotation();
        const glm::vec3 s = o.transform.lossyScale();
        for (const float f : {p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z}) d.Float(f);
    });
    // Null settings add nothing to the hash.
    if (settings) d.Bytes(tide::SettingsFormat::Write(settings->values()));
    return d.h;
}

}  // namespace raft::app
