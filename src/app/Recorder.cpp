#include "app/Recorder.h"

#include <fmt/format.h>

namespace raft::app {

void InputRecorder::Drain(std::vector<tide::InputEvent>& out) {
    ++frames_;  // Input drains once a frame, at its start
    scratch_.clear();
    inner_.Drain(scratch_);
    for (tide::InputEvent& e : scratch_) {
        // Of several moves in one frame the game sees only the last: keep that one.
        const bool move = e.type == tide::InputEventType::PointerMove;
        if (move && !entries_.empty() && entries_.back().frame == frames_ &&
            entries_.back().event.type == tide::InputEventType::PointerMove)
            entries_.back().event = e;
        else
            entries_.push_back({frames_, e});
        out.push_back(std::move(e));
    }
}

std::string InputRecorder::Script(const std::string& header) const {
    std::string s = header;
    if (!s.empty() && s.back() != '\n') s += '\n';
    long long ran = 0;
    tide::InputEvent last;
    // Whole pixels would shift a drag by a fraction: positions keep their decimals.
    auto at = [](const tide::InputEvent& e) { return fmt::format("{} {}", e.position.x, e.position.y); };
    for (const Entry& entry : entries_) {
        // Events queued after `frames N` arrive in frame N + 1.
        if (entry.frame - 1 > ran) {
            s += fmt::format("frames {}\n", entry.frame - 1 - ran);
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
        if (e.type == T::PointerDown || e.type == T::PointerMove || e.type == T::PointerUp) last = e;
    }
    if (frames_ > ran) s += fmt::format("frames {}\n", frames_ - ran);
    return s;
}

}  // namespace raft::app
