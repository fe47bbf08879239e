/*
 * Simulates a disk in memory by keeping two views of it: what a running program sees, and what
 * would survive a power loss. Operations change the visible view at once and queue file and name
 * changes as pending. Flush and FlushFolder carry bytes and names over to the durable view, while
 * CutLocked settles whatever is still pending and makes the result the visible view. Calls of the
 * FileSystem interface take the mutex and pass through Begin, which may block them, cut the power
 * or return an injected error; the set-up and inspection calls skip it.
 */
#include "platform/storage/SimFileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

namespace tide {
namespace {

// Stops at one character so that "/" stays the root; "/a/b//" becomes "/a/b".
std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Repeated calls climb to "" for a relative path and to "/" for an absolute one: "a/b" gives "a",
// then "".
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Overwrites in place and keeps what lies beyond the written bytes. A gap is filled with zeros:
// "xy" at offset 4 of "ab" gives "ab", two zero bytes, "xy".
void Place(std::string& data, std::size_t offset, std::string_view bytes) {
    if (data.size() < offset + bytes.size()) data.resize(offset + bytes.size(), '\0');
    data.replace(offset, bytes.size(), bytes);
}

// A forced fate uses up no random number; otherwise the three outcomes are equally likely.
SimFate Draw(std::mt19937& rng, SimFate fate) {
    if (fate != SimFate::Random) return fate;
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0: return SimFate::Kept;
        case 1: return SimFate::Dropped;
        default: return SimFate::Garbled;
    }
}

}  // namespace

const char* SimOpName(SimOp op) {
    switch (op) {
        case SimOp::OpenForWrite: return "open";
        case SimOp::Write: return "write";
        case SimOp::Flush: return "fsync";
        case SimOp::Close: return "close";
        case SimOp::Rename: return "rename";
        case SimOp::FlushFolder: return "fsync folder";
        case SimOp::ReadFile: return "read";
        case SimOp::Exists: return "exists";
        case SimOp::Remove: return "remove";
        case SimOp::CreateFolders: return "create folders";
    }
    return "?";
}

// The loops that climb with ParentOf end when they meet a known folder, so both possible roots are
// present from the start.
SimFileSystem::SimFileSystem() { folders_ = {"", "/"}; }

// The order of the checks matters: a call made with the power off is not counted, and neither it
// nor the call that triggers a cut uses up an injected failure.
std::optional<std::string> SimFileSystem::Begin(std::unique_lock<std::mutex>& lock, SimOp op) {
    // The wait gives up the mutex, so Release and the inspection calls can still get in during a
    // hold.
    released_.wait(lock, [&] { return !held_; });
    if (!powered_) return std::string("the power is off (simulated)");
    ++opCount_;
    if (cut_) {
        // With opsLeft at 2, two calls pass and the third cuts the power; that third call is
        // counted in opCount_ too.
        if (cut_->opsLeft == 0) {
            CutLocked(cut_->seed, cut_->fate);
            return std::string("the power went off (simulated)");
        }
        --cut_->opsLeft;
    }
    auto it = failures_.find(op);
    if (it == failures_.end()) return std::nullopt;
    std::string error = it->second.error.empty()
                            ? fmt::format("Input/output error (simulated {} failure)", SimOpName(op))
                            : it->second.error;
    // Erased only after its text has been copied, because `it` refers to the entry.
    if (!it->second.forGood) failures_.erase(it);
    return error;
}

// Takes no lock: the caller must already hold the mutex, which cannot be locked twice by one
// thread.
bool SimFileSystem::IsFolderLocked(const std::string& path) const { return folders_.count(path) > 0; }

FsResult<FileHandle> SimFileSystem::OpenForWrite(const std::string& path) {
    std::unique_lock lock(mutex_);
    if (auto error = Begin(lock, SimOp::OpenForWrite))
        return {{}, fmt::format("open for writing '{}': {}", path, *error)};
    if (IsFolderLocked(path)) return {{}, fmt::format("open for writing '{}': Is a directory", path)};
    const std::string folder = ParentOf(path);
    if (!IsFolderLocked(folder)) return {{}, fmt::format("open for writing '{}': No such file or directory", path)};

    int inode;
    auto named = names_.find(path);
    if (named != names_.end()) {
        inode = named->second;
        Inode& node = inodes_[inode];
        node.data.clear();
        // Readers see an empty file at once, but the durable bytes stay until Flush, so a cut can
        // bring the old content back. The name keeps its inode, so no folder change is queued.
        node.pending.push_back({true, 0, {}});
    } else {
        inode = nextInode_++;
        inodes_[inode] = {};
        names_[path] = inode;
        // The name is pending separately from the bytes. If a cut drops this change, the file is
        // gone even when its bytes were flushed.
        pendingChanges_.push_back({folder, {{path, inode}}});
    }
    const int handle = nextHandle_++;
    open_[handle] = {inode, 0};
    return {FileHandle{handle}, {}};
}

FsStatus SimFileSystem::Write(FileHandle file, std::string_view bytes) {
    std::unique_lock lock(mutex_);
    if (auto error = Begin(lock, SimOp::Write)) return FsStatus::Fail(*error);
    auto it = open_.find(file.id);
    if (it == open_.end()) return FsStatus::Fail("Bad file descriptor");
    // The handle holds an inode number, not a path, so writes still reach the file after a rename
    // or removal. Inodes are erased only in CutLocked, which also clears the open handles.
    Inode& node = inodes_[it->second.inode];
    Place(node.data, it->second.position, bytes);
    node.pending.push_back({false, it->second.position, std::string(bytes)});
    it->second.position += bytes.size();
    return FsStatus::Ok();
}

FsStatus SimFileSystem::Flush(FileHandle file) {
    std::unique_lock lock(mutex_);
    if (auto error = Begin(lock, SimOp::Flush)) return FsStatus::Fail(*error);
    auto it = open_.find(file.id);
    if (it == open_.end()) return FsStatus::Fail("Bad file descriptor");
    Inode& node = inodes_[it->second.inode];
    // The visible data already contains the pending writes, whichever handle made them, so the
    // list is dropped; a later cut would otherwise decide again on flushed bytes.
    node.durable = node.data;
    node.pending.clear();
    return FsStatus::Ok();
}

FsStatus SimFileSystem::Close(FileHandle file) {
    std::unique_lock lock(mutex_);
    auto error = Begin(lock, SimOp::Close);
    // Like close(2), the handle is released even when the call reports an error.
    const bool known = open_.erase(file.id) > 0;
    // The error from Begin comes first: a cut has already emptied open_, and the caller should
    // hear of the power, not of a bad descriptor.
    if (error) return FsStatus::Fail(*error);
    return known ? FsStatus::Ok() : FsStatus::Fail("Bad file descriptor");
}

FsStatus SimFileSystem::Rename(const std::string& from, const std::string& to) {
    std::unique_lock lock(mutex_);
    if (auto error = Begin(lock, SimOp::Rename))
        return FsStatus::Fail(fmt::format("rename '{}' to '{}': {}", from, to, *error));
    auto it = names_.find(from);
    if (it == names_.end())
        return FsStatus::Fail(fmt::format("rename '{}' to '{}': No such file or directory", from, to));
    if (IsFolderLocked(to)) return FsStatus::Fail(fmt::format("rename '{}' to '{}': Is a directory", from, to));
    const std::string folder = ParentOf(from);
    // A FolderChange belongs to one folder, so a move between two could not be recorded as one
    // atomic item.
    if (ParentOf(to) != folder)
        return FsStatus::Fail(fmt::format("rename '{}' to '{}': moves between folders are not simulated", from, to));
    // Without this the change below would set the name and then remove it, and FlushFolder would
    // lose the file.
    if (from == to) return FsStatus::Ok();
    const int inode = it->second;
    names_.erase(it);
    // A file replaced here keeps its inode, since durableNames_ may still point to it and a cut
    // can bring it back.
    names_[to] = inode;
    // Both halves share one item, so a cut applies the new name and the removal of the old one
    // together or not at all.
    pendingChanges_.push_back({folder, {{to, inode}, {from, std::nullopt}}});
    return FsStatus::Ok();
}

FsStatus SimFileSystem::FlushFolder(const std::string& rawFolder) {
    std::unique_lock lock(mutex_);
    if (auto error = Begin(lock, SimOp::FlushFolder))
        return FsStatus::Fail(fmt::format("fsync folder '{}': {}", rawFolder, *error));
    const std::string folder = Trimmed(rawFolder);
    if (!IsFolderLocked(folder))
        return FsStatus::Fail(fmt::format("open folder '{}': No such file or directory", folder));
    std::vector<FolderChange> later;
    for (FolderChange& change : pendingChanges_) {
        if (change.folder != folder) {
            later.push_back(std::move(change));
            continue;
        }
        // Changes are replayed in the order they were made: creating "d/a.tmp" and renaming it to
        // "d/a" first adds the temporary name, then adds "d/a" and erases the temporary one.
        for (const auto& [name, inode] : change.names) {
            if (inode)
                durableNames_[name] = *inode;
            else
                durableNames_.erase(name);
        }
    }
    pendingChanges_ = std::move(later);
    return FsStatus::Ok();
}

FsResult<std::string> SimFileSystem::ReadFile(const std::string& path, std::size_t maxBytes) {
    std::unique_lock lock(mutex_);
    if (auto error = Begin(lock, SimOp::ReadFile)) return {{}, fmt::format("read '{}': {}", path, *error)};
    if (IsFolderLocked(path)) return {{}, fmt::format("read '{}': not a regular file", path)};
    auto it = names_.find(path);
    if (it == names_.end()) return {{}, fmt::format("open '{}': No such file or directory", path)};
    const std::string& data = inodes_[it->second].data;
    // A file of exactly maxBytes is still read; a larger one is an error, not a shortened result.
    if (data.size() > maxBytes)
        return {{},
                fmt::format("read '{}': the file is {} bytes, more than the limit of {}", path, data.size(), maxBytes)};
    return {data, {}};
}

bool SimFileSystem::Exists(const std::string& path) {
    std::unique_lock lock(mutex_);
    // A bool has no room for an error, so an injected failure or a lost power supply looks like a
    // missing file.
    if (Begin(lock, SimOp::Exists)) return false;
    return names_.count(path) > 0 || IsFolderLocked(Trimmed(path));
}

FsStatus SimFileSystem::Remove(const std::string& path) {
    std::unique_lock lock(mutex_);
    if (auto error = Begin(lock, SimOp::Remove)) return FsStatus::Fail(fmt::format("remove '{}': {}", path, *error));
    if (IsFolderLocked(path)) {
        const std::string inside = path + "/";
        auto within = [&](const std::string& name) { return name.compare(0, inside.size(), inside) == 0; };
        // Both containers are sorted, so the first entry not below "d/" is inside "d" if anything
        // is, and one look at each is enough. The slash keeps a sibling such as "d2" from
        // counting.
        auto name = names_.lower_bound(inside);
        auto folder = folders_.lower_bound(inside);
        if ((name != names_.end() && within(name->first)) || (folder != folders_.end() && within(*folder)))
            return FsStatus::Fail(fmt::format("remove '{}': Directory not empty", path));
        // Unlike the removal of a file, this takes effect without a pending change.
        folders_.erase(path);
        return FsStatus::Ok();
    }
    if (names_.erase(path) == 0) return FsStatus::Fail(fmt::format("remove '{}': No such file or directory", path));
    // The inode stays, because open handles may use it and a cut that drops this change restores
    // the name.
    pendingChanges_.push_back({ParentOf(path), {{path, std::nullopt}}});
    return FsStatus::Ok();
}

FsStatus SimFileSystem::CreateFolders(const std::string& rawPath) {
    std::unique_lock lock(mutex_);
    if (auto error = Begin(lock, SimOp::CreateFolders))
        return FsStatus::Fail(fmt::format("create folder '{}': {}", rawPath, *error));
    std::vector<std::string> chain;
    // Collects the missing folders from the deepest upwards and inserts them only after the whole
    // chain is checked, so a file in the way leaves nothing half created. An existing folder gives
    // an empty chain and success.
    for (std::string p = Trimmed(rawPath); !IsFolderLocked(p); p = ParentOf(p)) {
        if (names_.count(p)) return FsStatus::Fail(fmt::format("create folder '{}': '{}' is a file", rawPath, p));
        chain.push_back(p);
    }
    folders_.insert(chain.begin(), chain.end());
    return FsStatus::Ok();
}

void SimFileSystem::SetFile(const std::string& path, std::string content) {
    std::lock_guard lock(mutex_);
    for (std::string p = ParentOf(path); !IsFolderLocked(p); p = ParentOf(p)) folders_.insert(p);
    const int inode = nextInode_++;
    // Visible and durable bytes start out equal with nothing pending. The inode is new even when
    // the path exists, so handles already open keep writing to the old one.
    inodes_[inode] = {content, content, {}};
    names_[path] = inode;
    durableNames_[path] = inode;
}

// Works during a hold and with the power off, so a test can look at what a cut left before calling
// PowerOn.
std::optional<std::string> SimFileSystem::File(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = names_.find(path);
    if (it == names_.end()) return std::nullopt;
    return inodes_.at(it->second).data;
}

std::vector<std::string> SimFileSystem::FileNames(const std::string& folder) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    const std::string trimmed = Trimmed(folder);
    // The map's order makes the result sorted; subfolders are not listed.
    for (const auto& entry : names_)
        if (ParentOf(entry.first) == trimmed) out.push_back(BaseName(entry.first));
    return out;
}

std::uint64_t SimFileSystem::OpCount() const {
    std::lock_guard lock(mutex_);
    return opCount_;
}

int SimFileSystem::OpenFileCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(open_.size());
}

void SimFileSystem::FailOnce(SimOp op, std::string error) {
    std::lock_guard lock(mutex_);
    // There is one entry for each kind of operation, so this replaces an earlier FailOnce or
    // FailAlways for it.
    failures_[op] = {false, std::move(error)};
}

void SimFileSystem::FailAlways(SimOp op, std::string error) {
    std::lock_guard lock(mutex_);
    failures_[op] = {true, std::move(error)};
}

void SimFileSystem::StopFailing() {
    std::lock_guard lock(mutex_);
    // Also discards a FailOnce that has not struck yet.
    failures_.clear();
}

void SimFileSystem::CutPowerAfter(std::uint64_t ops, std::uint32_t seed, SimFate fate) {
    std::lock_guard lock(mutex_);
    // Replaces a cut still waiting; with `ops` at 0 the very next operation cuts the power.
    cut_ = PowerCut{ops, seed, fate};
}

void SimFileSystem::CutPowerNow(std::uint32_t seed, SimFate fate) {
    std::lock_guard lock(mutex_);
    CutLocked(seed, fate);
}

// The caller holds the mutex. Items are drawn in a fixed order, so the same seed and state give
// the same outcome with the same standard library.
void SimFileSystem::CutLocked(std::uint32_t seed, SimFate fate) {
    std::mt19937 rng(seed);
    for (auto& [id, node] : inodes_) {
        // Replays the surviving items over the last flushed bytes. With "hello" durable and a
        // truncation and a write of "hi" pending, dropping only the truncation gives "hillo", and
        // dropping only the write gives an empty file.
        std::string data = node.durable;
        for (const PendingWrite& w : node.pending) {
            const SimFate f = Draw(rng, fate);
            if (f == SimFate::Dropped) continue;
            // A garbled truncation counts as carried out; only a dropped one is skipped.
            if (w.truncate) {
                data.clear();
                continue;
            }
            std::string bytes = w.bytes;
            // An empty write has nothing to garble, and size() - 1 below would wrap around.
            if (f == SimFate::Garbled && !bytes.empty()) {
                if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
                    // Torn: only a prefix reached the disk.
                    bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng));
                } else {
                    // A run of bytes (up to a sector) came out wrong; each one differs from what was written.
                    const std::size_t start = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng);
                    // Keeps the run inside the write: with 600 bytes and a start of 500, at most
                    // 100 are changed.
                    const std::size_t most = std::min<std::size_t>(512, bytes.size() - start);
                    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, most)(rng);
                    // Starts at 1 because XOR with 0 would leave a byte as it was.
                    std::uniform_int_distribution<int> flip(1, 255);
                    for (std::size_t i = start; i < start + length; ++i) bytes[i] ^= static_cast<char>(flip(rng));
                }
            }
            // An earlier write may have been dropped or torn, leaving data shorter than this
            // offset; Place fills the gap with zeros.
            Place(data, w.offset, bytes);
        }
        node.data = data;
        node.durable = std::move(data);
        node.pending.clear();
    }
    for (const FolderChange& change : pendingChanges_) {
        // Each change is decided by itself. If the creation of a temporary file is dropped but its
        // rename kept, the final name still gets the file, since the change carries the inode.
        if (Draw(rng, fate) != SimFate::Kept) continue;
        for (const auto& [name, inode] : change.names) {
            if (inode)
                durableNames_[name] = *inode;
            else
                durableNames_.erase(name);
        }
    }
    pendingChanges_.clear();
    names_ = durableNames_;
    // Handle numbers are not reused, so an old handle stays a bad descriptor after PowerOn.
    open_.clear();
    cut_.reset();
    powered_ = false;

    // Forget the files no name points to any more.
    std::set<int> named;
    // Must follow the reset of names_ and the clearing of handles and pending changes; by then
    // nothing else can refer to an inode.
    for (const auto& entry : names_) named.insert(entry.second);
    for (auto it = inodes_.begin(); it != inodes_.end();)
        it = named.count(it->first) ? std::next(it) : inodes_.erase(it);
}

// Injected failures and a hold stay in force across a cut and PowerOn.
void SimFileSystem::PowerOn() {
    std::lock_guard lock(mutex_);
    powered_ = true;
    cut_.reset();  // a cut still waiting belongs to the power cycle that just ended
}

bool SimFileSystem::powered() const {
    std::lock_guard lock(mutex_);
    return powered_;
}

void SimFileSystem::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void SimFileSystem::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    // Several operations may be waiting, so all are woken, after the mutex is free for them to
    // take.
    released_.notify_all();
}

}  // namespace tide
