#pragma once

#include "storebackups.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace pelu {

class MainWindow;

// The backups of the store, newest first (when, configurations, keys), with what the selected one
// differs from the store as it is now; "Vrati izabranu kopiju" hands the chosen one to the restore
// that the composition root gives, which keeps the store as it is as a backup of its own first.
class TfrmBackups : public QWidget
{
    Q_OBJECT

public:
    using Restore = std::function<void(const StoreBackup &backup)>;

    TfrmBackups(MainWindow &mainWindow, Restore restore, QWidget *parent = nullptr);

    void btnRestoreBackupClick();

private:
    void selectionChanged();
    const StoreBackup *selected() const;

    MainWindow &m_main;
    Restore m_restore;
    std::vector<StoreBackup> m_backups;
    std::vector<StoreContent> m_contents;
    QTableWidget *m_grid = nullptr;
    QLabel *m_differences = nullptr;
    QPushButton *m_restoreButton = nullptr;
};

} // namespace pelu
