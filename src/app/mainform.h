#pragma once

#include "changedsincewrite.h"
#include "configstore.h"
#include "devicelink.h"
#include "journalrowrules.h"
#include "keysregister.h"
#include "mainactions.h"
#include "mainwindow.h"
#include "recoveryjournal.h"
#include "reportdocument.h"
#include "storebackups.h"
#include "windowopener.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelu {

class DescriptionMemo;
class ManualWindow;
class TableModel;
class WrittenMarks;
class TAboutBox;
class TfrmiButtonExplane;

// The tool's home for the whole run: the configuration list, the description and summary tree of
// the current configuration, its key list and counter, and every command as an action. It owns the
// store: its creation loads it and its close saves it. It talks to the device over the link it is
// given (not owned).
class TmainForm : public QMainWindow, public MainWindow
{
    Q_OBJECT

public:
    explicit TmainForm(DeviceLink &link, QWidget *parent = nullptr);
    ~TmainForm() override;

    // MainWindow
    QWidget *window() override { return this; }
    ConfigStore &store() override { return m_store; }
    DeviceLink &deviceLink() override { return m_link; }
    WindowOpener &windowOpener() override { return m_windowOpener; }
    void CreateTree() override;
    void ShowCurrentConfiguration() override;
    void showKeyIdExplanation() override;
    void deviceWritten() override;
    KeyClipboard &keyClipboard() override { return m_keyClipboard; }
    KeyUndoList &undoList() override { return m_undoList; }
    KeysRegister &keysRegister() override { return m_keysRegister; }
    void tellFileDone(const QString &what, const QString &path) override;
    ReportOutput reportOutput(const QString &pdfFileName) override;

    QAction *action(const QString &name) const { return m_actions[name]; }
    // The journal of the changes not saved yet (for tests and the session driver).
    RecoveryJournal &recoveryJournal() { return m_journal; }

    // Handlers of the window's own commands and controls.
    void actFileExitExecute();
    void actHelpAboutExecute();
    void actHelpManualExecute();
    // The manual at the section of the first of these windows it describes.
    void openManual(const QStringList &windows, bool overModal);
    void actSettingsExecute();
    void actConfigNewExecute();
    void actConfigCopyAsExecute();
    void actConfigDeleteExecute();
    void actConfigEditNoteExecute();
    void actConnectExecute();
    void actFileExportExecute();
    void actFileImportExecute();
    void actReportExecute();
    void actDevicesExecute();
    void actFileRestoreBackupExecute();
    void dbgrdKeysTitleClick(const QString &fieldName);
    void TreeViewClick();
    void TreeViewDblClick();
    void DBMemoExit();
    // Keys the window sees before the focused control gets them; true when the key was taken.
    [[nodiscard]] bool FormKeyDown(int key, const QObject *focused);

    // Brings this window to the front; a refused second start asks for it.
    // The import of a file chosen outside the program, as the import command does after its dialog.
    void importConfigurationFile(const QString &fileName);
    void bringToFront();
    // Saves the store as closing the window does, also while a command's window is open (its
    // unaccepted edit is dropped): the end of the desktop session or a request to end the program.
    // Shows nothing; returns the error of a failed save (the data stays in memory), else empty.
    [[nodiscard]] QString endSession();

signals:
    // A backup took the store files' place: this window, whose tables no longer are what the files
    // hold, is done and goes without saving, for a window on the restored store.
    void storeReplaced();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void FormCreate();
    // The store's save at close; false (the error shown) when it failed.
    [[nodiscard]] bool saveStore();
    // The same, returning the error instead of showing it; empty when saved.
    QString trySaveStore();
    void FormResize();
    void fitMinimumSizeToScreen();
    int keyIdColumnWidth() const;
    void dbgrdConfSettingsCellClick();
    // The current configuration moved while the table is browsing.
    void cdsConfigSettingsAfterScroll();
    void addTreeNode(int parentIndex, const QString &text);
    // Marks the configurations that differ now from their last write to a device.
    void showWrittenMarks();
    // Saves the store, keeps it as a backup and puts the backup in its place; the window then tells
    // that its store was replaced, and never writes it again.
    void restoreBackup(const StoreBackup &backup);

    DeviceLink &m_link;
    ConfigStore m_store;
    RecoveryJournal m_journal{m_store};
    JournalRowRules m_replayRules{m_store};
    MainActions m_actions;
    WindowOpener m_windowOpener;
    KeyClipboard m_keyClipboard;
    KeyUndoList m_undoList;
    KeysRegister m_keysRegister;

    QTableView *m_configList = nullptr;
    DescriptionMemo *m_description = nullptr;
    QTreeWidget *m_tree = nullptr;
    QList<QTreeWidgetItem *> m_treeNodes; // by absolute index
    QTableView *m_keyList = nullptr;
    QLineEdit *m_keyCounter = nullptr;
    QLabel *m_statusHint = nullptr;
    QString m_fileLine; // the last file written or read, shown when no hint is
    TableModel *m_keyModel = nullptr;
    WrittenMarks *m_writtenMarks = nullptr;
    ChangedSinceWrite m_changedSinceWrite;
    TAboutBox *m_aboutBox = nullptr;
    QPointer<ManualWindow> m_manual; // made at its first showing
    TfrmiButtonExplane *m_keyIdExplanation = nullptr;
    // A backup took the store files' place: nothing in memory may be written over them.
    bool m_storeReplaced = false;
};

} // namespace pelu
