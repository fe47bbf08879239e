// The process the crash test kills: saves stored settings in a loop through the real disk.
//
//   settings_child <folder> <big text bytes>
//
// Each round stores the counter n as an int, a float and a text, and a large text that starts with "n|" and
// ends with "|n", so a reader can tell a whole document from a torn or mixed one. Writes go through both the
// background path (Update) and Flush. Prints "ready" once the store has loaded. Quits by itself if the test
// that started it is gone, or after a minute.

#include "platform/storage/PosixFileSystem.h"
#include "platform/storage/StoredSettings.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Quotes, backslashes, control characters and multi-byte UTF-8, so escaping is exercised too.
std::string BigText(int n, std::size_t bytes) {
    static const std::string kPattern = "raft \"diver\" \\ tab\t line\n \x01 p\u00e9che \u2713 ";
    const std::string head = std::to_string(n) + "|";
    const std::string tail = "|" + std::to_string(n);
    std::string text = head;
    while (text.size() + kPattern.size() + tail.size() <= bytes) text += kPattern;
    text.append(bytes > text.size() + tail.size() ? bytes - text.size() - tail.size() : 0, '.');
    return text + tail;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_child <folder> <big text bytes>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const auto bigBytes = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
    const pid_t parent = getppid();
    const auto start = std::chrono::steady_clock::now();

    tide::PosixFileSystem fs;
    tide::StoredSettings settings(folder, fs);
    int n = settings.GetInt("counter", 0);
    std::printf("ready\n");
    std::fflush(stdout);

    while (getppid() == parent && std::chrono::steady_clock::now() - start < std::chrono::minutes(1)) {
        ++n;
        settings.SetInt("counter", n);
        settings.SetFloat("counterFloat", static_cast<float>(n));
        settings.SetString("counterText", std::to_string(n));
        settings.SetString("big", BigText(n, bigBytes));
        if (n % 4 == 0)
            settings.Flush();
        else
            settings.Update(tide::StoredSettings::kQuietSeconds);
    }
    return 0;
}
