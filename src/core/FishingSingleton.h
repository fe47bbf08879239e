#pragma once
// A component base with a lazily created, lock-protected shared instance and diagnostic log lines.
// Shared code: no manager of the game derives from it (they use SharedInstance), but any component
// type may. Each T has its own instance, lock and quitting flag.

#include <mutex>
#include <string>

#include "platform/runtime/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/TypeInfo.h"

namespace raft {

namespace singleton_log {
void AlreadyDestroyed(const std::string& fullName);
void TooMany();
void Created(const std::string& fullName, const tide::SceneObject& object);
void UsingExisting(const tide::SceneObject& object);
}  // namespace singleton_log

template <class T>
class FishingSingleton : public tide::Behaviour {
public:
    // The shared T: the one active T in the scene, or a new one on an object made for it.
    // Null, with a warning, once any T deriving from this base has been destroyed.
    static T* Instance() {
        const std::string& fullName = tide::TypeOf<T>().fullName;
        if (applicationIsQuitting) {
            singleton_log::AlreadyDestroyed(fullName);
            return nullptr;
        }
        std::lock_guard lock(_lock);
        if (!_instance) {
            tide::Scene& scene = tide::ActiveScene();
            _instance = scene.template FindFirst<T>(false);
            if (scene.template FindAll<T>(false).size() > 1) {
                singleton_log::TooMany();
                return _instance.get();
            }
            if (!_instance) {
                tide::SceneObject& object = scene.CreateObject("(singleton) " + fullName);
                _instance = &object.AddComponent<T>();
                object.keepAcrossLoads = true;
                singleton_log::Created(fullName, object);
            } else {
                singleton_log::UsingExisting(_instance->sceneObject());
            }
        }
        return _instance.get();
    }

    void OnDestroy() override { applicationIsQuitting = true; }

    // For tests that start a fresh game in the same process.
    static void ResetForTests() {
        std::lock_guard lock(_lock);
        _instance = nullptr;
        applicationIsQuitting = false;
    }

protected:
    void Awake() override {}

private:
    static inline tide::Ref<T> _instance;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;
};

}  // namespace raft
