// The main of tests that use the emulated USB bus: the program starts itself again under umockdev's
// preload, so that libusb in it finds the bus, then runs as every test program does. The preload
// then comes before the sanitizer runtime, which is told to accept that.
#include "testmain.h"
#include "usbtestbed.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

void Prepend(const char *name, const std::string &value, char separator)
{
    const char *old = std::getenv(name);
    setenv(name, old && *old ? (value + separator + old).c_str() : value.c_str(), 1);
}

} // namespace

int main(int argc, char **argv)
{
    // The preload yields with a sleep of 0 while it waits for each answer; the default slack of the
    // timer would make that 50 microseconds.
    prctl(PR_SET_TIMERSLACK, 1UL);
    if (!pelu::emulator::UsbTestbed::preloadActive()) {
        Prepend("LD_PRELOAD", pelu::emulator::kPreloadLibrary, ':');
        Prepend("ASAN_OPTIONS", "verify_asan_link_order=0", ':');
        execv("/proc/self/exe", argv);
        std::perror("cannot start again under umockdev's preload");
        return 1;
    }
    return pelu::test::runTests(argc, argv);
}
