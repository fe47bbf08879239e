#include "platform/storage/DataFolder.h"

#include <cstdlib>

namespace tide {

std::string DefaultDataFolder(const std::string& appName) {
    // Only absolute base folders count, as the base-directory convention asks.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/" + appName;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/share/" + appName;
    return "./" + appName + "-data";
}

}  // namespace tide
