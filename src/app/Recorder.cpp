/*
 * Passes input through while noting each event with its frame, then writes those notes as script
 * text. A header line holds the run's build, seed, size, rate and scene; RecordingHeader writes
 * it, ReadRecordingHeader parses it back, and ReplayDifferences compares two such runs. Writer and
 * reader share kRunLine and the key names, so they must change together.
 */
#include "app/Recorder.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/text/Numbers.h"
#include <sstream>

#include "BuildId.h"

namespace raft::app {

// Must be called exactly once a frame, even when no input is waiting, because the calls themselves
// are the frame count.
void InputRecorder::Drain(std::vector<tide::InputEvent>& out) {
    ++frames_;  // Input drains once a frame, at its start
    scratch_.clear();
    inner_.Drain(scratch_);
    for (tide::InputEvent& e : scratch_) {
        // Of several moves in one frame the game sees only the last: keep that one.
        const bool move = e.type == tide::InputEventType::PointerMove;
        // Only the newest entry is looked at, so order survives: move, down, move in one frame
        // stays three entries, while move, move becomes one.
        if (move && !entries_.empty() && entries_.back().frame == frames_ &&
            entries_.back().event.type == tide::InputEventType::PointerMove)
            entries_.back().event = e;
        else
            entries_.push_back({frames_, e});
        // Moved only after the entry has taken its own copy. The game still receives every move,
        // including those merged above.
        out.push_back(std::move(e));
    }
}

std::string BuildId() { return RAFT_BUILD_ID; }

namespace {
// Starts with # so that ParseScript skips the line as a comment.
constexpr std::string_view kRunLine = "# recorded: ";
}

std::string RecordingHeader(const RecordedRun& run, const std::string& file) {
    return fmt::format(
        "{}build={} seed={} size={}x{} fps={} scene={}\n"
        "# A play recorded by the desktop player; replay it with\n"
        "#   raft-diver --headless --seed {} --size {}x{} --fps {} --scene {} --script {}\n",
        kRunLine, run.build, run.seed, run.width, run.height, run.fps, run.scene, run.seed, run.width, run.height,
        run.fps, run.scene, file);
}

std::optional<RecordedRun> ReadRecordingHeader(std::string_view script) {
    std::size_t at = script.find(kRunLine);
    // The marker counts only at the start of a line, and only its first occurrence is tried.
    if (at == std::string_view::npos || (at > 0 && script[at - 1] != '\n')) return std::nullopt;
    std::string_view line = script.substr(at + kRunLine.size());
    line = line.substr(0, line.find('\n'));
    RecordedRun run;
    bool sawSize = false;
    auto number = [](std::string_view text, auto& out) {
        const auto [end, ec] = tide::FromChars(text.data(), text.data() + text.size(), out);
        // The whole text must be used up: "60" passes, "60x" does not.
        return ec == std::errc() && end == text.data() + text.size();
    };
    while (!line.empty()) {
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, eq);
        line.remove_prefix(eq + 1);
        // The scene comes last and may hold spaces.
        const std::size_t end = key == "scene" ? line.size() : std::min(line.find(' '), line.size());
        const std::string_view value = line.substr(0, end);
        // Steps over the space as well, but not past the end after the last value.
        line.remove_prefix(std::min(end + 1, line.size()));
        if (key == "build") {
            run.build = std::string(value);
        } else if (key == "seed") {
            if (!number(value, run.seed)) return std::nullopt;
        } else if (key == "size") {
            const std::size_t x = value.find('x');
            if (x == std::string_view::npos || !number(value.substr(0, x), run.width) ||
                !number(value.substr(x + 1), run.height))
                return std::nullopt;
            sawSize = true;
        } else if (key == "fps") {
            if (!number(value, run.fps)) return std::nullopt;
        } else if (key == "scene") {
            run.scene = std::string(value);
        }
    }
    // The size is the one required key. A missing seed or rate keeps its default, 0 or 60, and
    // unknown keys are skipped.
    if (!sawSize) return std::nullopt;
    return run;
}

std::vector<std::string> ReplayDifferences(const RecordedRun& recorded, const RecordedRun& now) {
    std::vector<std::string> out;
    // The other differences name an option to pass again; a build has none, so this line only
    // warns.
    if (recorded.build != now.build)
        out.push_back(fmt::format("it was recorded by build {} and this is build {}: the play may go differently",
                                  recorded.build, now.build));
    if (recorded.seed != now.seed) out.push_back(fmt::format("it was recorded with --seed {}", recorded.seed));
    if (recorded.width != now.width || recorded.height != now.height)
        out.push_back(fmt::format("it was recorded at --size {}x{}", recorded.width, recorded.height));
    if (recorded.fps != now.fps) out.push_back(fmt::format("it was recorded at --fps {}", recorded.fps));
    if (recorded.scene != now.scene) out.push_back(fmt::format("it was recorded on --scene {}", recorded.scene));
    return out;
}

std::string InputRecorder::Script(const std::string& header) const {
    std::string s = header;
    // Without the line break the first command would join the header's last line.
    if (!s.empty() && s.back() != '\n') s += '\n';
    long long ran = 0;
    tide::InputEvent last;
    // Whole pixels would shift a drag by a fraction: positions keep their decimals.
    auto at = [](const tide::InputEvent& e) { return fmt::format("{} {}", e.position.x, e.position.y); };
    for (const Entry& entry : entries_) {
        // Events queued after `frames N` arrive in frame N + 1.
        if (entry.frame - 1 > ran) {
            s += fmt::format("frames {}\n", entry.frame - 1 - ran);
            // `ran` counts the frames already written. Events in frames 4, 4 and 6 of a 10-frame
            // play give "frames 3", two events, "frames 2", one event, and "frames 5" at the end:
            // 10 in all.
            ran = entry.frame - 1;
        }
        const tide::InputEvent& e = entry.event;
        using T = tide::InputEventType;
        switch (e.type) {
            case T::PointerDown:
                s += "touch down " + at(e) + "\n";
                break;
            case T::PointerMove:
                s += "touch move " + at(e) + "\n";
                break;
            case T::PointerUp:
                // "touch up" carries no position, so a release away from the last pointer position
                // needs a move first.
                if (e.position != last.position) s += "touch move " + at(e) + "\n";
                s += "touch up\n";
                break;
            case T::KeyDown:
            case T::ButtonDown:
                s += "key down " + e.name + "\n";
                break;
            case T::KeyUp:
            case T::ButtonUp:
                s += "key up " + e.name + "\n";
                break;
        }
        // Keys leave `last` alone, so a key pressed during a drag does not disturb the comparison
        // on release.
        if (e.type == T::PointerDown || e.type == T::PointerMove || e.type == T::PointerUp) last = e;
    }
    // The frames after the last event, so that the replay runs as long as the play did.
    if (frames_ > ran) s += fmt::format("frames {}\n", frames_ - ran);
    return s;
}

}  // namespace raft::app
