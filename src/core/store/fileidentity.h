#pragma once

#include "contenthash.h"

#include <QString>
#include <array>
#include <optional>
#include <sys/types.h>

namespace pelu {

// Which file a name leads to and in what state: the file itself (device and inode), its size and
// the time of its last write to the nanosecond. A write to the file changes that time, so the same
// identity seen again means the same bytes, unless someone set the time back on purpose. (The change
// time would tell that too, but it also moves when a name of the file is added or removed, as each
// backup and save does.)
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const FileIdentity &) const = default;
    bool sameFile(const FileIdentity &other) const { return device == other.device && inode == other.inode; }
};

// The identity of the file at the path (a link is followed); nothing when there is none.
[[nodiscard]] std::optional<FileIdentity> identityOf(const QString &path);

// A file whose bytes are known by their hash, as long as the file is the one of that identity.
struct KnownFileContent
{
    FileIdentity identity;
    ContentHash hash{};

    bool operator==(const KnownFileContent &) const = default;
};

// What is known of the store's two files: the store file, then the register file.
using StoreFilesContent = std::array<std::optional<KnownFileContent>, 2>;

} // namespace pelu
