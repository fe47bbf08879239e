#pragma once
// The game's named buttons and the keys that press them. Declared by the game, not by an input back
// end, so the player and the headless runner bind the same keys and a recorded play replays alike.

namespace tide {
class Input;
}

namespace raft::app {

// "Jump" on Space, "Run" on R.
void BindGameButtons(tide::Input& input);

}  // namespace raft::app
