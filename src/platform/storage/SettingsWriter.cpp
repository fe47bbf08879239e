#include "platform/storage/SettingsWriter.h"

#include "platform/log/Log.h"
#include "platform/runtime/ThreadPriority.h"

#include <algorithm>

namespace tide {

SettingsWriter::SettingsWriter(FileSystem& fs, std::string path, Threading threading)
    : fs_(fs), path_(std::move(path)), threading_(threading) {
    if (threading_ == Threading::Background) thread_ = std::thread([this] { Run(); });
}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SettingsWriter::Post(std::string text, std::uint64_t generation) {
    if (threading_ == Threading::Inline) {
        Write(Job{std::move(text), generation});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pending_ = Job{std::move(text), generation};
    }
    wake_.notify_one();
}

void SettingsWriter::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !pending_ && !busy_; });
}

std::uint64_t SettingsWriter::savedGeneration() const {
    std::lock_guard lock(mutex_);
    return savedGeneration_;
}

std::string SettingsWriter::FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

// Opens a temporary file for ReplaceFile. Whatever stands on the first name is cleared (an empty folder
// left there by hand goes too); when it cannot be, the second name is used.
FsResult<FileHandle> OpenTemp(FileSystem& fs, const std::string& path, std::string& temp) {
    temp = SettingsWriter::TempPathFor(path);
    FsResult<FileHandle> opened = fs.OpenForWrite(temp);
    if (opened || !fs.Exists(temp)) return opened;
    if (fs.Remove(temp)) {
        opened = fs.OpenForWrite(temp);
        if (opened) return opened;
    }
    temp = SettingsWriter::SecondTempPathFor(path);
    if (fs.Exists(temp)) fs.Remove(temp);
    FsResult<FileHandle> second = fs.OpenForWrite(temp);
    return second ? second : opened;
}

std::uint64_t Digest(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

void SettingsWriter::RemoveLeftovers(FileSystem& fs, const std::string& path) {
    for (const std::string& temp : {TempPathFor(path), SecondTempPathFor(path)})
        if (fs.Exists(temp)) fs.Remove(temp);
}

FsResult<std::string> SettingsWriter::KeepOriginal(FileSystem& fs, const std::string& path, std::string_view text) {
    const std::string base = fmt::format("{}.original-{:016x}", path, Digest(text));
    for (int n = 1; n < 100; ++n) {
        const std::string copy = n == 1 ? base : fmt::format("{}-{}", base, n);
        if (fs.Exists(copy)) {
            FsResult<std::string> there = fs.ReadFile(copy, text.size());
            if (there && there.value == text) return {copy, {}};
            continue;
        }
        if (FsStatus written = ReplaceFile(fs, copy, text); !written) return {{}, written.error};
        return {copy, {}};
    }
    return {{}, fmt::format("keep a copy of '{}': too many copies with the same digest", path)};
}

FsStatus SettingsWriter::ReplaceFile(FileSystem& fs, const std::string& path, std::string_view text) {
    std::string temp;
    FsResult<FileHandle> opened = OpenTemp(fs, path, temp);
    if (!opened) return FsStatus::Fail(opened.error);

    FsStatus status = fs.Write(opened.value, text);
    if (!status) status.error = fmt::format("write '{}': {}", temp, status.error);
    if (status) {
        // Without this the rename below can reach the disk before the bytes do, and a power cut
        // would leave an empty or torn file under the real name.
        status = fs.Flush(opened.value);
        if (!status) status.error = fmt::format("fsync '{}': {}", temp, status.error);
    }
    FsStatus closed = fs.Close(opened.value);
    if (status && !closed) status = FsStatus::Fail(fmt::format("close '{}': {}", temp, closed.error));
    if (status) status = fs.Rename(temp, path);
    if (!status) {
        fs.Remove(temp);  // best effort: the real file is untouched either way
        return status;
    }
    // Until the folder is flushed the rename itself may be lost, and a "saved" change with it.
    return fs.FlushFolder(FolderOf(path));
}

void SettingsWriter::Run() {
    LowerThisThreadPriority();
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || pending_.has_value(); });
        if (!pending_) break;  // stopping, and nothing left to write
        Job job = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        Write(std::move(job));
        lock.lock();
        busy_ = false;
        if (!pending_) idle_.notify_all();
    }
    idle_.notify_all();
}

// On the writer thread, or inline on the caller's.
void SettingsWriter::Write(Job job) {
    const FsStatus status = ReplaceFile(fs_, path_, job.text);
    if (!status)
        Log::Error(
            "stored settings: could not save '{}': {}; the last complete copy stays on disk, and the next "
            "change or Flush tries again",
            path_, status.error);
    else if (lastFailed_)
        Log::Info("stored settings: saved '{}' again after the earlier failure", path_);
    lastFailed_ = !status;
    if (status) {
        std::lock_guard lock(mutex_);
        savedGeneration_ = std::max(savedGeneration_, job.generation);
    }
}

}  // namespace tide
