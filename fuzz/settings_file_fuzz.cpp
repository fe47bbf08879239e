// Feeds arbitrary bytes to the stored-settings reader: it must refuse the file whole or read what it can,
// never crash, leak or hang; what it read must write back to a file that reads again with no problem and
// the same values, and the first-key parser must agree with the plain one wherever no key repeats.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "quiet_log.h"
#include "platform/storage/SettingsFormat.h"
#include "platform/storage/UntrustedJson.h"

namespace {

bool SameValues(const tide::SettingMap& a, const tide::SettingMap& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.index() != j->second.index()) return false;
        if (const float* f = std::get_if<float>(&i->second)) {
            const float g = std::get<float>(j->second);
            if (std::memcmp(f, &g, sizeof g) != 0) return false;
        } else if (i->second != j->second) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLogOnce();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto keyed = tide::ParseUntrustedJsonKeepingFirst<nlohmann::json>(text, {1 << 20, 16});
    const tide::JsonParseResult plain = tide::ParseUntrustedJson(text, {1 << 20, 16});
    if (keyed.ok() != plain.ok()) __builtin_trap();
    if (keyed.ok() && keyed.repeatedKeys.empty() && keyed.value != plain.value) __builtin_trap();

    const tide::SettingsFormat::ReadResult read = tide::SettingsFormat::Read(text);
    if (!read.ok()) {
        if (!read.values.empty() || !read.unknown.empty()) __builtin_trap();
        return 0;
    }
    const std::string written = tide::SettingsFormat::Write(read.values, read.unknown);
    const tide::SettingsFormat::ReadResult again = tide::SettingsFormat::Read(written);
    if (!again.ok() || !again.problems.empty()) __builtin_trap();
    if (!SameValues(read.values, again.values) || read.unknown != again.unknown) __builtin_trap();
    if (tide::SettingsFormat::Write(again.values, again.unknown) != written) __builtin_trap();
    return 0;
}
