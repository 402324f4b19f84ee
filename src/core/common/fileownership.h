#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

namespace pelu {

struct FileOwner
{
    uid_t user;
    gid_t group;
};

// Whom a file or folder that this process makes in `folder` is to belong to: when the process runs
// as root in a folder of another user (a start with sudo in the user's own folder), that folder's
// owner and group, so that the user is never locked out of their own store; otherwise nothing.
std::optional<FileOwner> ownerOfNewEntriesIn(const QString &folder);

// Makes the folder and every missing folder above it, each given to ownerOfNewEntriesIn of the
// folder it is made in. Returns the system's reason of a failure, empty when the folder is there.
[[nodiscard]] QString makeFolder(const QString &path);

} // namespace pelu
