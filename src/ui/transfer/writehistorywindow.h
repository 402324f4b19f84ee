#pragma once

#include "writehistory.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace pelu {

class MainWindow;

// The write history of the devices' folder, newest first: when, which device, what was written from
// which configuration, its snapshot and how it ended. A line's snapshot goes back into the device with
// "Vrati snimak u uredjaj". A damaged history shows the lines it can read and says how many it
// cannot.
class TfrmWriteHistory : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmWriteHistory(MainWindow &mainWindow, QWidget *parent = nullptr);

    // Reads the history again.
    void refresh();
    void btnRestoreSnapshotClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString selectedSnapshot() const;
    void selectionChanged();

    MainWindow &m_main;
    QString m_folder;
    WriteHistory m_history;
    QTableWidget *m_grid = nullptr;
    QLabel *m_damaged = nullptr;
    QPushButton *m_restore = nullptr;
};

} // namespace pelu
