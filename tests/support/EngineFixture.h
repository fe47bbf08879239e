#pragma once
// A fresh headless engine per test, at 60 frames per second.

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

namespace tide::test {

class EngineTest : public ::testing::Test {
protected:
    Engine engine;
    HeadlessDriver driver{engine, 60};
    LogCapture log;

    Scene& scene() { return engine.scene(); }
    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr) {
        return scene().CreateObject(name, parent);
    }
    void Frames(int n) { driver.RunFrames(n); }
};

}  // namespace tide::test
