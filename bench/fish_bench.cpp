// Fish swimming: the game's FishSwimming components on visible fish through the real engine frame,
// against a structure-of-arrays loop that does the same per fish: the box-in-view test, the step
// toward the target, the turn toward it, and the target pick on a timer.
//
// Each fish's rectangle is a single point far away (so a pick gives the same target again) and it
// starts already heading there: no fish arrives during a run, so every frame does the same work on
// both sides. An orthographic camera sees the whole school.

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Comparison.h"
#include "Workloads.h"
#include "fish/FishSwimming.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Rotation.h"

namespace bench {
namespace {

// At the top speed of 1.6 units a second a fish would need 6250 seconds to cover this distance.
// Shortening it, or raising the speeds in School, can bring arrivals into a run.
constexpr float kTargetDistance = 10000;
constexpr float kTurnRate = 0.5f;  // as the component turns: share of the way per second
constexpr float kFirstPick = 2;
// Both sides use this one box, the engine through the renderer's localBounds and PlainSchool in
// its view test, so a change here reaches both.
const tide::Bounds kMeshBounds{{0, 0, 0.05f}, {0.6f, 0.3f, 0.2f}};

struct FishStart {
    glm::vec3 position;
    glm::vec3 target;
    float speed;
};

// The constant seed gives the same school for the same n, and both sides are built from one
// returned vector, so they start from equal values. Headings lie flat in the xy plane: an angle of
// 0 puts the target at p + (10000, 0, 0), at the fish's own depth.
std::vector<FishStart> School(int n) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<FishStart> school;
    for (int i = 0; i < n; ++i) {
        const glm::vec3 p(-100 + 200 * u(random), -100 + 200 * u(random), 20 * u(random));
        const float angle = 6.2831853f * u(random);
        school.push_back(
            {p, p + kTargetDistance * glm::vec3(std::cos(angle), std::sin(angle), 0), 0.8f + 0.8f * u(random)});
    }
    return school;
}

// Sees the school wherever it swims during a run (about 40 units from where it starts).
void PlaceCamera(tide::SceneObject& o) {
    o.transform.SetPosition({0, 0, -100});
    auto& camera = o.AddComponent<tide::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 300;
    camera.farClipPlane = 1000;
}

// Each sum travels with the sum of its absolute values. Positions on both sides of the origin
// cancel in the plain sum, which may end near zero, so the absolute sum gives the scale for the
// tolerance in Differ.
struct Sums {
    double position = 0, positionSize = 0;
    double forward = 0, forwardSize = 0;
    void Add(const glm::vec3& p, const glm::vec3& f) {
        position += static_cast<double>(p.x) + p.y + p.z;
        positionSize += std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
        forward += static_cast<double>(f.x) + f.y + f.z;
        forwardSize += std::fabs(f.x) + std::fabs(f.y) + std::fabs(f.z);
    }
};

// Equal to within rounding: a millionth of the summed sizes.
std::string Differ(const Sums& e, const Sums& b) {
    // With a summed size of 30000 the two sides may differ by 0.03. A NaN in a sum makes this
    // comparison false, so it is reported as a difference and does not pass unnoticed.
    auto close = [](double x, double y, double size) { return std::fabs(x - y) <= 1e-6 * size; };
    if (close(e.position, b.position, b.positionSize) && close(e.forward, b.forward, b.forwardSize)) return {};
    return "engine position sum " + std::to_string(e.position) + ", forward sum " + std::to_string(e.forward) +
           "; baseline " + std::to_string(b.position) + ", " + std::to_string(b.forward);
}

// ---- engine side: the game's component on a fish with its mesh below it ----

class EngineSchool {
public:
    explicit EngineSchool(const std::vector<FishStart>& school) {
        tide::Scene& s = engine.scene();
        tide::SceneObject& view = s.CreateObject("Camera");
        PlaceCamera(view);
        camera = view.GetComponent<tide::Camera>();
        for (std::size_t i = 0; i < school.size(); ++i) {
            const FishStart& f = school[i];
            tide::SceneObject& fish = s.CreateObject("Fish" + std::to_string(i));
            fish.transform.SetPosition(f.position);
            // Already on its heading, as after a long swim: the turn then costs the same every frame.
            fish.transform.SetForward(f.target - f.position);
            s.CreateObject("Mesh", &fish).AddComponent<tide::SkinnedMeshRenderer>().localBounds = kMeshBounds;
            auto& swim = fish.AddComponent<raft::FishSwimming>();
            // Equal corners leave the pick a range of zero width, so whatever the random numbers
            // are, the target stays the same and the two sides need not share a random stream.
            swim.min = swim.max = {f.target.x, f.target.y};
            swim.zPosition = f.target.z;
            swim.targetPosition = f.target;
            swim.speed = f.speed;
            swimmers.push_back(&swim);
        }
    }
    void Frame() { engine.Frame(kFrame); }

    // Empty when every fish was seen and none has reached its target.
    std::string Unequal() const {
        for (const raft::FishSwimming* s : swimmers) {
            if (!s->isVisible) return s->DebugName() + " was not seen";
            if (s->transform().position() == s->targetPosition) return s->DebugName() + " reached its target";
        }
        return {};
    }
    Sums Total() const {
        Sums t;
        for (const raft::FishSwimming* s : swimmers) t.Add(s->transform().position(), s->transform().forward());
        return t;
    }

    tide::Engine engine;
    tide::Camera* camera = nullptr;
    std::vector<raft::FishSwimming*> swimmers;
};

// ---- baseline: the same fish as parallel arrays ----

glm::vec3 StepToward(const glm::vec3& from, const glm::vec3& to, float maxDistance) {
    const glm::vec3 d = to - from;
    const float squared = glm::dot(d, d);
    // The zero test comes first because the last line divides by the length. A target within reach
    // is returned exactly, which lets Unequal detect arrival with ==. From (0,0,0) to (3,4,0) with
    // a step of 1, squared is 25, so the result is (0.6, 0.8, 0).
    if (squared == 0 || (maxDistance >= 0 && squared <= maxDistance * maxDistance)) return to;
    return from + d / std::sqrt(squared) * maxDistance;
}

// Index i means the same fish in every per-fish array. Frame tests the view, then steps, picks and
// turns, in that order; the turn uses the position after the step and the target after the pick.
class PlainSchool {
public:
    PlainSchool(const std::vector<FishStart>& school, const tide::Frustum& view) {
        // The planes are copied once and Frame does not refresh them, so the camera must stay
        // where it was when this object was built.
        for (std::size_t i = 0; i < 6; ++i) planes_[i] = {view.planes[i].normal, view.planes[i].d};
        for (const FishStart& f : school) {
            position_.push_back(f.position);
            rotation_.push_back(glm::normalize(tide::LookRotation(f.target - f.position)));
            target_.push_back(f.target);
            low_.push_back({f.target.x, f.target.y});
            high_.push_back({f.target.x, f.target.y});
            z_.push_back(f.target.z);
            speed_.push_back(f.speed);
        }
        const std::size_t n = school.size();
        untilPick_.assign(n, 0);
        pickPeriod_.assign(n, 0);
        picking_.assign(n, 0);
        visible_.assign(n, 0);
    }

    void Frame(float dt) {
        const glm::vec3 e = kMeshBounds.extents();
        // The clamp holds the share at 1 for a dt above 2 seconds, so the blend in the turn can't
        // go past the target direction. A dt of 0.1 gives 0.05.
        const float share = std::clamp(dt * kTurnRate, 0.0f, 1.0f);
        const std::size_t n = position_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const glm::mat3 m = glm::mat3_cast(rotation_[i]);
            const glm::vec3 centre = position_[i] + m * kMeshBounds.center;
            // The columns of m are the box's axes in world space; their absolute values weighted
            // by the extents give the upright box that encloses the turned one. After a quarter
            // turn about z, m[0] is (0,1,0), so e.x counts toward half.y.
            const glm::vec3 half = glm::abs(m[0]) * e.x + glm::abs(m[1]) * e.y + glm::abs(m[2]) * e.z;
            // The test uses the position before this frame's step. A fish out of view skips the
            // step, the timer and the turn, so its state stays frozen until it is seen again.
            if (!InView(centre, half)) {
                visible_[i] = 0;
                continue;
            }
            visible_[i] = 1;
            const glm::vec3 p = StepToward(position_[i], target_[i], speed_[i] * dt);
            position_[i] = p;
            // The timer starts on the first frame a fish is seen: the first pick comes after
            // kFirstPick seconds, later ones at a period drawn once per fish.
            if (!picking_[i]) {
                picking_[i] = 1;
                untilPick_[i] = kFirstPick;
                pickPeriod_[i] = random_.Range(3.0f, 7.0f);
            }
            if ((untilPick_[i] -= dt) <= 0) {
                // Adding the period keeps the overshoot, so picks don't drift with the frame
                // length: at -0.01 with a period of 4, the next wait is 3.99.
                untilPick_[i] += pickPeriod_[i];
                const float x = random_.Range(low_[i].x, high_[i].x);
                const float y = random_.Range(low_[i].y, high_[i].y);
                target_[i] = {x, y, z_[i]};
            }
            // A fish exactly on its target has no direction to turn to, so it keeps its rotation.
            if (target_[i] != p) {
                const glm::vec3 d = target_[i] - p;
                const glm::vec3 f = rotation_[i] * glm::vec3(0, 0, 1);
                // d keeps its full length while f is a unit vector, so a far target dominates the
                // blend. With share 0.05, f (0,1,0) and d (10000,0,0) give (500, 0.95, 0), almost
                // straight at the target.
                rotation_[i] = glm::normalize(tide::LookRotation(f + share * (d - f)));
            }
        }
    }

    std::string Unequal() const {
        for (std::size_t i = 0; i < position_.size(); ++i) {
            if (!visible_[i]) return "plain fish " + std::to_string(i) + " was not seen";
            if (position_[i] == target_[i]) return "plain fish " + std::to_string(i) + " reached its target";
        }
        return {};
    }
    Sums Total() const {
        Sums t;
        for (std::size_t i = 0; i < position_.size(); ++i) t.Add(position_[i], rotation_[i] * glm::vec3(0, 0, 1));
        return t;
    }

private:
    struct Plane {
        glm::vec3 normal;
        float d;
    };
    bool InView(const glm::vec3& centre, const glm::vec3& half) const {
        for (const Plane& p : planes_) {
            // This is the box corner farthest along the plane's normal; if even that one lies
            // behind the plane, the whole box does. For normal (1,0,0), d 5, centre.x -5.5 and
            // half.x 0.6, the corner is at -4.9 and the box passes.
            const glm::vec3 far =
                centre + glm::vec3(p.normal.x >= 0 ? half.x : -half.x, p.normal.y >= 0 ? half.y : -half.y,
                                   p.normal.z >= 0 ? half.z : -half.z);
            if (glm::dot(p.normal, far) + p.d < 0) return false;
        }
        return true;
    }

    std::array<Plane, 6> planes_;
    std::vector<glm::vec3> position_, target_;
    std::vector<glm::quat> rotation_;
    std::vector<glm::vec2> low_, high_;
    std::vector<float> z_, speed_, untilPick_, pickPeriod_;
    std::vector<uint8_t> picking_, visible_;
    tide::Random random_{11};
};

template <int N>
class Swimming : public Comparison {
public:
    // Members are built in declaration order, so fish_ and its camera exist before plain_ asks for
    // the frustum. The warm-up advances both schools by the same number of frames; Mismatch
    // compares running state, so later calls must keep them level too.
    Swimming() : school_(School(N)), fish_(school_), plain_(school_, fish_.camera->frustum()) {
        for (int i = 0; i < kWarmUpFrames; ++i) {
            empty_.Frame(kFrame);
            fish_.Frame();
            plain_.Frame(kFrame);
        }
    }
    void Engine() override {
        for (int i = 0; i < kFramesPerSample; ++i) fish_.Frame();
    }
    void Fixed() override {
        for (int i = 0; i < kFramesPerSample; ++i) empty_.Frame(kFrame);
    }
    int frames() const override { return kFramesPerSample; }
    void Baseline() override {
        for (int i = 0; i < kFramesPerSample; ++i) plain_.Frame(kFrame);
    }
    double units() const override { return double(N) * kFramesPerSample; }
    std::string Mismatch() const override {
        // Visibility and arrival are checked before the sums, because two schools that both
        // skipped their work could still agree on where the fish are.
        if (std::string m = fish_.Unequal(); !m.empty()) return m;
        if (std::string m = plain_.Unequal(); !m.empty()) return m;
        return Differ(fish_.Total(), plain_.Total());
    }

private:
    std::vector<FishStart> school_;
    tide::Engine empty_;  // made before the school's, so the school's engine is the running one
    EngineSchool fish_;
    PlainSchool plain_;
};

// The lambda builds the school when it is called, so registering a size costs no scene.
const Registrar swimming300({"Fish/Swimming300", "fish update", 1.3, true,
                             []() -> std::unique_ptr<Comparison> { return std::make_unique<Swimming<300>>(); }});
const Registrar swimming3000({"Fish/Swimming3000", "fish update", 1.3, true,
                              []() -> std::unique_ptr<Comparison> { return std::make_unique<Swimming<3000>>(); }});
const Registrar swimming10000({"Fish/Swimming10000", "fish update", 1.5, true,
                               []() -> std::unique_ptr<Comparison> { return std::make_unique<Swimming<10000>>(); }});

}  // namespace
}  // namespace bench
