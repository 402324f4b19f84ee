/*
 * Puts emulated USB controllers on a umockdev bus and takes them off again. A plug writes a device
 * record into the fake sysfs, ties the node's ioctls to a new handler and then announces the
 * device with a uevent; an unplug undoes this. A device's port is made once in attach and stays
 * through all its plugs, while handler and address are new for each. The public calls take m_lock
 * and leave the work to the Locked functions, which expect it held. The program goes through
 * runUnderPreload first, because that may replace the whole process.
 */
#include "usbtestbed.h"

#include "usbdevicehandler.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace pelu::emulator {

namespace {

constexpr int kBus = 1;

// Ports count from 1, so device 0 sits at .../usb1/1-1. The path stays the same when the device is
// plugged in again; only the node changes.
QString SysPath(int port)
{
    return QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb%1/%1-%2").arg(kBus).arg(port);
}

// Both numbers are padded to three digits: bus 1 and address 2 give /dev/bus/usb/001/002.
// DeviceRecord cuts this string by position, so its shape must not change alone.
QString DeviceNodeName(int address)
{
    return QStringLiteral("/dev/bus/usb/%1/%2")
        .arg(kBus, 3, 10, QLatin1Char('0'))
        .arg(address, 3, 10, QLatin1Char('0'));
}

// The device as umockdev-record writes one: its sysfs folder, node, udev properties and sysfs
// attributes, the descriptors among them.
QByteArray DeviceRecord(const QString &sysPath, int address, const ControllerIdentity &identity)
{
    const QString node = DeviceNodeName(address);
    const QString vendor = QStringLiteral("%1").arg(identity.vendor, 4, 16, QLatin1Char('0'));
    const QString product = QStringLiteral("%1").arg(identity.product, 4, 16, QLatin1Char('0'));
    QString record;
    record += QStringLiteral("P: %1\n").arg(sysPath.mid(4)); // without "/sys"
    record += QStringLiteral("N: %1\n").arg(node.mid(5));    // without "/dev/"
    record += QStringLiteral("E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=%1\n").arg(node);
    // The leading slash makes field 0 empty, so fields 4 and 5 of /dev/bus/usb/001/002 are 001 and
    // 002, padding included.
    record += QStringLiteral("E: BUSNUM=%1\nE: DEVNUM=%2\n").arg(node.section(u'/', 4, 4), node.section(u'/', 5, 5));
    // PRODUCT takes the hex numbers without padding: a vendor of 0x00ab is "ab" here but "00ab" in
    // idVendor.
    record += QStringLiteral("E: PRODUCT=%1/%2/100\n").arg(identity.vendor, 0, 16).arg(identity.product, 0, 16);
    record += QStringLiteral("A: busnum=%1\nA: devnum=%2\nA: speed=12\n").arg(kBus).arg(address);
    record += QStringLiteral("A: idVendor=%1\nA: idProduct=%2\nA: bcdDevice=0100\n").arg(vendor, product);
    record += QStringLiteral("A: bConfigurationValue=1\nA: bNumConfigurations=1\nA: bNumInterfaces= 1\n");
    record += QStringLiteral("H: descriptors=%1\n")
                  .arg(QString::fromLatin1(ControllerDescriptors(identity).toHex().toUpper()));
    return record.toUtf8();
}

void PrependToVariable(const char *name, const std::string &value)
{
    // An unset or empty variable gets the value alone, so no stray colon is left at its end.
    const char *old = std::getenv(name);
    setenv(name, old && *old ? (value + ':' + old).c_str() : value.c_str(), 1);
}

} // namespace

UsbTestbed::UsbTestbed() : m_testbed(umockdev_testbed_new()) {}

UsbTestbed::~UsbTestbed()
{
    // The testbed goes first: its thread, which calls the handlers, ends with it.
    m_testbed.reset();
    // Within a Device the port is declared before the handlers, so it is destroyed after them and
    // their reference to it holds to the end.
    m_devices.clear();
}

bool UsbTestbed::preloadActive()
{
    // RTLD_NOLOAD only finds a library that is already loaded. A hit still adds a reference, which
    // dlclose gives back.
    void *preload = dlopen(kPreloadLibrary, RTLD_LAZY | RTLD_NOLOAD);
    if (preload)
        dlclose(preload);
    return preload != nullptr;
}

bool UsbTestbed::runUnderPreload(char **argv)
{
    // The restarted program comes through here again and returns, which ends the cycle after one
    // restart.
    if (preloadActive())
        return true;
    PrependToVariable("LD_PRELOAD", kPreloadLibrary);
    PrependToVariable("ASAN_OPTIONS", "verify_asan_link_order=0");
    // execv returns only when it fails. /proc/self/exe names the running binary whatever argv[0]
    // or the current folder is.
    execv("/proc/self/exe", argv);
    std::perror("cannot start again under umockdev's preload");
    return false;
}

int UsbTestbed::attach(const ControllerIdentity &identity, const QString &stateFile)
{
    const std::lock_guard lock(m_lock);
    Device device;
    device.identity = identity;
    // The port lives on the heap, so the handler's reference to it survives when m_devices grows
    // and moves its entries.
    device.port = std::make_unique<DevicePort>(stateFile);
    m_devices.push_back(std::move(device));
    const int number = static_cast<int>(m_devices.size()) - 1;
    plugInLocked(number);
    return number;
}

void UsbTestbed::plugIn(int device)
{
    const std::lock_guard lock(m_lock);
    plugInLocked(device);
}

void UsbTestbed::unplug(int device)
{
    const std::lock_guard lock(m_lock);
    unplugLocked(device);
}

bool UsbTestbed::isPlugged(int device) const
{
    const std::lock_guard lock(m_lock);
    return m_devices.at(device).handler != nullptr;
}

ControllerIdentity UsbTestbed::identity(int device) const
{
    const std::lock_guard lock(m_lock);
    return m_devices.at(device).identity;
}

QString UsbTestbed::deviceNode(int device) const
{
    const std::lock_guard lock(m_lock);
    const Device &entry = m_devices.at(device);
    // The address keeps its last value after an unplug, so the handler decides whether there is a
    // node.
    return entry.handler ? DeviceNodeName(entry.address) : QString();
}

QString UsbTestbed::nodeFile(int device) const
{
    // deviceNode takes the lock itself; holding it here as well would deadlock, since the mutex is
    // not recursive.
    const QString node = deviceNode(device);
    if (node.isEmpty())
        return {};
    char *root = umockdev_testbed_get_root_dir(m_testbed.get());
    const QString file = QString::fromLocal8Bit(root) + node;
    g_free(root);
    return file;
}

UsbHandlerCounters UsbTestbed::counters(int device) const
{
    const std::lock_guard lock(m_lock);
    const Device &entry = m_devices.at(device);
    // The counts belong to the current plug: they start over with each new handler and are zero
    // while unplugged.
    return entry.handler ? entry.handler->counters() : UsbHandlerCounters{};
}

void UsbTestbed::plugInLocked(int device)
{
    Device &entry = m_devices.at(device);
    if (entry.handler)
        return;
    // All devices draw from one counter, so an address is not reused: the first plug gets 2, the
    // next 3, whichever device it is.
    entry.address = m_nextAddress++;
    entry.sysPath = SysPath(device + 1);
    // The callback runs with the lock held, hence unplugLocked and not unplug. It captures the
    // number because a reference to the entry would dangle once m_devices grows.
    entry.handler = std::make_unique<UsbDeviceHandler>(*entry.port, entry.identity.endpoints, m_lock,
                                                       [this, device] { unplugLocked(device); });
    GError *error = nullptr;
    // The ioctl handler is attached only after the node was added, and a failure of either step
    // leaves its reason in error.
    const bool added =
        umockdev_testbed_add_from_string(
            m_testbed.get(), DeviceRecord(entry.sysPath, entry.address, entry.identity).constData(), &error) &&
        umockdev_testbed_attach_ioctl(m_testbed.get(), DeviceNodeName(entry.address).toUtf8().constData(),
                                      entry.handler->ioctlBase(), &error);
    const QString why = error ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    if (!added)
        throw std::runtime_error("the emulated USB device cannot be added: " + why.toStdString());
    // The event comes last, so a listener that reacts to it finds the record and the ioctl handler
    // in place.
    umockdev_testbed_uevent(m_testbed.get(), entry.sysPath.toUtf8().constData(), "add");
}

void UsbTestbed::unplugLocked(int device)
{
    Device &entry = m_devices.at(device);
    if (!entry.handler)
        return;
    // From here on the handler answers ENODEV, before the bus entry is taken apart.
    entry.handler->disconnect();
    const QByteArray node = DeviceNodeName(entry.address).toUtf8();
    const QByteArray sysPath = entry.sysPath.toUtf8();
    umockdev_testbed_uevent(m_testbed.get(), sysPath.constData(), "remove");
    umockdev_testbed_detach_ioctl(m_testbed.get(), node.constData(), nullptr);
    umockdev_testbed_remove_device(m_testbed.get(), sysPath.constData());
    // The handler is kept, not destroyed: this call may come from its own onGone, and open handles
    // may still reach it. The move leaves entry.handler null, which marks the device as unplugged
    // and makes a second unplug do nothing.
    entry.unplugged.push_back(std::move(entry.handler));
    entry.port->powerDown();
}

} // namespace pelu::emulator
