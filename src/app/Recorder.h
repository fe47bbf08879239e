#pragma once
// Records the input of a play as a runner script: wrapped around the real input source, it notes
// each event with the frame it arrives in, and writes `frames N` between them, so the headless runner
// at the same frame time, seed and screen size replays the same play.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputSource.h"

namespace raft::app {

class InputRecorder final : public tide::InputSource {
public:
    explicit InputRecorder(tide::InputSource& inner) : inner_(inner) {}

    void Drain(std::vector<tide::InputEvent>& out) override;

    // The script so far, `header` (comment lines) first, ending with the frames played after the
    // last event.
    std::string Script(const std::string& header) const;

private:
    struct Entry {
        long long frame;  // 1 for the first frame
        tide::InputEvent event;
    };
    tide::InputSource& inner_;
    std::vector<Entry> entries_;
    std::vector<tide::InputEvent> scratch_;
    long long frames_ = 0;
};

// Everything besides the input that decides how a play goes; a recording's header holds it, in one
// comment line the runner reads back ("# recorded: build=... seed=... size=WxH fps=... scene=...").
struct RecordedRun {
    std::string build;
    unsigned long long seed = 0;
    int width = 0, height = 0;
    int fps = 60;
    std::string scene;
};

// The source commit this binary was built from ("-changed" when the tree had edits).
std::string BuildId();
// The header's comment lines: the run, then the command line that replays `file`.
std::string RecordingHeader(const RecordedRun& run, const std::string& file);
// The run a script's header names, if it has one.
std::optional<RecordedRun> ReadRecordingHeader(std::string_view script);
// One line for each way `now` differs from the run that was recorded; none when the replay matches.
std::vector<std::string> ReplayDifferences(const RecordedRun& recorded, const RecordedRun& now);

}  // namespace raft::app
