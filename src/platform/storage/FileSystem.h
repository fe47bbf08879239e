#pragma once
// The narrow set of file operations stored data needs, behind an interface so that tests can run the
// same code against a simulated disk (SimFileSystem) that loses power or fails on demand.
// Expected failures (missing file, full disk, I/O error) come back as an error text, never as an
// exception. Errors of path operations name the operation and the path; errors of handle operations
// (Write, Flush, Close) hold only the reason, since the caller knows which file it was. Paths use '/'.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tide {

// Success, or what went wrong ("write '/data/settings.json.tmp': No space left on device").
struct FsStatus {
    std::string error;  // empty on success

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }

    static FsStatus Ok() { return {}; }
    static FsStatus Fail(std::string text) { return {text.empty() ? std::string("unknown error") : std::move(text)}; }
};

template <class T>
struct FsResult {
    T value{};
    std::string error;  // empty on success

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// An open file. Only meaningful to the FileSystem that handed it out.
struct FileHandle {
    int id = -1;
    bool valid() const { return id >= 0; }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates the file, or truncates it if it exists.
    virtual FsResult<FileHandle> OpenForWrite(const std::string& path) = 0;
    // Writes all of the bytes (short writes are retried inside).
    virtual FsStatus Write(FileHandle file, std::string_view bytes) = 0;
    // Makes the file's data durable (fsync). Says nothing about the file's name in its folder.
    virtual FsStatus Flush(FileHandle file) = 0;
    // Releases the handle, even when it reports an error.
    virtual FsStatus Close(FileHandle file) = 0;
    // Atomically replaces `to` with `from` (both in the same folder).
    virtual FsStatus Rename(const std::string& from, const std::string& to) = 0;
    // Makes the folder's entries durable (created, renamed and removed names).
    virtual FsStatus FlushFolder(const std::string& folder) = 0;
    // Reads a whole file; a file longer than maxBytes is an error, not a truncated read.
    virtual FsResult<std::string> ReadFile(const std::string& path, std::size_t maxBytes) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Removes a file, or a folder with nothing in it.
    virtual FsStatus Remove(const std::string& path) = 0;
    // Creates the folder and any missing parents; an existing folder is fine.
    virtual FsStatus CreateFolders(const std::string& path) = 0;
};

}  // namespace tide
