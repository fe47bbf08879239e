#pragma once
// An in-memory disk for tests that models what survives a power loss.
//
// Durability model (worst case of a journalling file system):
// - A file's bytes become durable only when the file is flushed (fsync). Every write or truncation since
//   the last flush is a pending item.
// - A name in a folder (a file created, renamed over another, removed) becomes durable only when that
//   folder is flushed. Flushing a file does not make its name durable. Each such change is a pending item.
// - Folders themselves are durable as soon as they are created.
// - A power cut decides a fate for every pending item, in order: kept, dropped or garbled (torn short or
//   with flipped bytes), drawn from a seeded random unless one fate is forced. A garbled change to a
//   folder counts as dropped. After the cut every open handle is gone and every operation fails until
//   PowerOn(); the disk then shows exactly what survived.
//
// Every call of the FileSystem interface counts as one operation (see OpCount, CutPowerAfter), and any
// kind of operation can be made to fail once or for good. All members are thread-safe.

#include "platform/storage/FileSystem.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tide {

enum class SimOp { OpenForWrite, Write, Flush, Close, Rename, FlushFolder, ReadFile, Exists, Remove, CreateFolders };
enum class SimFate { Random, Kept, Dropped, Garbled };

const char* SimOpName(SimOp op);

class SimFileSystem final : public FileSystem {
public:
    SimFileSystem();

    FsResult<FileHandle> OpenForWrite(const std::string& path) override;
    FsStatus Write(FileHandle file, std::string_view bytes) override;
    FsStatus Flush(FileHandle file) override;
    FsStatus Close(FileHandle file) override;
    FsStatus Rename(const std::string& from, const std::string& to) override;
    FsStatus FlushFolder(const std::string& folder) override;
    FsResult<std::string> ReadFile(const std::string& path, std::size_t maxBytes) override;
    bool Exists(const std::string& path) override;
    FsStatus Remove(const std::string& path) override;
    FsStatus CreateFolders(const std::string& path) override;

    // Set-up and inspection for tests; they count as no operation.
    // Puts a durable file in place, creating its folders.
    void SetFile(const std::string& path, std::string content);
    // The file as a program would read it now, or nothing if there is none.
    std::optional<std::string> File(const std::string& path) const;
    // Names of the files directly inside a folder, sorted.
    std::vector<std::string> FileNames(const std::string& folder) const;
    std::uint64_t OpCount() const;
    // Open handles; a correct writer leaves none behind.
    int OpenFileCount() const;

    // The next call of this kind fails with the error (a default text if empty).
    void FailOnce(SimOp op, std::string error = {});
    // Every call of this kind fails until StopFailing().
    void FailAlways(SimOp op, std::string error = {});
    void StopFailing();

    // Lets `ops` more operations run, then cuts the power instead of running the next one.
    void CutPowerAfter(std::uint64_t ops, std::uint32_t seed, SimFate fate = SimFate::Random);
    void CutPowerNow(std::uint32_t seed, SimFate fate = SimFate::Random);
    void PowerOn();
    bool powered() const;

    // While held, every operation waits (to show that a caller does not wait for the disk).
    void Hold();
    void Release();

private:
    struct PendingWrite {
        bool truncate = false;
        std::size_t offset = 0;
        std::string bytes;
    };
    struct Inode {
        std::string data;     // what a reader sees
        std::string durable;  // what was last flushed
        std::vector<PendingWrite> pending;
    };
    struct OpenFile {
        int inode = 0;
        std::size_t position = 0;
    };
    // One atomic change to a folder: each name gets an inode, or is removed.
    struct FolderChange {
        std::string folder;
        std::vector<std::pair<std::string, std::optional<int>>> names;
    };
    struct Failure {
        bool forGood = false;
        std::string error;
    };
    struct PowerCut {
        std::uint64_t opsLeft = 0;
        std::uint32_t seed = 0;
        SimFate fate = SimFate::Random;
    };

    // Waits out a hold, counts the operation, cuts the power when due, applies injected failures.
    // Returns an error text if the operation must fail.
    std::optional<std::string> Begin(std::unique_lock<std::mutex>& lock, SimOp op);
    void CutLocked(std::uint32_t seed, SimFate fate);
    bool IsFolderLocked(const std::string& path) const;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    bool powered_ = true;
    std::uint64_t opCount_ = 0;
    std::optional<PowerCut> cut_;
    std::map<SimOp, Failure> failures_;

    std::map<int, Inode> inodes_;
    std::map<std::string, int> names_;
    std::map<std::string, int> durableNames_;
    std::vector<FolderChange> pendingChanges_;
    std::set<std::string> folders_;
    std::map<int, OpenFile> open_;
    int nextInode_ = 1;
    int nextHandle_ = 1;
};

}  // namespace tide
