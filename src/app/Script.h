#pragma once
// The headless runner's script language: one command a line, '#' starts a comment.
//
//   wait S | frames N | touch down X Y | touch move X Y | touch up | hold X1 Y1 X2 Y2 S
//   key down NAME | key up NAME | get ADDR | set ADDR JSON | call ADDR [JSON ...]
//   expect ADDR OP JSON   (OP: == != < <= > >=) | count TYPE | teleport PATH X Y Z
//   focus lost | focus gained | screenshot FILE | sheet FILE | echo TEXT | hash | quit
//
// Parsing checks every line's shape before anything runs; a bad line is reported with its number.
// Limits: a line holds at most kMaxLineBytes; one wait or hold at most kMaxWaitSeconds of game time,
// one `frames` at most kMaxWaitFrames; JSON values are read with the caps on untrusted JSON
// (storage/UntrustedJson.h: nesting at most 64 deep).

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace raft::app {

inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
inline constexpr double kMaxWaitSeconds = 3600;
inline constexpr double kMaxWaitFrames = 216000;  // an hour at 60 frames a second

struct ScriptCommand {
    int line = 0;
    std::string verb;                  // "wait", "touch down", "key up", ...
    std::vector<double> numbers;       // numeric arguments, in order
    std::string address;               // get/set/call/expect/count/teleport/key/screenshot/echo
    std::string op;                    // expect
    std::vector<nlohmann::json> json;  // set: one value; call: the arguments; expect: one value
    std::string text;                  // the source line, for messages
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "script.txt:4: ..." when the script is refused
    bool ok() const { return error.empty(); }
};

ParsedScript ParseScript(std::string_view text, std::string_view name);

// Splits the rest of a line into whitespace-separated JSON values; brackets and strings may hold spaces.
bool SplitJsonValues(std::string_view text, std::vector<nlohmann::json>& out, std::string& error);

}  // namespace raft::app
