/*
 * Holds the settings in a sorted map and decides when a snapshot of it goes to the writer. Loading
 * runs once, from the constructor, and may switch saving off for the object's whole life. Each
 * later edit that alters the map goes through Changed(), which raises changeGeneration_. Update()
 * compares that number with the generation last handed over, Flush() with the one the writer
 * reports as saved.
 */
#include "platform/storage/StoredSettings.h"

#include "platform/log/Log.h"
#include "platform/storage/UntrustedJson.h"

#include <cstring>
#include <ctime>

namespace tide {
namespace {

// "data//" becomes "data", a lone "/" stays the root, and an empty folder becomes ".", since
// joining an empty one would give a path at the root.
std::string CleanFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? std::string(".") : folder;
}

std::string JoinPath(const std::string& folder, const char* name) {
    return folder == "/" ? folder + name : folder + "/" + name;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::string WithArticle(std::string_view kind) { return (kind == "int" ? "an " : "a ") + std::string(kind); }

bool SameValue(const SettingValue& a, const SettingValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        // Bitwise, so that -0.0 replaces 0.0 and a NaN is stored once.
        const float g = std::get<float>(b);
        return std::memcmp(f, &g, sizeof g) == 0;
    }
    return a == b;
}

}  // namespace

StoredSettings::StoredSettings(std::string folder, FileSystem& fs)
    : fs_(fs), folder_(CleanFolder(std::move(folder))), path_(JoinPath(folder_, kFileName)), writer_(fs, path_) {
    Load();
}

StoredSettings::~StoredSettings() { Flush(); }

void StoredSettings::Load() {
    if (FsStatus made = fs_.CreateFolders(folder_); !made)
        Log::Error("stored settings: cannot create the data folder: {}; changes will not be kept", made.error);
    SettingsWriter::RemoveLeftovers(fs_, path_);
    if (!fs_.Exists(path_)) return;

    FsResult<std::string> read = fs_.ReadFile(path_, SettingsFormat::kMaxFileBytes);
    if (!read) {
        MoveAside(read.error);
        return;
    }
    SettingsFormat::ReadResult parsed = SettingsFormat::Read(read.value);
    if (!parsed.ok()) {
        MoveAside(parsed.error);
        return;
    }
    // Taken over only after both checks, so a refused file leaves these members empty. Changed()
    // is not called, so a file without problems causes no save.
    values_ = std::move(parsed.values);
    unknown_ = std::move(parsed.unknown);
    if (!parsed.problems.empty()) KeepOriginal(read.value, parsed.problems);
}

void StoredSettings::KeepOriginal(const std::string& text, const std::vector<std::string>& problems) {
    for (const std::string& problem : problems)
        Log::Warning("stored settings: '{}': {}; that value takes its default", path_, problem);
    FsResult<std::string> copy = SettingsWriter::KeepOriginal(fs_, path_, text);
    if (!copy) {
        // Edits still work in memory; Update() and Flush() check this flag and write nothing.
        savingDisabled_ = true;
        Log::Error(
            "stored settings: loaded {} values from '{}' and left out {} (named above), but could not keep the "
            "original aside ({}); nothing is saved this session so that the file stays as it is",
            values_.size(), path_, problems.size(), copy.error);
        return;
    }
    Log::Warning("stored settings: loaded {} values from '{}' and left out {} (named above); the original is kept "
                 "as '{}'",
                 values_.size(), path_, problems.size(), copy.value);
    // Rewritten soon without what was left out, so the next start finds a clean file.
    Changed();
}

void StoredSettings::MoveAside(const std::string& problem) {
    const std::string stamped = path_ + ".unreadable-" + UtcStamp();
    std::string aside = stamped;
    for (int n = 2; fs_.Exists(aside) && n < 1000; ++n) aside = stamped + "-" + std::to_string(n);

    FsStatus moved = fs_.Rename(path_, aside);
    if (moved) moved = fs_.FlushFolder(folder_);
    // A rename that worked but whose folder flush failed leaves nothing at path_ to protect, so
    // saving stays on in that case.
    if (!moved && fs_.Exists(path_)) {
        savingDisabled_ = true;
        Log::Error(
            "stored settings: '{}' is unreadable ({}) and could not be moved aside ({}); started from defaults, "
            "and nothing is saved this session so that the file stays as it is",
            path_, problem, moved.error);
        return;
    }
    Log::Error("stored settings: '{}' is unreadable ({}); moved it to '{}' and started from defaults", path_, problem,
               aside);
}

bool StoredSettings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::string> StoredSettings::KeysStartingWith(std::string_view prefix) const {
    std::vector<std::string> keys;
    // Keys sharing a prefix sit side by side in the sorted map, so the scan can stop at the first
    // mismatch: "a." over "a", "a.x", "a.y", "b" returns "a.x" and "a.y". An empty prefix returns
    // every key.
    for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it)
        keys.push_back(it->first);
    return keys;
}

void StoredSettings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Changed();
}

void StoredSettings::DeleteAll() {
    if (values_.empty()) return;
    // unknown_ is left alone, so the members kept from the file are still written back.
    values_.clear();
    Changed();
}

template <class T>
T StoredSettings::Get(std::string_view key, T defaultValue, const char* askedKind) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    // Asking for "volume" as an int gives the tag "int:volume"; asking for it as text later is a
    // different tag and can warn again.
    std::string tag = std::string(askedKind) + ":" + std::string(key);
    if (warned_.insert(std::move(tag)).second)
        Log::Warning("stored setting '{}' holds {}, asked for as {}; using the default", key,
                     WithArticle(SettingsFormat::KindName(it->second)), WithArticle(askedKind));
    return defaultValue;
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) const { return Get<int>(key, defaultValue, "int"); }

float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
    return Get<float>(key, defaultValue, "float");
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    return Get<std::string>(key, std::string(defaultValue), "text");
}

void StoredSettings::SetInt(std::string_view key, int value) { Set(key, value); }
void StoredSettings::SetFloat(std::string_view key, float value) { Set(key, value); }
void StoredSettings::SetString(std::string_view key, std::string_view value) {
    // A text replacing a text is copied into the old one's memory: a save rewrites its text every time.
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* old = std::get_if<std::string>(&it->second)) {
            if (*old == value) return;
            // A key that fails here falls through to Set(), which logs the error and stores
            // nothing.
            if (SettingsFormat::IsValidUtf8(key)) {
                old->assign(value);
                Changed();
                return;
            }
        }
    Set(key, std::string(value));
}

void StoredSettings::Set(std::string_view key, SettingValue value) {
    if (!SettingsFormat::IsValidUtf8(key)) {
        Log::Error("stored settings: the key '{}' is not valid UTF-8; the {} was not stored", UntrustedTextForLog(key),
                   SettingsFormat::KindName(value));
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Storing the value already held is not a change, so setting the same number every frame
        // starts no save.
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    Changed();
}

void StoredSettings::Changed() {
    // Equal generations mean no change is waiting, so this is the first unsaved one and the longer
    // timer starts over. It must be tested before the increment below, which makes the two differ.
    if (startedGeneration_ == changeGeneration_) sinceFirstChange_ = 0;
    sinceLastChange_ = 0;
    ++changeGeneration_;
}

void StoredSettings::Update(double realSeconds) {
    if (savingDisabled_ || startedGeneration_ == changeGeneration_) return;
    if (!(realSeconds > 0)) realSeconds = 0;  // also catches NaN
    sinceFirstChange_ += realSeconds;
    sinceLastChange_ += realSeconds;
    // With a change every 0.1 s the quiet time never reaches 0.25 s, so the 1 s limit since the
    // first change starts the save instead.
    if (sinceLastChange_ >= kQuietSeconds || sinceFirstChange_ >= kMaxDelaySeconds) StartSave();
}

void StoredSettings::StartSave() {
    writer_.Post(SettingsFormat::Write(values_, unknown_), changeGeneration_);
    // Marks the snapshot as handed over, not as saved: after a failed write Update() stays idle
    // until the next change, while Flush() sees the older saved generation and tries again.
    startedGeneration_ = changeGeneration_;
}

bool StoredSettings::Flush() {
    // With saving off, the answer is true only while nothing has changed since loading.
    if (savingDisabled_) return changeGeneration_ == 0;
    // A save already under way may cover every change; waiting first settles savedGeneration() and
    // avoids writing the same snapshot twice.
    writer_.WaitUntilIdle();
    if (writer_.savedGeneration() == changeGeneration_) return true;
    StartSave();
    writer_.WaitUntilIdle();
    return writer_.savedGeneration() == changeGeneration_;
}

void StoredSettings::WaitUntilIdle() { writer_.WaitUntilIdle(); }

}  // namespace tide
