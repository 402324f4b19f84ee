#pragma once

#include "connect.h"
#include "mainformfixture.h"

#include <QByteArray>
#include <QColor>

namespace pelu::test {

// The request frames without fields of their own, as the device receives them.
inline const QByteArray kAccessFrame("\x01\x02", 2);
inline const QByteArray kModelFrame("\x04\x02", 2);
inline const QByteArray kVersionFrame("\x05\x02", 2);
inline const QByteArray kCapacityFrame("\x06\x02", 2);
inline const QByteArray kIdentificationFrame("\x08\x02", 2);
// What the summary of a device of our model sends.
inline const QList<QByteArray> kSummaryFrames{kModelFrame, kCapacityFrame, kVersionFrame, kIdentificationFrame,
                                              kAccessFrame};

// The error box of a device of another model than ours.
QString modelMismatch(const QString &found);

inline const QColor kLightRed(255, 187, 187);
inline const QColor kLightGreen(187, 255, 187);

// A main window with its connection window open on the emulated device.
class ConnectTest : public MainFormTest
{
protected:
    void SetUp() override;

    // Opens the connection window through the connect command; the device gets an identification
    // first unless the test gave it one (or asked for none).
    TfrmConnect *openConnection();
    TfrmConnect *connection() const { return m_connection; }

    // The connection window's tree, node by node from the root.
    QStringList connectionTree() const;
    QColor treeColour() const;

    static void click(QWidget *window, const QString &button);
    static QWidget *control(QWidget *window, const QString &name);

    // The frames the device took since the last call.
    QList<QByteArray> frames() { return m_device.takeFrames(); }
    bool pipesClosed() { return m_device.driver().openPipeCount() == 0; }
    emulator::DeviceState &deviceState() { return m_device.state(); }
    emulator::EmulatedDriver &driver() { return m_device.driver(); }

    // True when the frame is the 34-byte request of the command with this counted text.
    static bool isTextFrame(const QByteArray &frame, int code, const QByteArray &text);

    bool m_keepIdentification = false;

private:
    TfrmConnect *m_connection = nullptr;
};

} // namespace pelu::test
