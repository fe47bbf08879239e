#pragma once
// Applies the drilling rules to the drill event (DrillingLogic). Inside a drilling area whose drill is
// bought, touching a rock box swaps it for the area's broken-box copy (and the box stays open in the save),
// and holding the drill on a rock cell for currentDrillSpeed seconds breaks the cell away with a rock burst
// in the colour of the current depth layer. Touching a fish area makes its layer current. Objects are told
// apart by name.
//
// An area number or depth layer outside the per-area or per-layer lists is a content error: one error is
// logged per list and number, and that contact does nothing there (a layer outside `colors` leaves the burst
// in the colours it has).
//
// Moments for presentation: the tool object is shown when it slides out and hidden when it is back in;
// rocksVfx is shown for each burst; Grinding(true) when a cell starts breaking, Grinding(false) when that
// break ends, broken or not; CellBroken at the broken cell's position.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/SharedInstance.h"
#include "platform/reflect/Color.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class DrillManager : public tide::Behaviour {
public:
    static inline SharedInstance<DrillManager> Instance;
    static inline tide::Signal<bool> Grinding;
    static inline tide::Signal<glm::vec3> CellBroken;

    std::string drillingBox = "drilling";
    std::string drillingCell = "cell";
    std::string drillingArea = "drillingArea";
    std::string fishArea = "fishArea";
    bool drillingEnabled = false;
    bool breaking = false;
    std::vector<tide::TemplateRef> drillingBoxParts;        // per drilling area: the broken box
    std::vector<tide::Ref<tide::SceneObject>> drillObject;  // per drilling area: the tool ("Show", "Hide")
    float currentDrillSpeed = 1;                            // seconds of contact that break a cell
    tide::Ref<tide::SceneObject> stayingOnObject;           // the cell being drilled
    float drillingPartsZPosition = -12.34f;
    glm::vec3 drillingBoxPosition{0};  // where the last box was opened
    tide::Ref<tide::SceneObject> rocksVfx;
    std::vector<tide::Gradient> colors;  // per depth layer: the burst's colour
    std::vector<tide::Ref<tide::ParticleSystem>> rocksVfxSystem;
    int currentDrillingArea = 0;
    bool drillToolEnabled = false;
    float waitToHideDrill = 2;
    float waitToDeactivateDrill = 0.5f;
    bool calledWaitToActivateDrill = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The drill event's handler.
    void Drill(tide::SceneObject& object, bool isTriggerEnter);

    template <class B>
    static void Describe(B& b) {
        b.Field("drillingBox", &DrillManager::drillingBox);
        b.Field("drillingCell", &DrillManager::drillingCell);
        b.Field("drillingArea", &DrillManager::drillingArea);
        b.Field("fishArea", &DrillManager::fishArea);
        b.Field("drillingEnabled", &DrillManager::drillingEnabled);
        b.Field("breaking", &DrillManager::breaking);
        b.Field("drillingBoxParts", &DrillManager::drillingBoxParts);
        b.Field("drillObject", &DrillManager::drillObject);
        b.Field("currentDrillSpeed", &DrillManager::currentDrillSpeed);
        b.Field("stayingOnObject", &DrillManager::stayingOnObject);
        b.Field("drillingPartsZPosition", &DrillManager::drillingPartsZPosition);
        b.Field("drillingBoxPosition", &DrillManager::drillingBoxPosition);
        b.Field("rocksVfx", &DrillManager::rocksVfx).Required();
        b.Field("colors", &DrillManager::colors);
        b.Field("rocksVfxSystem", &DrillManager::rocksVfxSystem);
        b.Field("currentDrillingArea", &DrillManager::currentDrillingArea);
        b.Field("drillToolEnabled", &DrillManager::drillToolEnabled);
        b.Field("waitToHideDrill", &DrillManager::waitToHideDrill);
        b.Field("waitToDeactivateDrill", &DrillManager::waitToDeactivateDrill);
        b.Field("calledWaitToActivateDrill", &DrillManager::calledWaitToActivateDrill);
    }

private:
    void Left(tide::SceneObject& object);
    void OpenBox(tide::SceneObject& box);
    void DrillCell(tide::SceneObject& cell);
    void EnterArea(tide::SceneObject& area);
    void EnterFishArea(tide::SceneObject& area);

    tide::Routine DrillToBreakWait(tide::Ref<tide::SceneObject> cell);
    tide::Routine ShowRocksVfx(glm::vec3 position);
    tide::Routine WaitToDeactivateDrill();

    // The entry of a per-area or per-layer list, or null with one logged error per list and number, naming
    // `about` (null: the put-away of the tool).
    template <class T>
    T* At(std::vector<T>& list, const char* name, int number, const tide::SceneObject* about);
    // The tool of `area`, or null (logged) when the list has none there.
    tide::SceneObject* Tool(int area, const tide::SceneObject* about);
    // The area's number, or false (logged once) when the object has no ItemNumber.
    bool Number(const tide::SceneObject& area, int& number);
    void ReportOnce(const std::string& what, int number, const std::string& text);

    tide::RoutineHandle break_, burst_;
    std::set<std::pair<std::string, int>> reported_;
};

}  // namespace raft
