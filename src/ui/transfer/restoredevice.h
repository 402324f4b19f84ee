#pragma once

#include <QString>

class QWidget;

namespace pelu {

class MainWindow;

// Writes a snapshot (or any exported configuration file) back into the device with the write window's
// snapshot, preview (printable as the write's) and read-back, and without touching the store. With no
// file given, the user picks one in the devices' folder. Stops with its message when no device is
// attached, when the file cannot be read (the import's reading message) or when the device does not
// grant access; the write window then does not open. The window opens as a window of opener.
void StartRestore(MainWindow &mainWindow, QWidget *opener, QString filePath = {});

} // namespace pelu
