#pragma once
// Runs a parsed script against a headless engine: frames, scripted touches and keys, and reads and
// writes of the scene by address.
//
// Addresses:
//   Type.field               a field of the first component of that type in scene order (inactive too)
//   /path/to/object:Type.f   a field of that object's component
//   .field .N                further into records and lists; a reference continues on its target:
//                            a component's fields, an object's properties or components, an asset's fields
//   @asset:name.field        a data asset of the scene by name
//   Animator.parameters.p    an animation state machine's parameter or trigger
//   /path/to/object.active   object properties: active activeInHierarchy position localPosition
//                            localScale rotation name tag childCount
//
// Exit codes: 0, 1 when an expect failed, 2 for a bad script line (nothing after it runs).

#include <iosfwd>
#include <string>

#include "app/Script.h"
#include "platform/input/ScriptedInput.h"
#include "platform/runtime/Engine.h"

namespace raft::app {

class ScriptRunner {
public:
    ScriptRunner(tide::Engine& engine, tide::HeadlessDriver& driver, tide::ScriptedInput& input, std::ostream& out,
                 std::ostream& err);

    // Runs the commands; stops at `quit` or at the first command that cannot be carried out.
    int Run(const ParsedScript& script);
    bool quitRequested() const { return quit_; }
    // Set by the player when it can render; otherwise `screenshot` is a clear error.
    std::function<std::string(const std::string& file)> screenshot;
    // Writes the screenshots taken so far side by side in one picture; set with `screenshot`.
    std::function<std::string(const std::string& file)> sheet;

private:
    bool Execute(const ScriptCommand& c);
    bool Fail(const ScriptCommand& c, const std::string& why);

    tide::Engine& engine_;
    tide::HeadlessDriver& driver_;
    tide::ScriptedInput& input_;
    std::ostream& out_;
    std::ostream& err_;
    bool expectFailed_ = false;
    bool quit_ = false;
    glm::vec2 pointer_{0};
};

}  // namespace raft::app
