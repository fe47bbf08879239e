#pragma once
// Records the input of a play as a runner script: wrapped around the real input source, it notes
// each event with the frame it arrives in, and writes `frames N` between them, so the headless runner
// at the same frame time, seed and screen size replays the same play.

#include <string>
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

}  // namespace raft::app
