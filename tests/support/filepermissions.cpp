/*
 * Drops two capabilities from the calling thread's effective set in the constructor and puts the
 * saved word back in the destructor, so both must run on the same thread.
 */
#include "filepermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pelu::test {

namespace {

constexpr unsigned OverrideCapabilities = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The capability sets of the calling thread (version 3: two words per set).
struct Capabilities
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};

    bool get() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool set() { return ::syscall(SYS_capset, &header, data) == 0; }
};

} // namespace

FilePermissionsEnforced::FilePermissionsEnforced()
{
    Capabilities capabilities;
    if (!capabilities.get() || (capabilities.data[0].effective & OverrideCapabilities) == 0)
        return;
    m_effective = capabilities.data[0].effective;
    // Only the effective set shrinks; the permitted set still holds the capabilities, which is
    // what lets the destructor raise them again.
    capabilities.data[0].effective &= ~OverrideCapabilities;
    m_changed = capabilities.set();
}

FilePermissionsEnforced::~FilePermissionsEnforced()
{
    Capabilities capabilities;
    if (!m_changed || !capabilities.get())
        return;
    capabilities.data[0].effective = m_effective;
    capabilities.set();
}

} // namespace pelu::test
