/*
 * Changes and reads ownership without following links, and runs work as the other user in a forked
 * child whose exit status carries the result; what the work changes in memory is lost with the
 * child.
 */
#include "otheruser.h"

#include <QFile>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelu::test {

QString otherUserUnavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("only root can hand files to another user and act as them");
    return {};
}

bool giveToOtherUser(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherGroup) == 0;
}

FileOwnership ownershipOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {uid_t(-1), gid_t(-1), 0};
    return {status.st_uid, status.st_gid, mode_t(status.st_mode & 07777)};
}

bool runAsOtherUser(const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Groups go first and the user last, because after setuid the process may no longer change
        // its groups.
        const bool became = ::setgroups(0, nullptr) == 0 && ::setgid(kOtherGroup) == 0 && ::setuid(kOtherUser) == 0;
        ::_exit(became && work() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace pelu::test
