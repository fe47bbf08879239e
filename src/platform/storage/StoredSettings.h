#pragma once
// Stored settings: ints, floats and texts by key, kept in one file, `settings.json`, in the data folder.
//
// File format: one JSON object (details and examples in SettingsFormat.h):
//   {"format": 1, "ints": {"coins": 120}, "floats": {"volume": 0.5}, "texts": {"save": "{...}"}}
// Each key holds one value of one kind. Values read back exactly: floats are written with enough digits,
// texts may hold any bytes.
//
// Crash-safety rule: the file is never written in place. A save writes `settings.json.tmp` in the same
// folder, flushes it to disk, renames it over `settings.json`, then flushes the folder. A killed process or
// a power cut leaves the old file or the new one, never a torn one; a leftover `.tmp` is removed at load.
//
// Loading: a missing file means defaults. A file that cannot be read at all (not a regular file, not a
// JSON object, another format) is renamed aside (`settings.json.unreadable-20261223-081600`, UTC), one
// error names both files, and play starts from defaults; later saves never touch the copy aside.
// Otherwise every good key is loaded: a bad one takes its default with one warning naming it, unknown
// members are kept and written back, and the original is copied aside once
// (`settings.json.original-<digest>`) before the file is rewritten without the bad parts. If the original
// can be neither moved nor copied aside, nothing is saved this session, so the file is kept as it was.
//
// Saving: a change is written out 0.25 s after the last change, and never more than 1 s after the first
// unsaved one (the owner calls Update every frame). The main thread only serialises a snapshot; the file
// work runs on one background writer thread owned by the store. Flush() writes and waits (call it on quit
// and when the window loses focus; the destructor calls it too). A failed save logs one error with the
// OS's reason, keeps the last good file, and is tried again at the next change or Flush.
//
// Threads: every member is called from the main thread only.

#include "platform/storage/FileSystem.h"
#include "platform/storage/SettingsFormat.h"
#include "platform/storage/SettingsWriter.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tide {

class StoredSettings {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr double kQuietSeconds = 0.25;
    static constexpr double kMaxDelaySeconds = 1.0;

    // Loads `<folder>/settings.json` (creating the folder if needed).
    StoredSettings(std::string folder, FileSystem& fs);
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    bool HasKey(std::string_view key) const;
    const SettingMap& values() const { return values_; }
    // The keys that start with `prefix`, in order.
    std::vector<std::string> KeysStartingWith(std::string_view prefix) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // A missing key gives the default; a key holding another kind gives the default and one warning.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Replaces the key's value, whatever kind it held. Keys must be UTF-8.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Real seconds since the previous call; starts a background save when one is due.
    void Update(double realSeconds);
    // Saves now if anything is unsaved and waits. True when the file on disk holds every change.
    bool Flush();
    // Waits for a background save already started (tests).
    void WaitUntilIdle();
    // Counts the changes made since the file was loaded (a frame that changed nothing leaves it).
    std::uint64_t changeCount() const { return changeGeneration_; }

    const std::string& filePath() const { return path_; }
    // The data folder and the file system the settings live on, for other files kept beside them.
    const std::string& folder() const { return folder_; }
    FileSystem& fileSystem() const { return fs_; }

private:
    template <class T>
    T Get(std::string_view key, T defaultValue, const char* askedKind) const;
    void Set(std::string_view key, SettingValue value);
    void Load();
    void MoveAside(const std::string& problem);
    void KeepOriginal(const std::string& text, const std::vector<std::string>& problems);
    void Changed();
    void StartSave();

    FileSystem& fs_;
    std::string folder_;
    std::string path_;
    SettingMap values_;
    UnknownMembers unknown_;  // written back as they were read
    mutable std::set<std::string, std::less<>> warned_;  // "kind:key", so each mix-up is reported once

    std::uint64_t changeGeneration_ = 0;  // counts changes; 0 is the file as loaded
    std::uint64_t startedGeneration_ = 0;
    double sinceFirstChange_ = 0;
    double sinceLastChange_ = 0;
    bool savingDisabled_ = false;

    SettingsWriter writer_;
};

}  // namespace tide
