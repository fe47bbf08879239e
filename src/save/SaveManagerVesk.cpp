/*
 * Copies the balance and the raft unlock level between two live managers and the stored settings.
 * Loading writes the managers and then has them refresh; saving reads them back, so both instances
 * must exist by then.
 */
#include "save/SaveManagerVesk.h"

#include "economy/MainManager.h"
#include "platform/log/Log.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/storage/SettingsSystem.h"
#include "progression/OnboardingManager.h"

namespace raft {

void SaveManagerVesk::Start() {
    tide::Log::Info(std::to_string(OnboardingManager::Instance->lvlOfUnlock));
    LoadVariables();
}

void SaveManagerVesk::LoadVariables() {
    MainManager::Instance->money = tide::Settings().GetInt("money", 0);
    MainManager::Instance->UpdateMoneyUI();
    OnboardingManager::Instance->lvlOfUnlock = tide::Settings().GetInt("raftUnlock", 0);
    OnboardingManager::Instance->updateRaftUnlocks();
}

void SaveManagerVesk::SaveVariables() {
    // Only a save refreshes these two fields; a load leaves them unchanged.
    money = MainManager::Instance->money;
    raftUnlockLvl = OnboardingManager::Instance->lvlOfUnlock;
    tide::Settings().SetInt("money", money);
    tide::Settings().SetInt("raftUnlock", raftUnlockLvl);
}

TIDE_COMPONENT(SaveManagerVesk)

}  // namespace raft
