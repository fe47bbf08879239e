/*
 * Carries out a parsed script against a headless engine, one command at a time. Run hands each
 * command to Execute, which picks a branch by verb and acts on the scene, the scripted input, the
 * engine or the frame driver. Only wait, frames and hold call the driver to run frames; the other
 * touch and key verbs just change the input. A command that cannot be carried out goes through
 * Fail and ends the run, while an expect that does not hold sets a flag that Run turns into the
 * exit code.
 */
#include "app/ScriptRunner.h"

#include <fmt/format.h>

#include <cmath>
#include <ostream>

#include "app/Address.h"
#include "app/Outcome.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/UntrustedJson.h"
#include "platform/scene/SceneObject.h"

namespace raft::app {
namespace {

using nlohmann::json;

// The limit is 1e-4 of the larger magnitude, but at least 1e-4 itself: 1000 equals 1000.05 (limit
// about 0.1), while 0 and 0.001 differ. Arrays apply this to each element in turn; anything else,
// numbers inside objects included, needs exact JSON equality.
bool NearlyEqual(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::fabs(x - y) <= 1e-4 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    if (a.is_array() && b.is_array()) {
        // Must come before the loop, which indexes b by a's positions.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!NearlyEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Compares `got` OP `want`; false with a reason when they cannot be ordered.
bool Compare(const json& got, const std::string& op, const json& want, std::string& why) {
    // Equality is settled first because it works for every JSON type; only the ordering operators
    // below can refuse a pair and fill in why.
    if (op == "==") return NearlyEqual(got, want);
    if (op == "!=") return !NearlyEqual(got, want);
    int order;
    if (got.is_number() && want.is_number()) {
        const double x = got.get<double>(), y = want.get<double>();
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else if (got.is_string() && want.is_string()) {
        order = got.get<std::string>().compare(want.get<std::string>());
    } else {
        why = "only numbers or texts can be ordered";
        return false;
    }
    if (op == "<") return order < 0;
    if (op == "<=") return order <= 0;
    if (op == ">") return order > 0;
    return order >= 0;
}

}  // namespace

ScriptRunner::ScriptRunner(tide::Engine& engine, tide::HeadlessDriver& driver, tide::ScriptedInput& input,
                           std::ostream& out, std::ostream& err)
    : engine_(engine), driver_(driver), input_(input), out_(out), err_(err) {}

// A command that fails gives 2 even when an earlier expect has failed, so 1 means the script was
// carried out up to its end or a quit.
int ScriptRunner::Run(const ParsedScript& script) {
    if (!script.ok()) {
        err_ << script.error << "\n";
        return 2;
    }
    for (const ScriptCommand& c : script.commands) {
        if (!Execute(c)) return 2;
        // Asked after each command, so a game that quits during a wait also ends the script there.
        if (quit_ || engine_.quitRequested()) break;
    }
    return expectFailed_ ? 1 : 0;
}

bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& why) {
    err_ << "script line " << c.line << ": " << why << "\n    " << tide::UntrustedTextForLog(c.text, 200) << "\n";
    return false;
}

// Arguments are indexed without a count check here: the parser must already have given each verb
// its numbers and JSON values.
bool ScriptRunner::Execute(const ScriptCommand& c) {
    tide::Scene& scene = engine_.scene();
    const auto& n = c.numbers;
    if (c.verb == "wait") {
        driver_.RunSeconds(static_cast<float>(n[0]));
    } else if (c.verb == "frames") {
        driver_.RunFrames(static_cast<int>(n[0]));
    } else if (c.verb == "touch down") {
        // Remembered because `touch up` carries no position and lifts at the last one.
        pointer_ = {n[0], n[1]};
        input_.PointerDown(pointer_);
    } else if (c.verb == "touch move") {
        pointer_ = {n[0], n[1]};
        input_.PointerMove(pointer_);
    } else if (c.verb == "touch up") {
        input_.PointerUp(pointer_);
    } else if (c.verb == "hold") {
        // The pointer goes down at the first point and moves to the second before any frame runs,
        // then rests there. `hold 100 100 100 300 2` is a drag of 200 along the second axis, held
        // for 2 seconds and released at 100 300.
        input_.PointerDown({n[0], n[1]});
        pointer_ = {n[2], n[3]};
        input_.PointerMove(pointer_);
        driver_.RunSeconds(static_cast<float>(n[4]));
        input_.PointerUp(pointer_);
    } else if (c.verb == "key down") {
        // One name serves keys ("LeftShift") and named buttons ("Jump").
        input_.KeyDown(c.address);
        input_.ButtonDown(c.address);
    } else if (c.verb == "key up") {
        input_.KeyUp(c.address);
        input_.ButtonUp(c.address);
    } else if (c.verb == "get") {
        AddressResult r = GetAddress(scene, c.address);
        if (!r.ok()) return Fail(c, r.error);
        out_ << c.address << " = " << r.value.dump() << "\n";
    } else if (c.verb == "set") {
        if (std::string e = SetAddress(scene, c.address, c.json[0]); !e.empty()) return Fail(c, e);
    } else if (c.verb == "call") {
        if (std::string e = CallAddress(scene, c.address, c.json); !e.empty()) return Fail(c, e);
    } else if (c.verb == "expect") {
        AddressResult r = GetAddress(scene, c.address);
        if (!r.ok()) return Fail(c, r.error);
        std::string why;
        // A comparison that fails does not stop the script, so one run can report several failed
        // expects; an address that cannot be read does stop it.
        if (!Compare(r.value, c.op, c.json[0], why)) {
            expectFailed_ = true;
            out_ << fmt::format("expect failed (line {}): {} {} {}, got {}", c.line, c.address, c.op, c.json[0].dump(),
                                r.value.dump())
                 << (why.empty() ? "" : " (" + why + ")") << "\n";
        }
    } else if (c.verb == "count") {
        const int count = CountComponents(scene, c.address);
        // Zero is a valid count; a negative one marks a type that is not known.
        if (count < 0) return Fail(c, fmt::format("unknown component type '{}'", c.address));
        out_ << "count " << c.address << " = " << count << "\n";
    } else if (c.verb == "teleport") {
        tide::SceneObject* o = FindObject(scene, c.address);
        if (!o) return Fail(c, fmt::format("no object at {}", c.address));
        o->transform.SetPosition({n[0], n[1], n[2]});
    } else if (c.verb == "screenshot") {
        if (!screenshot) return Fail(c, "screenshot needs the renderer: start the runner with --render");
        if (std::string e = screenshot(c.address); !e.empty()) return Fail(c, e);
    } else if (c.verb == "sheet") {
        if (!sheet) return Fail(c, "sheet needs the renderer: start the runner with --render");
        if (std::string e = sheet(c.address); !e.empty()) return Fail(c, e);
    } else if (c.verb == "echo") {
        out_ << c.address << "\n";
    } else if (c.verb == "hash") {
        out_ << fmt::format("hash = {:016x}\n", OutcomeHash(scene, tide::HasSettings() ? &tide::Settings() : nullptr));
    } else if (c.verb == "focus lost") {
        engine_.FocusLost();
    } else if (c.verb == "focus gained") {
        engine_.FocusGained();
    } else if (c.verb == "quit") {
        quit_ = true;
    }
    return true;
}

}  // namespace raft::app
