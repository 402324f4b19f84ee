// The main of tests that use the emulated USB bus: the program starts itself again under umockdev's
// preload, so that libusb in it finds the bus, then runs as every test program does.
#include "testmain.h"
#include "usbtestbed.h"

#include <sys/prctl.h>

int main(int argc, char **argv)
{
    // The preload yields with a sleep of 0 while it waits for each answer; the default slack of the
    // timer would make that 50 microseconds.
    prctl(PR_SET_TIMERSLACK, 1UL);
    if (!pelu::emulator::UsbTestbed::runUnderPreload(argv))
        return 1;
    return pelu::test::runTests(argc, argv);
}
