#pragma once
// A picture for the UI, read from a PNG file: a data asset in the scene file, named where it is used.
//
//   "assets": {"icon_tuna": {"type": "Sprite", "file": "../assets/icons/Tuna_.png"}}
//   {"type": "Image", "sprite": "icon_tuna"}          an image shows the asset of that name
//   {"type": "InventoryItemAsset", "sprite": "@asset:icon_tuna"}   a data asset holds it by reference
//
// `file` is relative to the scene file's folder. The picture is read when the scene file loads (a
// missing or damaged file refuses the scene, naming the asset and the file), so a game that starts
// has every picture it names. An Image draws a sprite stretched over its rectangle, multiplied by its
// colour; the names "circle" and "ring" are built in (Image.h) and need no asset.

#include <cstdint>
#include <string>

#include "platform/reflect/Asset.h"
#include "platform/render/RgbaImage.h"

namespace tide {

class Scene;

struct Sprite : Asset {
    std::string file;
    // Smoothed for drawing well below its own size (the fish icons). A picture drawn near its size can
    // go without: a software driver then spares the costlier sampler, about 0.1 s at its first draw.
    bool mipmaps = true;

    template <class B>
    static void Describe(B& b) {
        b.Field("file", &Sprite::file);
        b.Field("mipmaps", &Sprite::mipmaps);
    }

    // The picture as read at the load; the renderer uploads it once.
    const RgbaImage& image() const { return image_; }
    // Replaces the picture (tools and tests that make one in memory).
    void SetImage(RgbaImage image);
    // Different for every picture ever set, in any sprite: what a renderer keys its copy by.
    std::uint64_t imageSerial() const { return serial_; }

    std::string LoadFiles(const std::filesystem::path& folder) override;

    // The sprite of that name among the scene's data assets, or null.
    static const Sprite* Find(const Scene& scene, const std::string& name);

private:
    RgbaImage image_;
    std::uint64_t serial_ = 0;
};

}  // namespace tide
