#pragma once

#include "connectionwindow.h"
#include "devicesummary.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace pelu {

class DeviceLink;
class MainWindow;
class TfrmGetPasword;

// The user's way to the device: the summary tree of the attached device, coloured by whether it
// grants access, and the device operations, each of which first asks the device for access.
class TfrmConnect : public QWidget, public ConnectionWindow
{
    Q_OBJECT

public:
    explicit TfrmConnect(MainWindow &mainWindow, QWidget *parent = nullptr);
    ~TfrmConnect() override;

    // ConnectionWindow
    QWidget *window() override { return this; }
    bool settingsChosen() const override;
    bool keysChosen() const override;
    void clearWriteChoice() override;
    void recordDeviceChange(const QString &written, bool done) override;

    // The show step: the model check, then the summary for a device of our model.
    void FormShow();
    // Rebuilds the summary tree from the device.
    void CreateTreeViewFromDevice();
    // Light green after a confirmed open access, light red otherwise.
    void colourTree(bool accessOpen);

    void bbtnIdentifyDeviceClick();
    void bbtnLoginClick();
    void bbtnChangeIdentificationClick();
    void bbtnChangePasswordClick();
    void bbtnChangeMasterClick();
    void bbtnWriteToDeviceClick();
    // Shows what a write of the current configuration would change, writing nothing.
    void bbtnCompareWithDeviceClick();
    void bbtnReadDeviceClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    QPushButton *addButton(const char *name, const QString &text, void (TfrmConnect::*handler)());
    void showTree(const DeviceSummary &summary);
    // Notes the device in the register; when it waits for a write of a configuration, says so and
    // chooses that configuration and the parts that differ for the write.
    void showWhatTheDeviceAwaits();
    void clearTree();
    // Refused access: the tree light red and cleared, and a beep.
    void refuse();
    // Asks the device for access, then runs open; refuses when access is not open.
    void withAccess(const std::function<void()> &open);
    void openPasswordPrompt();

    MainWindow &m_main;
    DeviceLink &m_link;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_pendingHint = nullptr;
    QCheckBox *m_settings = nullptr;
    QCheckBox *m_keys = nullptr;
    QList<QWidget *> m_deviceControls; // disabled for a device of another model
    QPointer<TfrmGetPasword> m_passwordPrompt;
    DeviceSummary m_summary; // the device as the last summary read it
};

} // namespace pelu
