#pragma once

#include "keyclipboard.h"
#include "keyundolist.h"

#include <QString>
#include <functional>

class QWidget;

namespace pelu {

class ConfigStore;
class DeviceLink;
class KeysRegister;
struct ReportDocument;
class WindowOpener;

// What the windows opened from the main window need of it: the store it owns for the run, the link
// to the device, its refresh after a change of the store, and the window-held state of the key list
// commands.
class MainWindow
{
public:
    virtual ~MainWindow() = default;

    virtual QWidget *window() = 0;
    virtual ConfigStore &store() = 0;
    // The program's one link to the device.
    virtual DeviceLink &deviceLink() = 0;
    // Opens the windows of other subsystems.
    virtual WindowOpener &windowOpener() = 0;
    // Rebuilds the summary tree, the command states and the key counter.
    virtual void CreateTree() = 0;
    // Brings the key list and the summary to the current configuration, then runs CreateTree.
    virtual void ShowCurrentConfiguration() = 0;
    // Shows the modal window that explains how a key's identifier is read off the key.
    virtual void showKeyIdExplanation() = 0;
    // An attempt to write or restore a device ended, and its line is in the write history: the marks
    // of the configurations changed since their last write follow it at once.
    virtual void deviceWritten() = 0;

    virtual KeyClipboard &keyClipboard() = 0;
    // Captions of the undoable key list changes, newest last.
    virtual KeyUndoList &undoList() = 0;
    // The register of keys and owners, with its look-up index, for the whole run.
    virtual KeysRegister &keysRegister() = 0;
    // Says on the status bar what was done with which file ("Izvezeno u", "Uvezeno iz"), the file's
    // name opening its folder.
    virtual void tellFileDone(const QString &what, const QString &path) = 0;

    // Sends a window's report where the user chooses (preview, printer or a PDF, offered under
    // pdfFileName in the working folder).
    using ReportOutput = std::function<void(const ReportDocument &report, const QString &title, QWidget *parent)>;
    virtual ReportOutput reportOutput(const QString &pdfFileName) = 0;
};

} // namespace pelu
