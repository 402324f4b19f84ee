#pragma once

#include "deviceread.h"
#include "devicesteprunner.h"
#include "table.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;

namespace pelu {

class InDeviceKeyModel;
class MainWindow;
class NewDescriptionEdit;
class TransferGauge;

// Reads everything the attached device holds (its data, identification, settings and key table)
// with four gauges, shows it as a summary tree and a key grid, and on request stores it as a new
// configuration. Three views: progress, result and save.
class TfrmConfigFromDevice : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmConfigFromDevice(MainWindow &mainWindow, QWidget *parent = nullptr);

    void bbtnReadClick();
    // "Odustani" of the progress and result views: closes the window, or stops a running read
    // (which then closes it).
    void btnAbortClick();
    void dbgrdInDeviceTitleClick(const QString &fieldName);
    void bbtnSaveToDataBaseClick();
    void bbtnNewOKClick();
    void btnNewAbortClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildProgressView();
    QWidget *buildResultView();
    QWidget *buildSaveView();
    void showView(QWidget *view);
    void showGauges(const ReadGauges &gauges);
    void readEnded(TransferEnd end);
    void showResult();
    void buildTree();

    MainWindow &m_main;
    Table m_keys; // cdsConfigInDevice
    DeviceReading m_reading;
    ReadGauges m_gauges;
    DeviceOperation m_operation;

    QWidget *m_progressView = nullptr;
    QWidget *m_resultView = nullptr;
    QWidget *m_saveView = nullptr;
    TransferGauge *m_ggePodaci = nullptr;
    TransferGauge *m_ggeLocation = nullptr;
    TransferGauge *m_ggeConf = nullptr;
    TransferGauge *m_ggeTabela = nullptr;
    QPushButton *m_read = nullptr;
    QPushButton *m_abort = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTableView *m_grid = nullptr;
    InDeviceKeyModel *m_keyModel = nullptr;
    QPushButton *m_abort2 = nullptr;
    QLineEdit *m_name = nullptr;
    NewDescriptionEdit *m_description = nullptr;
    QCheckBox *m_keepInvalidKeys = nullptr;
    QPushButton *m_newOK = nullptr;
    QPushButton *m_newAbort = nullptr;
    // Last: a read still running ends before what it reads into.
    DeviceStepRunner m_steps;
};

} // namespace pelu
