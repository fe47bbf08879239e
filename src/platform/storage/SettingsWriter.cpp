#include "platform/storage/SettingsWriter.h"

#include "platform/log/Log.h"

#include <algorithm>

namespace tide {

SettingsWriter::SettingsWriter(FileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)), thread_([this] { Run(); }) {}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SettingsWriter::Post(std::string text, std::uint64_t generation) {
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

FsStatus SettingsWriter::ReplaceFile(FileSystem& fs, const std::string& path, std::string_view text) {
    const std::string temp = TempPathFor(path);
    FsResult<FileHandle> opened = fs.OpenForWrite(temp);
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
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || pending_.has_value(); });
        if (!pending_) break;  // stopping, and nothing left to write
        Job job = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();

        const FsStatus status = ReplaceFile(fs_, path_, job.text);
        if (!status)
            Log::Error(
                "stored settings: could not save '{}': {}; the last complete copy stays on disk, and the next "
                "change or Flush tries again",
                path_, status.error);
        else if (lastFailed_)
            Log::Info("stored settings: saved '{}' again after the earlier failure", path_);
        lastFailed_ = !status;

        lock.lock();
        busy_ = false;
        if (status) savedGeneration_ = std::max(savedGeneration_, job.generation);
        if (!pending_) idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace tide
