#pragma once

#include "devicesnapshot.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace pelu::emulator {

class UsbTestbed;

// The developer's window of the emulated controller: what the device holds (identification, access,
// settings, masters, key table), a key to hold at its reader, and its USB cable. Follows the device
// on a timer, since the programs on the bus change it from umockdev's thread.
class EmulatorWindow : public QWidget
{
    Q_OBJECT

public:
    EmulatorWindow(UsbTestbed &bus, int device, QWidget *parent = nullptr);

    // Asked when the window is to close; false keeps it open (the owner closes it later).
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

    // Shows the device as it is now.
    void refresh();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildDeviceColumn();
    QWidget *buildKeyTable();
    QWidget *buildReader();
    QWidget *buildCable();
    void showSnapshot(const DeviceSnapshot &snapshot);
    void showKeyTable(const QList<DeviceSnapshot::Slot> &keys);
    void offerReaderKeys(const DeviceSnapshot &snapshot);

    void btnHoldKeyClick();
    void btnTakeKeyClick();
    void btnUnplugClick();
    void btnUnplugLaterClick();
    void btnPlugInClick();
    void btnAlterOwnerClick();

    UsbTestbed &m_bus;
    int m_device;
    std::function<bool()> m_closeGuard;
    DeviceSnapshot m_shown;
    bool m_shownOnce = false;

    QLabel *m_identification = nullptr;
    QLabel *m_access = nullptr;
    QLabel *m_settings = nullptr;
    QLabel *m_masters = nullptr;
    QLabel *m_keyCount = nullptr;
    QTableWidget *m_keys = nullptr;
    QComboBox *m_readerKey = nullptr;
    QLabel *m_atReader = nullptr;
    QLabel *m_cable = nullptr;
    QLabel *m_frames = nullptr;
    QSpinBox *m_unplugAfter = nullptr;
    QPushButton *m_unplug = nullptr;
    QPushButton *m_unplugLater = nullptr;
    QPushButton *m_plugIn = nullptr;
    QSpinBox *m_alterSlot = nullptr;
};

} // namespace pelu::emulator
