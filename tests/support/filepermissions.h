#pragma once

namespace pelu::test {

// While the object lives, the calling thread is held to file permissions even when it runs as root
// (the capabilities that override them are out of its effective set), so that a read-only folder
// refuses a test as it refuses a user. Does nothing for a thread that has no such capabilities.
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced();
    ~FilePermissionsEnforced();
    FilePermissionsEnforced(const FilePermissionsEnforced &) = delete;
    FilePermissionsEnforced &operator=(const FilePermissionsEnforced &) = delete;

private:
    unsigned m_effective = 0; // the first word of the effective set before
    bool m_changed = false;
};

} // namespace pelu::test
