#pragma once
// A seeded bot that plays the game through the desktop player's input (SDL mouse events at 540 x 960).
// It drags toward the nearest fish, comes up when the hold is full or the sea has been empty for a few
// seconds (lifting and steering up when stuck on the rocks), then walks the stations in turn
// (sell, aquarium, upgrades, the tank's pile) and buys whatever it can afford. BOT_TRACE=1 logs every
// 10 s. It plays the engine it is given, which must have the game's scene loaded.

#include <glm/vec3.hpp>

#include "platform/render/gl/SdlInput.h"

namespace tide {
class Engine;
class SceneObject;
}  // namespace tide

namespace raft::bot {

class StageBot {
public:
    // Takes the engine's input for as long as the bot lives.
    explicit StageBot(tide::Engine& engine);
    ~StageBot();
    StageBot(const StageBot&) = delete;
    StageBot& operator=(const StageBot&) = delete;

    // Plays a few frames: looks at the game, then drags, taps or waits.
    void Step();
    // Plays until the fourth raft stage or `minutes` of game time; stageAt[s] is the game time in
    // seconds at which stage s opened (left as it was for a stage not reached).
    void Run(double minutes, double stageAt[5]);

    long long frame = 0;  // frames played

private:
    tide::SceneObject* Find(const char* path);
    void Send(unsigned type, int x, int y);
    void Frames(int n);
    void Release();
    void Drag(float dx, float dy);
    void Tap(int x, int y);
    void BuyOrClose();
    void Dive();
    void Walk();

    tide::Engine& engine_;
    tide::SdlInput sdl_;
    bool down_ = false;
    int step_ = 0;  // the station tour: 0 sell, 2 aquarium, 3 upgrades, 4 pile, 5 sea
    long long stepSince_ = 0;
    glm::vec3 lastAt_{};
    long long lastMoved_ = 0;
    glm::vec3 subAt_{};
    long long subMoved_ = 0;
    long long seenFish_ = 0;  // the last frame underwater with a fish to chase (or none caught yet)
    bool wasUnder_ = false;
};

}  // namespace raft::bot
