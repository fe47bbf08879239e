#pragma once
// A component whose state survives a restart: it writes its keys into its entity's bag and reads them back.

#include "save/SavedEntityData.h"

namespace SaveManager {

class ISavedEntityListener {
public:
    virtual ~ISavedEntityListener() = default;
    virtual void SaveState(SavedEntityData& data) = 0;
    virtual void LoadSavedState(SavedEntityData& data) = 0;
};

}  // namespace SaveManager
