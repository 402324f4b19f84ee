#pragma once

#include <QString>
#include <functional>
#include <ostream>
#include <sys/types.h>

namespace pelu::test {

// Another user than the one the test runs as (nobody), for tests of files and folders that belong to
// someone else. Only a test that runs as root can hand files to that user or act as them.
struct FileOwnership
{
    uid_t user = 0;
    gid_t group = 0;
    mode_t permissions = 0; // the mode's permission bits
    bool operator==(const FileOwnership &) const = default;
};

inline void PrintTo(const FileOwnership &ownership, std::ostream *out)
{
    *out << ownership.user << ':' << ownership.group << " mode " << std::oct << ownership.permissions << std::dec;
}

inline constexpr uid_t kOtherUser = 65534;
inline constexpr gid_t kOtherGroup = 65534;

// Empty when the test can hand files to the other user and act as them; else the reason to skip.
QString otherUserUnavailable();
// Gives the path (not a link's target) to the other user and group.
bool giveToOtherUser(const QString &path);
// The owner, group and permissions of the path itself (a link is not followed).
FileOwnership ownershipOf(const QString &path);
// Runs the work in a child process that has become the other user; true when it returned true.
bool runAsOtherUser(const std::function<bool()> &work);

} // namespace pelu::test
