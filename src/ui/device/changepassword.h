#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace pelu {

class DeviceLink;

// Writes a new password into the device, or, with both entries empty, switches the password off.
class TfrmChangePassword : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmChangePassword(DeviceLink &link, QWidget *parent = nullptr);

    void btnSavePasswordClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DeviceLink &m_link;
    QLineEdit *m_password1 = nullptr;
    QLineEdit *m_password2 = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace pelu
