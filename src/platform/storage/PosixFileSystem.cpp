/*
 * Carries out the FileSystem operations with POSIX calls and turns failures into error texts. A
 * FileHandle's id is the file descriptor itself, so OpenForWrite, Write, Flush and Close share
 * nothing but that number. For a replacement that survives a power cut, a caller writes, flushes
 * and closes a new file, renames it over the old one and then flushes the folder. An open, read,
 * write or fsync that a signal interrupts is repeated.
 */
#include "platform/storage/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

namespace tide {
namespace {

std::string OsText(int error) { return std::system_category().message(error); }

FsStatus Failed(std::string_view what, const std::string& path, int error) {
    return FsStatus::Fail(fmt::format("{} '{}': {}", what, path, OsText(error)));
}

FsStatus FailedHandle(int error) { return FsStatus::Fail(OsText(error)); }

}  // namespace

FsResult<FileHandle> PosixFileSystem::OpenForWrite(const std::string& path) {
    int fd;
    do {
        // The mode applies only when the file is created, and the umask may narrow it; an existing
        // file is emptied but keeps its permissions.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {{}, Failed("open for writing", path, errno).error};
    return {FileHandle{fd}, {}};
}

FsStatus PosixFileSystem::Write(FileHandle file, std::string_view bytes) {
    if (!file.valid()) return FsStatus::Fail("the file is not open");
    // The kernel may take fewer bytes than offered: if it takes 4 of 10, the next pass offers the
    // remaining 6. After a failure the bytes already taken stay in the file.
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.id, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailedHandle(errno);
        }
        // Without this, a write that takes nothing would repeat for ever.
        if (n == 0) return FsStatus::Fail("the disk took no bytes");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return FsStatus::Ok();
}

FsStatus PosixFileSystem::Flush(FileHandle file) {
    if (!file.valid()) return FsStatus::Fail("the file is not open");
    int r;
    do {
        r = ::fsync(file.id);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? FailedHandle(errno) : FsStatus::Ok();
}

FsStatus PosixFileSystem::Close(FileHandle file) {
    if (!file.valid()) return FsStatus::Fail("the file is not open");
    // Never retried: on Linux the descriptor is gone even when close reports EINTR.
    return ::close(file.id) < 0 ? FailedHandle(errno) : FsStatus::Ok();
}

FsStatus PosixFileSystem::Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) < 0)
        return FsStatus::Fail(fmt::format("rename '{}' to '{}': {}", from, to, OsText(errno)));
    return FsStatus::Ok();
}

FsStatus PosixFileSystem::FlushFolder(const std::string& folder) {
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Failed("open folder", folder, errno);
    int r;
    do {
        r = ::fsync(fd);
    } while (r < 0 && errno == EINTR);
    // Saved because close may overwrite errno before the error text is built.
    const int syncError = errno;
    ::close(fd);
    return r < 0 ? Failed("fsync folder", folder, syncError) : FsStatus::Ok();
}

FsResult<std::string> PosixFileSystem::ReadFile(const std::string& path, std::size_t maxBytes) {
    int fd;
    do {
        // Without O_NONBLOCK a FIFO in the file's place would hold the open until someone writes to it;
        // it changes nothing for the regular files that are read.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {{}, Failed("open", path, errno).error};

    FsResult<std::string> result;
    struct stat info {};
    if (::fstat(fd, &info) < 0) {
        result.error = Failed("stat", path, errno).error;
    } else if (!S_ISREG(info.st_mode)) {
        result.error = fmt::format("read '{}': not a regular file", path);
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.error = fmt::format("read '{}': the file is {} bytes, more than the limit of {}", path,
                                   static_cast<std::uintmax_t>(info.st_size), maxBytes);
    } else {
        // Read up to one byte past the limit, in case the file grew since fstat.
        std::string& data = result.value;
        // The spare byte lets the end be seen without growing: a 100-byte file gets a 101-byte
        // buffer, the first read usually fills 100 and the next returns 0.
        data.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t got = 0;
        while (true) {
            if (got == data.size()) {
                // A full buffer of maxBytes + 1 proves the file too long. Until then it doubles,
                // capped at that size: with a limit of 150, 101 grows to 151 rather than 202.
                if (data.size() > maxBytes) break;
                data.resize(std::min(maxBytes + 1, data.size() * 2));
            }
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                result.error = Failed("read", path, errno).error;
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (result.error.empty() && got > maxBytes)
            result.error = fmt::format("read '{}': the file is more than the limit of {} bytes", path, maxBytes);
        data.resize(got);
    }
    ::close(fd);
    // A caller does not get part of a file along with an error.
    if (!result.error.empty()) result.value.clear();
    return result;
}

bool PosixFileSystem::Exists(const std::string& path) {
    struct stat info {};
    // False for any failure of stat, such as a parent folder that may not be searched, not just
    // for a missing name.
    return ::stat(path.c_str(), &info) == 0;
}

FsStatus PosixFileSystem::Remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return FsStatus::Ok();
    // An empty folder goes too; one with anything in it stays.
    if ((errno == EISDIR || errno == EPERM) && ::rmdir(path.c_str()) == 0) return FsStatus::Ok();
    // After a failed rmdir, errno holds its reason, such as a folder that is not empty. A missing
    // path is an error too.
    return Failed("remove", path, errno);
}

FsStatus PosixFileSystem::CreateFolders(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports failure without throwing. Its bool result is ignored, since
    // it is also false for a folder that already exists.
    std::filesystem::create_directories(path, ec);
    if (ec) return FsStatus::Fail(fmt::format("create folder '{}': {}", path, ec.message()));
    return FsStatus::Ok();
}

}  // namespace tide
