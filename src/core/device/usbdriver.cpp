/*
 * Gives access to the program's one USB driver, held by ProgramWide and set through
 * installUsbDriver.
 */
#include "usbdriver.h"

#include "programwide.h"

namespace pelu {

UsbDriver &usbDriver()
{
    return ProgramWide<UsbDriver>::current("USB driver");
}

UsbDriver *installUsbDriver(UsbDriver *driver)
{
    return ProgramWide<UsbDriver>::install(driver);
}

} // namespace pelu
