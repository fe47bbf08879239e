#pragma once
// The simple preference save: balance and raft stage as two integers in the stored settings, read on
// the first frame and written when the application quits.

#include "platform/scene/Component.h"

namespace raft {

class SaveManagerVesk : public tide::Behaviour {
public:
    int money = 0;
    int raftUnlockLvl = 0;

    void Start() override;
    void OnApplicationPause(bool paused) override {
        if (paused) SaveVariables();
    }
    void OnApplicationQuit() override { SaveVariables(); }
    void SaveVariables();

    template <class B>
    static void Describe(B& b) {
        b.Field("money", &SaveManagerVesk::money);
        b.Field("raftUnlockLvl", &SaveManagerVesk::raftUnlockLvl);
        b.Method("SaveVariables", &SaveManagerVesk::SaveVariables);
    }

private:
    void LoadVariables();
};

}  // namespace raft
