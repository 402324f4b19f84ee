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

// Who may enter a folder the program makes: as the user's umask allows (exports, the working
// folder), or its owner only (the store's and the devices' folders, which hold what opens doors).
enum class FolderAccess { AsUmaskAllows, OwnerOnly };

// Makes the folder and every missing folder above it, each given to ownerOfNewEntriesIn of the
// folder it is made in; the folder itself with the access given, those above it as the umask
// allows. Returns the system's reason of a failure, empty when the folder is there.
[[nodiscard]] QString makeFolder(const QString &path, FolderAccess access = FolderAccess::AsUmaskAllows);

// The permissions of a file made in this folder: its owner's only in a folder that only its owner may
// enter (what is private stays private), otherwise as the umask allows.
[[nodiscard]] mode_t newFileMode(const QString &folder);

} // namespace pelu
