#pragma once
// Where the player's data lives: $XDG_DATA_HOME/raft-diver, else ~/.local/share/raft-diver, else a
// folder beside the working directory when neither is set.

#include <string>

namespace tide {

std::string DefaultDataFolder(const std::string& appName = "raft-diver");

}  // namespace tide
