// SDL events as the game's input: the primary pointer in drawable pixels, key names, buttons.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/gl/SdlInput.h"
#include "support/SdlEvents.h"

namespace tide {
namespace {

using test::Mouse;

// SDL reports touch coordinates as fractions of the window from 0 to 1, so a test's expected
// position is the fraction times the drawable size passed in Send.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    SdlInputTest() {
        input.SetSource(&sdl);
        input.BindButton("Jump", "Space");
        input.BindButton("Run", "R");
    }
    // The {2, 2} scales mouse coordinates to drawable pixels, so a click at (10, 20) lands at (20,
    // 40). Fingers use the 1080 by 1920 size instead.
    void Send(const SDL_Event& e) { sdl.Handle(e, {2, 2}, {1080, 1920}); }

    // Declared before input, which holds a pointer to it, so it is built first and destroyed last.
    SdlInput sdl;
    Input input;
};

TEST_F(SdlInputTest, LeftMouseIsThePointerInDrawablePixels) {
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, 0, SDL_BUTTON_RIGHT));  // other buttons are not the finger
    // Events sent since the previous frame show up in the queries only after BeginFrame, so each
    // step sends first, then begins a frame, then checks.
    input.BeginFrame();
    EXPECT_TRUE(input.PointerWentDown());
    EXPECT_EQ(input.position(), glm::vec2(20, 40));
    Send(Mouse(SDL_MOUSEMOTION, 30, 40));
    input.BeginFrame();
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_EQ(input.position(), glm::vec2(60, 80));
    Send(Mouse(SDL_MOUSEBUTTONUP, 30, 40));
    input.BeginFrame();
    EXPECT_TRUE(input.PointerWentUp());
    EXPECT_FALSE(input.PointerHeld());
}

TEST_F(SdlInputTest, FirstFingerIsThePointerAndSdlsMouseCopiesOfTouchesAreIgnored) {
    Send(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    // Had this copy been taken, the pointer would sit at (2, 2) rather than at the finger's 0.5 *
    // 1080 = 540, 0.25 * 1920 = 480.
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID));
    Send(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger is not the pointer
    input.BeginFrame();
    EXPECT_TRUE(input.PointerWentDown());
    EXPECT_EQ(input.position(), glm::vec2(540, 480));
    // Lifting the second finger must not release the pointer, which still follows finger 7.
    Send(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f));
    Send(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    input.BeginFrame();
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_EQ(input.position(), glm::vec2(540, 960));
    Send(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    input.BeginFrame();
    EXPECT_TRUE(input.PointerWentUp());
}

TEST_F(SdlInputTest, FocusLostReleasesAHeldPointerWhereItWas) {
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    input.BeginFrame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No button-up is sent here, so the release can only come from the focus event, which carries
    // no position; the last one has to be kept.
    Send(e);
    input.BeginFrame();
    EXPECT_TRUE(input.PointerWentUp());
    EXPECT_EQ(input.position(), glm::vec2(20, 40));
}

TEST_F(SdlInputTest, KeysByNameDriveJumpAndRun) {
    Send(Key(SDL_KEYDOWN, SDLK_SPACE));
    Send(Key(SDL_KEYDOWN, SDLK_r));
    // Left Shift is bound to no button, so it is queried by key name, while Space and R are also
    // reached through their bindings.
    Send(Key(SDL_KEYDOWN, SDLK_LSHIFT));
    input.BeginFrame();
    EXPECT_TRUE(input.ButtonWentDown("Jump"));
    EXPECT_TRUE(input.ButtonWentDown("Run"));
    EXPECT_TRUE(input.KeyWentDown("LeftShift"));
    EXPECT_TRUE(input.KeyHeld("Space"));
    Send(Key(SDL_KEYDOWN, SDLK_SPACE, true));  // held keys repeat; that is not a new press
    Send(Key(SDL_KEYUP, SDLK_r));
    input.BeginFrame();
    EXPECT_FALSE(input.ButtonWentDown("Jump"));
    EXPECT_TRUE(input.ButtonHeld("Jump"));
    EXPECT_TRUE(input.ButtonWentUp("Run"));
}

}  // namespace
}  // namespace tide
