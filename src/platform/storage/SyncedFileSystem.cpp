/*
 * Flushes through the wrapped file system, then runs the hook on success, if set.
 */
#include "platform/storage/SyncedFileSystem.h"

namespace tide {

FsStatus SyncedFileSystem::FlushFolder(const std::string& folder) {
    FsStatus status = inner_.FlushFolder(folder);
    if (status && synced_) synced_(folder);
    return status;
}

}  // namespace tide
