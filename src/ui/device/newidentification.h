#pragma once

#include <QWidget>

class QLineEdit;

namespace pelu {

class DeviceLink;
class TfrmConnect;

// Writes a new identification text into the device, then shows the connection window's summary again.
class TfrmNewIdentification : public QWidget
{
    Q_OBJECT

public:
    TfrmNewIdentification(TfrmConnect &connection, DeviceLink &link, QWidget *parent = nullptr);

    void bbtnWriteIdentificationClick();
    void btnAbortClick();

private:
    TfrmConnect &m_connection;
    DeviceLink &m_link;
    QLineEdit *m_identification = nullptr;
};

} // namespace pelu
