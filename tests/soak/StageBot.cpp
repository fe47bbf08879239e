#include "StageBot.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/GameStateManager.h"
#include "economy/MainManager.h"
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "progression/OnboardingManager.h"

namespace raft::bot {

namespace {
constexpr int kCenterX = 270, kCenterY = 480, kReach = 110;
}  // namespace

StageBot::StageBot(tide::Engine& engine) : engine_(engine) { engine_.input().SetSource(&sdl_); }

StageBot::~StageBot() { engine_.input().SetSource(nullptr); }

tide::SceneObject* StageBot::Find(const char* path) { return engine_.scene().Find(path); }

void StageBot::Send(unsigned type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    sdl_.Handle(e, glm::vec2(1), glm::vec2(540, 960));
}

void StageBot::Frames(int n) {
    for (int i = 0; i < n; ++i, ++frame) engine_.Frame(1.0f / 60);
}

void StageBot::Release() {
    if (!down_) return;
    Send(SDL_MOUSEBUTTONUP, kCenterX, kCenterY);
    down_ = false;
    Frames(1);
}

// Drags from the middle of the screen toward (dx, dy), screen right and up.
void StageBot::Drag(float dx, float dy) {
    const float len = std::hypot(dx, dy);
    if (len < 1e-4f) return Release();
    if (!down_) {
        Send(SDL_MOUSEBUTTONDOWN, kCenterX, kCenterY);
        down_ = true;
        Frames(1);
    }
    Send(SDL_MOUSEMOTION, kCenterX + static_cast<int>(dx / len * kReach), kCenterY - static_cast<int>(dy / len * kReach));
}

void StageBot::Tap(int x, int y) {
    Release();
    Send(SDL_MOUSEBUTTONDOWN, x, y);
    Frames(1);
    Send(SDL_MOUSEBUTTONUP, x, y);
    Frames(2);
}

void StageBot::BuyOrClose() {
    raft::MainManager& m = *raft::MainManager::Instance;
    const int levels[3] = {m.fishUpLevel, m.drillUpLevel, m.speedUpLevel};
    for (int t = 0; t < 3 && t < static_cast<int>(m.allUpgrades.size()); ++t) {
        const std::vector<int>& prices = m.allUpgrades[static_cast<std::size_t>(t)].levelPrice;
        if (levels[t] < static_cast<int>(prices.size()) && m.money >= prices[static_cast<std::size_t>(levels[t])])
            return Tap(397, 330 + 205 * t);
    }
    Tap(457, 182);
    step_ = 4, stepSince_ = frame;
}

void StageBot::Dive() {
    raft::MainManager& m = *raft::MainManager::Instance;
    const glm::vec3 sub = Find("/Submarine")->transform.position();
    float best = std::numeric_limits<float>::max();
    glm::vec3 to{0, -1, 0};
    // Only the layers the drills have opened.
    const char* layers[3] = {"/Sea/Layers/Layer0/Fish", "/Sea/Layers/Layer1/Fish", "/Sea/Layers/Layer2/Fish"};
    for (int l = 0; l <= m.drillUpLevel && l < 3; ++l) {
        tide::SceneObject* fish = Find(layers[l]);
        if (!fish) continue;
        for (const tide::Transform* f : fish->transform.children()) {
            if (!f->sceneObject().activeInHierarchy()) continue;
            const glm::vec3 d = f->position() - sub;
            if (std::abs(d.z) > 0.8f) continue;  // out of the submarine's plane: it cannot reach them
            const float dist = std::hypot(d.x, d.y);
            if (dist < best) best = dist, to = d;
        }
    }
    // An empty sea for a few seconds with a catch aboard (the onboarding fish, say): a player goes up.
    if (best < std::numeric_limits<float>::max() || m.currentCaughtFish == 0) seenFish_ = frame;
    const bool empty = frame - seenFish_ > 60 * 3;
    // Stuck against the rocks for two seconds: a player lets go and tries straight up.
    if (glm::distance(sub, subAt_) > 0.02f) subAt_ = sub, subMoved_ = frame;
    if (frame - subMoved_ > 120) {
        Release();
        subMoved_ = frame;
        return Drag(0, 1);
    }
    // Full, or long enough: up to the dock, which sits over x 0.6.
    if (m.currentCaughtFish >= m.fishCapacity || empty || frame - stepSince_ > 60 * 90)
        return Drag(0.6f - sub.x, 1.5f);
    if (std::getenv("BOT_TRACE") && frame % 600 < 6) std::fprintf(stderr, "  to %.2f,%.2f best %.2f\n", to.x, to.y, best);
    Drag(to.x, to.y);
}

// The tour's targets on the deck (x, z), where the player stands at each station.
void StageBot::Walk() {
    tide::SceneObject* player = Find("/Player");
    const glm::vec3 at = player->transform.position();
    if (glm::distance(at, lastAt_) > 0.02f) lastAt_ = at, lastMoved_ = frame;
    const int stage = raft::OnboardingManager::Instance->lvlOfUnlock;
    const bool stuck = frame - lastMoved_ > 45;
    struct Target {
        float x, z;
        bool open;
    };
    // From the stall to the tank by way of the deck's middle: the stall's counter stands between.
    const Target targets[6] = {{0.0f, 3.1f, stage >= 1},  {1.5f, 1.2f, stage >= 3}, {3.7f, 2.1f, stage >= 3},
                               {-2.5f, 2.1f, stage >= 2}, {3.8f, 0.7f, stage >= 4}, {0.0f, -4.0f, true}};
    const Target& t = targets[step_];
    const float dx = t.x - at.x, dz = t.z - at.z;
    if (!t.open || std::hypot(dx, dz) < 0.3f || (stuck && frame - stepSince_ > 60)) {
        Release();
        Frames(90);  // the sale, the release, the payout
        step_ = (step_ + 1) % 6, stepSince_ = frame, lastMoved_ = frame;
        return;
    }
    Drag(dx, dz);
}

void StageBot::Step() {
    Frames(6);
    raft::GameStateManager* state = raft::GameStateManager::Instance.get();
    tide::SceneObject* panel = Find("/Hud/UpgradePanel");
    const bool under = state->currentUnderwaterState;
    // A change of vehicle takes a fresh press: lift, and let the dive or the return play out.
    if (wasUnder_ != under) Release(), Frames(under ? 240 : 120), step_ = 0, stepSince_ = frame;
    wasUnder_ = under;
    if (panel && panel->activeSelf()) BuyOrClose();
    else if (under) Dive();
    else if (Find("/Player")->activeSelf()) Walk();
    if (std::getenv("BOT_TRACE") && (frame % 600 < 6 || (!under && frame % 60 < 6))) {
        const glm::vec3 p = Find("/Player")->transform.position(), q = Find("/Submarine")->transform.position();
        std::fprintf(stderr, "t=%lld step=%d under=%d down=%d player=%.2f,%.2f,%.2f sub=%.2f,%.2f fish=%d\n", frame / 60, step_,
                     under, down_, p.x, p.y, p.z, q.x, q.y, raft::MainManager::Instance->currentCaughtFish);
    }
}

void StageBot::Run(double minutes, double stageAt[5]) {
    int stage = raft::OnboardingManager::Instance->lvlOfUnlock;
    while (frame < static_cast<long long>(minutes * 3600) && stage < 4) {
        Step();
        const int now = raft::OnboardingManager::Instance->lvlOfUnlock;
        for (; stage < now; ++stage) stageAt[stage + 1] = static_cast<double>(frame) / 60;
    }
}

}  // namespace raft::bot
