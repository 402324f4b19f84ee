#pragma once

#include "devicesoverview.h"
#include "reportdocument.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace pelu {

class MainWindow;

// The device register: every device the tool has connected to, with its last write and whether it
// holds its configuration as it is now; or only the doors still to visit, which the walk list prints.
// A double click on a device selects its configuration in the main window.
class TfrmDevices : public QWidget
{
    Q_OBJECT

public:
    // Sends the walk list where the user chooses (preview, printer or PDF); the composition root
    // gives the report's output.
    using PrintReport = std::function<void(const ReportDocument &report, const QString &title, QWidget *parent)>;

    TfrmDevices(MainWindow &mainWindow, PrintReport printReport, QWidget *parent = nullptr);

    // Reads the register again against the store as it is now.
    void refresh();
    void btnWalkListClick();
    void grdDevicesDblClick();

private:
    // Lists what was read: every device, or only the doors still to visit.
    void showDevices();
    std::vector<DeviceOverview> shownDevices() const;

    MainWindow &m_main;
    PrintReport m_printReport;
    DevicesOverview m_overview;
    std::vector<DeviceOverview> m_shown;
    QTableWidget *m_grid = nullptr;
    QCheckBox *m_pendingOnly = nullptr;
    QLabel *m_notes = nullptr;
    QPushButton *m_walkList = nullptr;
};

} // namespace pelu
