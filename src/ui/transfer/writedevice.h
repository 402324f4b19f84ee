#pragma once

#include "deviceoperation.h"
#include "devicesteprunner.h"
#include "reportdocument.h"
#include "safewrite.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace pelu {

class MainWindow;
class PreviewView;
class TransferGauge;

// What the write window writes: the parts, how the job is made when "Upisi" is pressed, and how the
// opener's choice is cleared after every attempt.
struct WriteChoice
{
    WriteParts parts;
    std::function<void()> clear;
    // Made at the start of each attempt; the main window's current configuration when empty.
    std::function<SafeWriteJob()> job = {};
    // Shown above the gauges (the file written back by a restore); none when empty.
    QString note = {};
    // Said before and after a restore that writes the keys packed from slot 1; none when empty.
    QString packedNote = {};
    // Only reads the device and shows what a write would change ("Uporedi sa uredjajem").
    bool compareOnly = false;
    // Sends the preview's report where the user chooses (preview, printer or PDF); the composition root
    // gives the report's output. No "Stampaj pregled..." without it.
    std::function<void(const ReportDocument &report, const QString &title, QWidget *parent)> print = {};
};

// Writes a configuration into the device as a safe write: "Upisi" reads the device into a snapshot
// file and shows the change in the window; "Potvrdi upis" writes the parts chosen, with a gauge for
// each (the one not chosen greyed), and checks the device by reading it back; "Odustani" writes
// nothing. It can be cancelled until the device is written. After the point of no return it shows
// whether the device holds what was sent and stays open until "Zatvori"; when it does not, it names the
// snapshot and offers "Vrati snimak". After any other end it closes. A comparison only reads the
// device and shows the preview; it writes nothing and keeps no snapshot.
class TfrmWriteDevice : public QWidget
{
    Q_OBJECT

public:
    TfrmWriteDevice(MainWindow &mainWindow, WriteChoice choice, QWidget *parent = nullptr);
    ~TfrmWriteDevice() override;

    void btnWriteDataClick();
    void btnConfirmWriteClick();
    // While a write can still be stopped, asks it to stop; when idle, closes the window.
    void bbtnCancelClick();
    // After a write that left the device without what was sent: writes its snapshot back.
    void btnRestoreSnapshotClick();
    void btnPrintPreviewClick();

    const DeviceOperation &operation() const { return m_operation; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DeviceOperation::Observer observer();
    void prepared(TransferEnd end);
    void confirmed(TransferEnd end);
    void showPreview();
    void showComparison();
    void attemptEnded(bool showResult);

    MainWindow &m_main;
    WriteChoice m_choice;
    DeviceOperation m_operation;
    std::unique_ptr<SafeWrite> m_write;

    QLabel *m_snapshot = nullptr;
    TransferGauge *m_ggeSnapshot = nullptr;
    TransferGauge *m_ggeConfig = nullptr;
    TransferGauge *m_ggeKljucevi = nullptr;
    TransferGauge *m_ggeVerify = nullptr;
    QLabel *m_previewTitle = nullptr;
    PreviewView *m_preview = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_writeButton = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_close = nullptr;
    // Last: a write still running ends before what it writes from.
    DeviceStepRunner m_steps;
};

} // namespace pelu
