#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace pelu {

class KeyListCommands;
class MainWindow;

// The main window's key list commands and the register command: handlers of its actions of those
// names and of the key list's popup menu.
class KeyListActions : public QObject
{
    Q_OBJECT

public:
    // The actions are the main window's, found by name; popupKeys is the key list's popup menu.
    KeyListActions(MainWindow &mainWindow, QMenu *popupKeys);

    void actKeysAddNewExecute();
    void actKeysEditOwnerExecute();
    void actKeysDeleteOneExecute();
    void actKeysDeleteAllExecute();
    void actKeysCutExecute();
    void actKeysCopyExecute();
    void actKeysPasteExecute();
    void actKeysUndoExecute();
    void actKeysdatabaseExecute();
    void actKeysFindExecute();
    void actKeysExportCsvExecute();
    void actKeysImportCsvExecute();
    void PopupMenuKeysPopup();

private:
    QAction *action(const char *name) const;
    KeyListCommands commands() const;
    bool keyListEmpty() const;

    MainWindow &m_main;
};

} // namespace pelu
