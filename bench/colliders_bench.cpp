// Colliders stacked on one object: 1,000, 10,000 and 100,000 boxes at the same place (half of them
// triggers), and a small trigger that hears its contacts passing through them. Prints the time of the
// first 120 frames (the colliders join the world there) and of 120 frames after, per collider.
//
//   colliders_bench
//
// Every collider touches the probe each step, so the steady frames hand out 100,000 contacts a step at
// the largest size. Prints the growth of the cost per collider from 1,000 to 100,000 (1 is linear).

#include <chrono>
#include <cstdio>

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;

class Hears : public tide::Behaviour {
public:
    int touches = 0;
    void OnTriggerStay(tide::Collider&) override { ++touches; }
    void Update() override {
        glm::vec3 p = transform().position();
        p.x = p.x > 2 ? -2 : p.x + 0.05f;
        transform().SetPosition(p);
    }
};
TIDE_COMPONENT(Hears)

struct Run {
    double joinSeconds = 0, steadySeconds = 0;
    int touches = 0;
};

Run Measure(int colliders) {
    tide::Engine engine;
    tide::HeadlessDriver driver(engine, 60);
    tide::Scene& scene = engine.scene();
    Hears* probe = nullptr;
    {
        tide::Scene::Batch batch(scene);
        tide::SceneObject& many = scene.CreateObject("Many");
        many.ReserveComponents(static_cast<std::size_t>(colliders));
        for (int i = 0; i < colliders; ++i) many.AddComponent<tide::BoxCollider>().isTrigger = i % 2 == 0;
        tide::SceneObject& mover = scene.CreateObject("Probe");
        mover.AddComponent<tide::BoxCollider>().isTrigger = true;
        probe = &mover.AddComponent<Hears>();
    }
    Run r;
    auto t0 = Clock::now();
    driver.RunFrames(120);
    auto t1 = Clock::now();
    driver.RunFrames(120);
    auto t2 = Clock::now();
    r.joinSeconds = std::chrono::duration<double>(t1 - t0).count();
    r.steadySeconds = std::chrono::duration<double>(t2 - t1).count();
    r.touches = probe->touches;
    return r;
}

}  // namespace

int main() {
    tide::Log::SetConsoleEnabled(false);
    std::printf("%10s %12s %12s %16s %16s %10s\n", "colliders", "join s", "steady s", "join us/coll", "steady us/coll",
                "touches");
    double first = 0, last = 0;
    for (int n : {1000, 10000, 100000}) {
        const Run r = Measure(n);
        const double perJoin = r.joinSeconds / n * 1e6, perSteady = r.steadySeconds / n * 1e6;
        std::printf("%10d %12.3f %12.3f %16.3f %16.3f %10d\n", n, r.joinSeconds, r.steadySeconds, perJoin, perSteady,
                    r.touches);
        std::fflush(stdout);
        if (n == 1000) first = perJoin + perSteady;
        last = perJoin + perSteady;
    }
    std::printf("per collider at 100,000 over 1,000: %.2f\n", last / first);
    return 0;
}
