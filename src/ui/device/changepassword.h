#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace pelu {

class DeviceLink;

// Writes a new password into the device, or, with both entries empty, switches the password off.
class TfrmChangePassword : public QWidget
{
    Q_OBJECT

public:
    // recordChange hears of every write of the password, and whether the device took it.
    explicit TfrmChangePassword(DeviceLink &link, std::function<void(bool done)> recordChange = {},
                                QWidget *parent = nullptr);

    void btnSavePasswordClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DeviceLink &m_link;
    std::function<void(bool done)> m_recordChange;
    QLineEdit *m_password1 = nullptr;
    QLineEdit *m_password2 = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace pelu
