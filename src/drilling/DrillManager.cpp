/*
 * Turns the enter and exit announcements of DrillingLogic into drilling. Entering an area selects
 * its number and may switch drilling on; boxes and cells react only while it is on. A cell breaks
 * when a timer ends, provided it is still the one being touched. Three fields tie the routines
 * together: breaking admits one cell at a time, stayingOnObject names that cell, and
 * currentDrillingArea indexes the tool and box-part lists. Leaving a cell or area starts a delayed
 * routine that puts the tool away.
 */
#include "drilling/DrillManager.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include "drilling/DrillingLogic.h"
#include "drilling/RockSave.h"
#include "economy/MainManager.h"
#include "fish/FishManager.h"
#include "fx/ScaleAndDestroy.h"
#include "inventory/ItemNumber.h"
#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

namespace {

constexpr float kBurstMin = 0.75f;  // seconds a rock burst stays shown, drawn from this range
constexpr float kBurstMax = 1.25f;

// Show and Hide are always written as opposites, so the animator never sees both set. A tool
// without an Animator is skipped silently.
void SetTool(tide::SceneObject& tool, bool show) {
    if (auto* animator = tool.GetComponent<tide::Animator>()) {
        animator->SetBool("Show", show);
        animator->SetBool("Hide", !show);
    }
}

void Announce(bool grinding) {
    if (!DrillManager::Grinding.Empty()) DrillManager::Grinding(grinding);
}

}  // namespace

void DrillManager::Awake() { Instance.Register(*this); }

void DrillManager::OnEnable() { DrillingLogic::RunDrilling.Add(this, &DrillManager::Drill); }

void DrillManager::OnDisable() { DrillingLogic::RunDrilling.Remove(this, &DrillManager::Drill); }

// A repeat with the same what and number is dropped even if its text differs, which keeps a fault
// met on every touch from flooding the log.
void DrillManager::ReportOnce(const std::string& what, int number, const std::string& text) {
    if (reported_.emplace(what, number).second) tide::Log::Error("{}: {}", DebugName(), text);
}

// Bounds-checked access: with 3 entries, numbers 0 to 2 give a pointer into the list, while -1 or
// 3 is reported and gives null. The pointer holds only until the list is resized.
template <class T>
T* DrillManager::At(std::vector<T>& list, const char* name, int number, const tide::SceneObject* about) {
    if (number >= 0 && number < static_cast<int>(list.size())) return &list[static_cast<std::size_t>(number)];
    ReportOnce(
        name, number,
        fmt::format("{}: number {} is outside {} ({} entries); nothing is done for it",
                    about ? about->path() : std::string("putting the drill tool away"), number, name, list.size()));
    return nullptr;
}

// Null covers two separate faults, a number outside the list and an entry with no live object;
// each is reported under its own key.
tide::SceneObject* DrillManager::Tool(int area, const tide::SceneObject* about) {
    tide::Ref<tide::SceneObject>* tool = At(drillObject, "drillObject", area, about);
    if (!tool) return nullptr;
    if (!*tool) {
        ReportOnce("drillObject entry", area, fmt::format("drillObject[{}] names no live object", area));
        return nullptr;
    }
    return tool->get();
}

// Writes number only when it returns true, so callers must not use it after a false.
bool DrillManager::Number(const tide::SceneObject& area, int& number) {
    const auto* n = area.GetComponent<ItemNumber>();
    if (!n) {
        ReportOnce("ItemNumber:" + area.path(), 0, fmt::format("{} has no ItemNumber to give its number", area.path()));
        return false;
    }
    number = n->itemNumber;
    return true;
}

void DrillManager::Drill(tide::SceneObject& object, bool isTriggerEnter) {
    if (!isTriggerEnter) {
        Left(object);
        return;
    }
    if (drillingEnabled) {
        if (object.name == drillingBox) {
            OpenBox(object);
            return;
        }
        if (object.name == drillingCell) {
            DrillCell(object);
            return;
        }
    }
    if (object.name == drillingArea)
        EnterArea(object);
    else if (object.name == fishArea)
        EnterFishArea(object);
}

void DrillManager::Left(tide::SceneObject& object) {
    if (object.name == drillingArea) {
        drillingEnabled = false;
        if (breaking) Announce(false);
        breaking = false;
        // The stopped routine never reaches its own ending, which is why breaking is cleared and
        // the false announced here instead.
        StopRoutine(break_);
        StartRoutine(WaitToDeactivateDrill());
        return;
    }
    if (stayingOnObject.get() == &object) {
        // The running break timer is not stopped; it finds the cell no longer matches and ends
        // without breaking it.
        stayingOnObject.Reset();
        // Stepping off several cells in a row starts one countdown, not one for each cell.
        if (!calledWaitToActivateDrill) {
            StartRoutine(WaitToDeactivateDrill());
            calledWaitToActivateDrill = true;
        }
    }
}

void DrillManager::OpenBox(tide::SceneObject& box) {
    tide::TemplateRef* parts = At(drillingBoxParts, "drillingBoxParts", currentDrillingArea, &box);
    if (!parts) return;
    if (!*parts) {
        ReportOnce("drillingBoxParts entry", currentDrillingArea,
                   fmt::format("drillingBoxParts[{}] is empty; {} stays closed", currentDrillingArea, box.path()));
        return;
    }
    const glm::vec3 p = box.transform.position();
    // Only z is replaced: a box at (2, 1, 7) with drillingPartsZPosition 4 drops its parts at (2,
    // 1, 4).
    drillingBoxPosition = {p.x, p.y, drillingPartsZPosition};
    RockSave* save = box.GetComponentInParent<RockSave>();
    tide::Instantiate(*parts, drillingBoxPosition, glm::quat(1, 0, 0, 0));
    box.SetActive(false);
    if (save)
        save->Save();
    else
        ReportOnce("RockSave:" + box.path(), 0,
                   fmt::format("{} has no RockSave on it or above it; it will be "
                               "closed again after a restart",
                               box.path()));
}

void DrillManager::DrillCell(tide::SceneObject& cell) {
    // A cell already breaking away is not drilled again: a second break would shrink and burst it twice.
    if (cell.GetComponent<ScaleAndDestroy>()) return;
    tide::SceneObject* tool = Tool(currentDrillingArea, &cell);
    if (!tool) return;
    if (!tool->activeSelf()) {
        tool->SetActive(true);
        SetTool(*tool, true);
    }
    // A second cell touched during a break is ignored, so stayingOnObject keeps naming the cell
    // the timer was started for.
    if (breaking) return;
    stayingOnObject = &cell;
    breaking = true;
    drillToolEnabled = true;
    Announce(true);
    // The handle lets Left cancel the break. The cell travels as a Ref because it may be destroyed
    // during the wait.
    break_ = StartRoutine(DrillToBreakWait(tide::Ref(&cell)));
}

void DrillManager::EnterArea(tide::SceneObject& area) {
    int number = 0;
    if (!Number(area, number)) return;
    // Set even when the area turns out to be locked. Drilling itself also needs the unlock flag
    // and a drillUpLevel of at least 1.
    currentDrillingArea = number;
    std::vector<tide::Flag>& unlocked = MainManager::Instance->unlockedDrills;
    const tide::Flag* flag = At(unlocked, "MainManager.unlockedDrills", number, &area);
    if (flag && *flag && MainManager::Instance->drillUpLevel >= 1) drillingEnabled = true;
}

void DrillManager::EnterFishArea(tide::SceneObject& area) {
    int number = 0;
    if (!Number(area, number)) return;
    // Also picks the burst colour, since ShowRocksVfx indexes colors with this layer.
    FishManager::Instance->currentLayer = number;
    MainManager::Instance->currentLevel = number;
}

tide::Routine DrillManager::DrillToBreakWait(tide::Ref<tide::SceneObject> cell) {
    co_await tide::Seconds{currentDrillSpeed};
    // Everything is tested again because the wait gives time to step off, leave the area or lose
    // the cell; the liveness test comes first, as the name is read through the Ref.
    if (cell && stayingOnObject == cell && drillingEnabled && cell->name == drillingCell) {
        cell->AddComponent<ScaleAndDestroy>().Destroy();
        const glm::vec3 at = cell->transform.position();
        // Without this the older burst's timer would hide the new one early: a 1.25 s burst
        // followed by another 1 s later would cut the second off after 0.25 s.
        if (burst_) StopRoutine(burst_);
        burst_ = StartRoutine(ShowRocksVfx(at));
        if (!CellBroken.Empty()) CellBroken(at);
    }
    // Reached whether or not the cell broke, so the next one can start.
    breaking = false;
    Announce(false);
}

tide::Routine DrillManager::ShowRocksVfx(glm::vec3 position) {
    // One effect object: a burst that comes while the last one shows starts it again at the new cell.
    if (rocksVfx->activeSelf()) rocksVfx->SetActive(false);
    rocksVfx->transform.SetPosition(position);
    // A layer without a colour is reported, and the burst still plays with the colours it had.
    if (tide::Gradient* color = At(colors, "colors", FishManager::Instance->currentLayer, rocksVfx.get()))
        for (tide::Ref<tide::ParticleSystem>& system : rocksVfxSystem)
            if (system) {
                system->colorOverLifetime.enabled = true;
                system->colorOverLifetime.color = *color;
            }
    rocksVfx->SetActive(true);
    co_await tide::Seconds{tide::Random::Default().Range(kBurstMin, kBurstMax)};
    rocksVfx->SetActive(false);
}

tide::Routine DrillManager::WaitToDeactivateDrill() {
    co_await tide::Seconds{waitToHideDrill};
    // Drilling resumed during the wait, so the tool stays out. Clearing the flag lets the next
    // exit start a new countdown.
    if (breaking) {
        calledWaitToActivateDrill = false;
        co_return;
    }
    if (tide::SceneObject* tool = Tool(currentDrillingArea, nullptr)) SetTool(*tool, false);
    // Leaves time between the Hide state being set and the object being switched off.
    co_await tide::Seconds{waitToDeactivateDrill};
    if (tide::SceneObject* tool = Tool(currentDrillingArea, nullptr))
        if (tool->activeSelf()) tool->SetActive(false);
    drillToolEnabled = false;
    calledWaitToActivateDrill = false;
}

TIDE_COMPONENT(DrillManager)

}  // namespace raft
