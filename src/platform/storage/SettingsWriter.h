#pragma once
// The background thread that puts snapshots of the stored settings on disk, so that a frame never waits
// for the disk. It only touches the snapshot it was handed and the FileSystem.
//
// Crash-safety rule (ReplaceFile): write "<file>.tmp" in the same folder, flush it, close it, rename it over
// the file, flush the folder. A crash or power cut at any point leaves either the old or the new file
// under the real name. A failed step keeps the old file, removes the temporary one and reports the error.

#include "platform/runtime/Threading.h"
#include "platform/storage/FileSystem.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tide {

class SettingsWriter {
public:
    // Inline: Post writes before it returns (no thread is started).
    SettingsWriter(FileSystem& fs, std::string path, Threading threading = kDefaultThreading);
    // Writes whatever is still pending, then stops the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Hands over a snapshot numbered `generation`, replacing one that has not started yet.
    // Returns at once; the thread logs one error if the write fails.
    void Post(std::string text, std::uint64_t generation);
    // Waits until nothing is pending or being written.
    void WaitUntilIdle();
    // The generation of the last snapshot that reached the disk (0 before any).
    std::uint64_t savedGeneration() const;

    static FsStatus ReplaceFile(FileSystem& fs, const std::string& path, std::string_view text);
    // Where ReplaceFile writes first; the second name serves when something that cannot be removed
    // (a folder with files in it) stands on the first.
    static std::string TempPathFor(const std::string& path) { return path + ".tmp"; }
    static std::string SecondTempPathFor(const std::string& path) { return path + ".tmp-2"; }
    // Removes leftovers of a save that was cut short (the real file is whole either way).
    static void RemoveLeftovers(FileSystem& fs, const std::string& path);
    // Keeps `text`, the original of `path`, beside it as "<path>.original-<digest of text>", written
    // crash-safely, once: a copy already there with the same bytes is reused. Returns the copy's path.
    static FsResult<std::string> KeepOriginal(FileSystem& fs, const std::string& path, std::string_view text);
    static std::string FolderOf(const std::string& path);

private:
    struct Job {
        std::string text;
        std::uint64_t generation = 0;
    };

    void Run();
    void Write(Job job);

    FileSystem& fs_;
    const std::string path_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> pending_;
    bool busy_ = false;
    bool stop_ = false;
    bool lastFailed_ = false;
    std::uint64_t savedGeneration_ = 0;
    const Threading threading_;
    std::thread thread_;  // last, so it starts after everything it reads
};

}  // namespace tide
