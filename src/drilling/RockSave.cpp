/*
 * Writes the positions of a rock's inactive children as a JSON array under "rock" and deactivates
 * the children at those positions on load. Save only marks the component dirty; SaveState reads
 * the live active flags later, so nothing has to be recorded when a box is hidden. A box is known
 * by its child index alone, so reordering a rock's children makes an existing save hide different
 * boxes.
 */
#include "drilling/RockSave.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/storage/UntrustedJson.h"
#include "save/SaveData.h"
#include "save/SaveManager.h"

namespace raft {

using Framework = SaveManager::SaveManager<SaveManager::SaveData>;

void RockSave::Awake() { Framework::AddListener(this); }

void RockSave::Save() { Framework::SetDirty(this, false); }

void RockSave::SaveState(SaveManager::SavedEntityData& data) {
    // A JSON array without spaces, written by hand: every dirty rock writes it at each save.
    std::string hidden = "[";
    const auto& children = transform().children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!children[i]->sceneObject().activeSelf()) {
            // A text longer than the opening bracket already holds a number, so children 0 and 2
            // hidden give "[0,2]".
            if (hidden.size() > 1) hidden += ',';
            hidden += std::to_string(i);
        }
    hidden += ']';
    data.SetValue("rock", std::move(hidden));
}

void RockSave::LoadSavedState(SaveManager::SavedEntityData& data) {
    const std::string text = data.GetValue("rock", "[]");
    const tide::JsonParseResult parsed = tide::ParseUntrustedJson(text);
    if (!parsed.ok() || !parsed.value.is_array()) {
        tide::Log::Warning("{}: the saved \"rock\" value {} is not a list of box numbers; no box is hidden", DebugName(),
                           tide::UntrustedTextForLog(text));
        return;
    }
    const int count = transform().childCount();
    for (const auto& entry : parsed.value) {
        const tide::JsonIntResult index = tide::JsonToInt32(entry);
        // The number is checked against the present child count: with 3 boxes, -1 and 3 are
        // skipped while the valid entries still apply.
        if (!index.value || *index.value < 0 || *index.value >= count) {
            tide::Log::Warning("{}: skipping saved box {} (the rock has {} boxes)", DebugName(), entry.dump(), count);
            continue;
        }
        transform().GetChild(*index.value).sceneObject().SetActive(false);
    }
}

TIDE_COMPONENT(RockSave)

}  // namespace raft
