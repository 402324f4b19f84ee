#pragma once

#include "deviceoperation.h"
#include "masterkeys.h"

#include <QWidget>
#include <array>
#include <functional>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace pelu {

class DeviceLink;

// Reads the device's three master keys, lets the user edit or clear them and writes all three back.
class TfrmChangeMaster : public QWidget
{
    Q_OBJECT

public:
    // recordChange hears of every write of the masters, and whether the device took it.
    explicit TfrmChangeMaster(DeviceLink &link, std::function<void(bool done)> recordChange = {},
                              QWidget *parent = nullptr);

    void btnGetMastersClick();
    void btnSaveMastersClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The three entry fields of one master.
    struct MasterRow
    {
        QLineEdit *crc = nullptr;
        QLineEdit *serial = nullptr;
        QLineEdit *family = nullptr;
    };

    void buildControls();
    void addMasterRow(QGridLayout *grid, int master, const QString &title);
    // Typing a field full moves the focus on: CRC to serial to family to the next master's CRC, and
    // after master 3 to the write button.
    void chainFocus(QLineEdit *field, QWidget *next);
    MasterKeyFields fields() const;
    void showFields(const MasterKeyFields &fields);
    void clearMaster(int master);

    DeviceLink &m_link;
    DeviceOperation m_operation;
    std::function<void(bool done)> m_recordChange;
    std::array<MasterRow, kMasterKeyCount> m_rows;
    QPushButton *m_save = nullptr;
};

} // namespace pelu
