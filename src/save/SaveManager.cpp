/*
 * Preserves saved text that could not be fully used, before a later save replaces it. A file is
 * renamed when nothing in it was usable and copied when part of it was loaded; text in the stored
 * settings goes under a second key. The file helpers return whether this worked, and on false the
 * save manager stops writing the file.
 */
#include "save/SaveManager.h"

#include <ctime>

namespace SaveManager {

namespace {
// UTC to the second: eight digits, a dash and six digits, which fit the buffer. Two calls within
// one second give the same text, so callers check for a name already taken.
std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return stamp;
}
}  // namespace

std::string DocumentPath(const std::string& saveKey) { return tide::Settings().folder() + "/" + saveKey + ".json"; }

bool KeepFileAside(const std::string& path, const std::string& why) {
    tide::FileSystem& fs = tide::Settings().fileSystem();
    std::string aside = fmt::format("{}.unreadable-{}", path, Stamp());
    // A rename could replace an earlier kept file, so a taken name gets -2, then -3, until one is
    // free.
    for (int n = 2; fs.Exists(aside); ++n) aside = fmt::format("{}.unreadable-{}-{}", path, Stamp(), n);
    const tide::FsStatus moved = fs.Rename(path, aside);
    if (moved.ok())
        tide::Log::Error("the saved game in '{}' could not be used ({}); it is kept unchanged as '{}' and play goes "
                         "on from a new save",
                         path, why, aside);
    else
        tide::Log::Error("the saved game in '{}' could not be used ({}) nor moved aside ({}); it is left as it is "
                         "and this session's progress is not saved over it",
                         path, why, moved.error);
    return moved.ok();
}

bool KeepFileCopy(const std::string& path, const std::string& text, const std::string& why) {
    // Works from the text already read and leaves the file in place, where the next save will
    // write.
    const tide::FsResult<std::string> copy = tide::SettingsWriter::KeepOriginal(tide::Settings().fileSystem(), path, text);
    if (copy.ok())
        tide::Log::Error("the saved game in '{}' was not all usable ({}); everything usable in it was loaded, and the "
                         "original is kept unchanged as '{}'",
                         path, why, copy.value);
    else
        tide::Log::Error("the saved game in '{}' was not all usable ({}) and could not be copied aside ({}); "
                         "everything usable in it was loaded, and this session's progress is not saved over it",
                         path, why, copy.error);
    return copy.ok();
}

std::string KeepAside(const std::string& saveKey, const std::string& text, const std::string& why, bool usable) {
    tide::StoredSettings& settings = tide::Settings();
    const std::string prefix = saveKey + ".unreadable-";
    // The same original found again (a record that is never rewritten) is kept once.
    std::string key;
    // Compares the whole text, because the stamp in the key differs even when the content is the
    // same.
    for (const std::string& kept : settings.KeysStartingWith(prefix))
        if (settings.GetString(kept) == text) key = kept;
    if (key.empty()) {
        const std::string stamp = Stamp();
        key = prefix + stamp;
        // Skips keys in use, so a different original kept in the same second is not overwritten.
        for (int n = 2; settings.HasKey(key); ++n) key = fmt::format("{}{}-{}", prefix, stamp, n);
        settings.SetString(key, text);
    }
    if (usable)
        tide::Log::Error("the saved game under '{}' was not all usable ({}); everything usable in it was loaded, and "
                         "the original is kept unchanged under '{}'",
                         saveKey, why, key);
    else
        tide::Log::Error("the saved game under '{}' could not be used ({}); it is kept unchanged under '{}' and play "
                         "goes on from a new save",
                         saveKey, why, key);
    return key;
}

}  // namespace SaveManager
