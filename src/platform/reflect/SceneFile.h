#pragma once
// Scene files: the scene tree, its templates and its data assets, in JSON.
//
//   {
//     "objects": [                                   // the scene's root objects, in order
//       {"name": "Raft", "tag": "Raft", "active": true,
//        "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   // local; rotation in
//        "components": [                             //   Euler degrees (scene/Rotation.h order)
//          {"type": "FishManager", "enabled": true,  // "enabled" only on behaviours
//           "zPosition": 2, "fishLayers": [{"spawnRate": 0.5}],
//           "player": "@/Raft/Player",               // an object, by path from the scene root
//           "mover": "@/Raft/Player:CharacterControllerMover",   // a component on it
//           "OnBoardFish": "@template:Tuna",         // a template
//           "item": "@asset:tuna"}],                 // a data asset
//        "children": [{"name": "Player"}]}
//     ],
//     "templates": {                                 // name -> the template's root object
//       "Tuna": {"tag": "Fish", "components": [{"type": "ItemObject", "itemAsset": "@asset:tuna",
//                                               "body": "@./Body"}],   // inside the template
//                "children": [{"name": "Body"}]}
//     },
//     "assets": {"tuna": {"type": "InventoryItemAsset", "price": 12, "prefab": "@template:Tuna"}}
//   }
//
// Every key is optional except an object's "name" (a template's root is named after its key unless
// it says otherwise) and a component's or asset's "type". Defaults: tag "Untagged", active, at the
// origin, no rotation, scale 1; fields keep the values their type gives them. Keys starting with
// "//" are comments.
//
// Values: numbers, true/false, strings; vectors [x, y(, z(, w))]; colours [r, g, b(, a)] in 0..1 or
// "#rrggbb(aa)"; enums by value name; lists; records as objects; null for an empty reference.
//
// References are strings starting with '@'. "@/A/B" walks names from the scene root; every name on
// the way must be unique among its siblings, or the reference is ambiguous (an error). "@/A/B:Type"
// names the component of that type on the object; a component field given just "@/A/B" takes the
// object's first component of the field's type. Inside a template, "@." is the template's root and
// "@./Body/Head" a path from it; "@/..." still names scene objects, and copies keep pointing at
// them. References name objects, templates and assets of the same file.
//
// Names of objects and templates are non-empty and hold no '/' or ':'.
//
// Loading checks the whole file and refuses it with one line per problem, naming the file, the object
// path, the component and its index, the field, and what was expected:
//   game.json: /Raft/Player components[2]: unknown component type 'Fishin'; known types near it: FishCatcher
//   game.json: /Raft components[0] FishManager.fishLayers[1].spawnRate: expected a number, found "fast"
// Assets that keep content in files of their own (a Sprite's picture) read them at the load, relative to
// the scene file's folder; one that cannot be read refuses the file. A refused file leaves nothing in
// the scene. Files are untrusted: size (16 MiB) and nesting (160) are
// capped before parsing, objects at 100000 and each list at 100000 entries; past 200 lines the rest
// are counted. A loaded file's objects are made in one batch, so creation handlers run, by execution
// order, once every object and field is in place. A later load replaces the scene's named templates
// and assets; objects that hold the old ones keep them.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tide {

class Scene;
class SceneObject;

struct SceneLoadResult {
    std::vector<std::string> errors;  // one line per problem; empty when the file was loaded
    std::vector<SceneObject*> roots;  // the file's root objects, in file order
    bool ok() const { return errors.empty(); }
    std::string Report() const;  // the error lines joined by newlines
};

class SceneFile {
public:
    static SceneLoadResult Load(const std::filesystem::path& path, Scene& scene);
    // `source` names the text in error lines; files that assets name are found from `folder` (the
    // working directory when empty). Load takes the scene file's own folder.
    static SceneLoadResult LoadText(std::string_view text, Scene& scene, std::string_view source = "(text)",
                                    const std::filesystem::path& folder = {});
    // The scene's objects, its library's templates and assets: a file that loads to the same scene.
    static nlohmann::json Write(const Scene& scene);
};

}  // namespace tide
