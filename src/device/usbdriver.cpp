/*
 * Keeps one process-wide driver pointer, without owning it: installUsbDriver must run before
 * usbDriver, which aborts while none is set.
 */
#include "usbdriver.h"

#include <cstdio>
#include <cstdlib>

namespace pelu {

namespace {
UsbDriver *g_driver = nullptr;
}

UsbDriver &usbDriver()
{
    if (!g_driver) {
        std::fputs("pelu: no USB driver installed\n", stderr);
        std::abort();
    }
    return *g_driver;
}

UsbDriver *installUsbDriver(UsbDriver *driver)
{
    UsbDriver *previous = g_driver;
    g_driver = driver;
    return previous;
}

} // namespace pelu
