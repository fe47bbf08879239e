/*
 * Holds the log texts of the singleton template as plain functions, so every instantiation shares
 * them and the header needs no log include.
 */
#include "core/FishingSingleton.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace raft::singleton_log {

void AlreadyDestroyed(const std::string& fullName) {
    tide::Log::Warning("[Singleton] Instance '" + fullName +
                       "' already destroyed on application quit. Won't create again - returning null.");
}

// Only reports: Instance() still returns the first object it found, and later calls return that
// one without searching again while it lives.
void TooMany() {
    tide::Log::Error(
        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
        "scene might fix it.");
}

void Created(const std::string& fullName, const tide::SceneObject& object) {
    tide::Log::Info("[Singleton] An instance of " + fullName + " is needed in the scene, so '" + object.name +
                    " (SceneObject)' was created and will survive scene loads.");
}

void UsingExisting(const tide::SceneObject& object) {
    tide::Log::Info("[Singleton] Using instance already created: " + object.name);
}

}  // namespace raft::singleton_log
