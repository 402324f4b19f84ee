#pragma once

#include "devicewrite.h"

#include <QWidget>
#include <functional>

class QPushButton;

namespace pelu {

class MainWindow;
class TransferGauge;

// What the connection window chose to write, and how it clears that choice after every attempt.
struct WriteChoice
{
    WriteParts parts;
    std::function<void()> clear;
};

// Writes the main window's current configuration into the device: the parts chosen, with a gauge
// for each (the one not chosen greyed). It can be cancelled until the device is written; it closes
// when the write ends, whatever the outcome.
class TfrmWriteDevice : public QWidget
{
    Q_OBJECT

public:
    TfrmWriteDevice(MainWindow &mainWindow, WriteChoice choice, QWidget *parent = nullptr);

    void btnWriteDataClick();
    // While a write can still be stopped, asks it to stop; when idle, closes the window.
    void bbtnCancelClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] bool mayStart();
    void showGauges(const WriteGauges &gauges);

    MainWindow &m_main;
    WriteChoice m_choice;
    WriteGauges m_gauges;
    bool m_busy = false;
    bool m_cancelRequested = false;

    TransferGauge *m_ggeConfig = nullptr;
    TransferGauge *m_ggeKljucevi = nullptr;
    QPushButton *m_write = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace pelu
