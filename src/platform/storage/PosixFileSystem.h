/*
 * Declares the FileSystem that runs on the operating system's own files. Open files live in the
 * kernel and a FileHandle carries the descriptor's number, so the class needs no data members; a
 * caller closes each handle from OpenForWrite exactly once.
 */
#pragma once
// The real disk: open/write/fsync/rename/close. Stateless, so one instance may be shared by threads.

#include "platform/storage/FileSystem.h"

namespace tide {

class PosixFileSystem final : public FileSystem {
public:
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
};

}  // namespace tide
