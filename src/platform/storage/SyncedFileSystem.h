#pragma once
// Another file system, told each time what was written in a folder became durable there. In the
// browser the data folder lives in memory and lasts only once copied to the page's own store: the
// hook is where that copy starts, after the same crash-safe replace as on a disk.

#include <functional>

#include "platform/storage/FileSystem.h"

namespace tide {

class SyncedFileSystem final : public FileSystem {
public:
    SyncedFileSystem(FileSystem& inner, std::function<void(const std::string& folder)> synced)
        : inner_(inner), synced_(std::move(synced)) {}

    FsResult<FileHandle> OpenForWrite(const std::string& path) override { return inner_.OpenForWrite(path); }
    FsStatus Write(FileHandle file, std::string_view bytes) override { return inner_.Write(file, bytes); }
    FsStatus Flush(FileHandle file) override { return inner_.Flush(file); }
    FsStatus Close(FileHandle file) override { return inner_.Close(file); }
    FsStatus Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
    // Calls the hook only when the folder's entries are durable.
    FsStatus FlushFolder(const std::string& folder) override;
    FsResult<std::string> ReadFile(const std::string& path, std::size_t maxBytes) override {
        return inner_.ReadFile(path, maxBytes);
    }
    bool Exists(const std::string& path) override { return inner_.Exists(path); }
    FsStatus Remove(const std::string& path) override { return inner_.Remove(path); }
    FsStatus CreateFolders(const std::string& path) override { return inner_.CreateFolders(path); }

private:
    FileSystem& inner_;
    std::function<void(const std::string&)> synced_;
};

}  // namespace tide
