/*
 * Opens an SDL window together with its GL context, and releases both when the Window is
 * destroyed. Open works in stages, video, attributes, window, then context, and each failure fills
 * error and returns null. The size queries read SDL afresh on each call, so they follow resizing.
 */
#include "platform/render/gl/Window.h"

#include <cstdlib>
#include <SDL2/SDL.h>
#include "platform/render/gl/Gl.h"

#include "platform/log/Log.h"

namespace tide {

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string& error) {
    // The engine takes no typed text, so Xlib's table of compose sequences, which takes tens of
    // milliseconds to read as the window opens, is left unread (unless the player names one).
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Created only after video has started, since the destructor always quits that subsystem. From
    // here on, an early return lets the destructor release whatever was made.
    std::unique_ptr<Window> w(new Window());
#ifdef __EMSCRIPTEN__
    // Browser builds ask for OpenGL ES 3.0, others for 3.3 core. SDL reads these attributes when
    // it creates the window and context, so they must be set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w->window_ =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Asks for swaps to wait for the display's vertical refresh. This acts on the current context,
    // which creating it has just set.
    SDL_GL_SetSwapInterval(1);
    Log::Info("GL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

Window::~Window() {
    // The context goes before the window it was made for; either may be null after a failed Open.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::vec2 Window::pixelsPerPoint() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const glm::ivec2 d = drawableSize();
    // A window without area would divide by zero, so the scale falls back to 1. Otherwise 540
    // points over 1080 pixels gives 2.
    if (w <= 0 || h <= 0) return {1, 1};
    return {static_cast<float>(d.x) / static_cast<float>(w), static_cast<float>(d.y) / static_cast<float>(h)};
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace tide
