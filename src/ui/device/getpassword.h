#pragma once

#include <QWidget>

class QLineEdit;

namespace pelu {

class DeviceLink;
class TfrmConnect;

// The password prompt that opens when the device asks for its password. An accepted password turns
// the connection window's tree green and rebuilds its summary.
class TfrmGetPasword : public QWidget
{
    Q_OBJECT

public:
    TfrmGetPasword(TfrmConnect &connection, DeviceLink &link, QWidget *parent = nullptr);

    void bbtnPasswordOKClick();
    void btnAbortClick();

private:
    void refuseEntry(const QString &message);

    TfrmConnect &m_connection;
    DeviceLink &m_link;
    QLineEdit *m_password = nullptr;
};

} // namespace pelu
