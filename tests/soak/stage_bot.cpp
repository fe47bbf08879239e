// Plays new games with the seeded bot and prints the game time at which each raft stage opens.
// Usage: stage_bot [SEEDS] [MINUTES]; BOT_TRACE=1 logs what the bot is doing.
#include <cstdio>
#include <cstdlib>

#include "GameScene.h"
#include "StageBot.h"
#include "app/GameButtons.h"
#include "platform/runtime/Random.h"

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 20;
    const double minutes = argc > 2 ? std::atof(argv[2]) : 20;
    std::printf("seed  stage1  stage2  stage3  stage4   (game time, m:ss; - not reached in %.0f min)\n", minutes);
    for (int seed = 1; seed <= seeds; ++seed) {
        tide::Random::Default().Seed(static_cast<unsigned long long>(seed));
        bench::GameScene game;
        game.engine.SetScreenSize({540, 960});
        raft::app::BindGameButtons(game.engine.input());
        if (const std::string error = game.Load(); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        raft::bot::StageBot bot(game.engine);
        double at[5] = {-1, -1, -1, -1, -1};
        bot.Run(minutes, at);
        std::printf("%4d", seed);
        for (int s = 1; s <= 4; ++s) {
            if (at[s] < 0) std::printf("       -");
            else std::printf("  %3d:%02d", static_cast<int>(at[s]) / 60, static_cast<int>(at[s]) % 60);
        }
        std::printf("\n");
    }
    return 0;
}
