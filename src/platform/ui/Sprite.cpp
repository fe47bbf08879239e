/*
 * Reads a sprite's PNG, stores the picture under a fresh serial number, and finds sprites by name
 * in the scene's library.
 */
#include "platform/ui/Sprite.h"

#include <atomic>

#include "platform/reflect/FieldBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/reflect/SceneLibrary.h"

namespace tide {

namespace {
// Starts at 1 because 0 marks a sprite whose picture was never set.
std::atomic<std::uint64_t> nextSerial{1};
}  // namespace

void Sprite::SetImage(RgbaImage image) {
    image_ = std::move(image);
    serial_ = nextSerial++;
}

std::string Sprite::LoadFiles(const std::filesystem::path& folder) {
    if (file.empty()) return "file: a sprite needs the PNG file it shows";
    RgbaImage read;
    // Reading into a local keeps the old picture and serial if the read fails.
    if (std::string why = ReadPng((folder / file).string(), read); !why.empty()) return "file: " + why;
    SetImage(std::move(read));
    return {};
}

const Sprite* Sprite::Find(const Scene& scene, const std::string& name) {
    const SceneLibrary* library = FindLibrary(scene);
    if (!library || name.empty()) return nullptr;
    // A name that belongs to another kind of asset gives null.
    return dynamic_cast<const Sprite*>(library->FindAsset(name).get());
}

TIDE_ASSET(Sprite)

}  // namespace tide
