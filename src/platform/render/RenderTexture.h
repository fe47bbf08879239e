#pragma once
// A picture a camera renders into instead of the screen, for tools (icons) rather than the frame:
//
//   RenderTexture target(256, 256, 24);
//   camera.targetTexture = &target;
//   camera.Render();                        // draws the scene from this camera once, now
//   RgbaImage icon = target.ReadPixels();   // what it drew, 8-bit RGBA, rows from the top
//   camera.targetTexture = nullptr;
//
// The drawing is done by the running renderer (CameraRenderer, below); a headless run without one
// draws nothing and says so. A camera with a target draws only the world, never the screen's UI, and
// clears to the scene's background colour with its alpha kept (a clear background gives a
// transparent picture). Nothing is culled: the screen's view does not hold for it.

#include <string>

#include "platform/render/RgbaImage.h"

namespace tide {

class Camera;

class RenderTexture {
public:
    // Sides of 1 to kMaxSide pixels; depthBits 0 to 24 (drawn with 24 bits; deeper ones are refused).
    static constexpr int kMaxSide = 8192;
    RenderTexture(int width, int height, int depthBits = 24) : width_(width), height_(height), depth_(depthBits) {}

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depth_; }
    // The size and depth are ones a renderer can make: empty when so, else what is wrong.
    std::string Problem() const;

    // What the last render drew (width x height), or an empty picture before any.
    const RgbaImage& ReadPixels() const { return image_; }
    // The renderer's side: the picture just drawn.
    void SetPixels(RgbaImage image) { image_ = std::move(image); }

private:
    int width_, height_, depth_;
    RgbaImage image_;
};

// What draws a camera into its target: the GL renderer while it lives. Set on the RenderSystem.
class CameraRenderer {
public:
    virtual ~CameraRenderer() = default;
    // Draws the scene from `camera` into `target`; false (with a logged error) when it cannot.
    virtual bool RenderInto(const Camera& camera, RenderTexture& target) = 0;
};

}  // namespace tide
