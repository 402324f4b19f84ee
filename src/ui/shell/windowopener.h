#pragma once

#include "childwindow.h"

#include <QHash>
#include <functional>

class QWidget;

namespace pelu {

class ConnectionWindow;

// Windows that one subsystem's windows open in another subsystem: the composition root tells how
// each is made, so that no window folder includes another's.
enum class WindowId {
    SettingsEditor,
    ChangeMaster,  // opened from the connection window
    DeviceRead,    // takes the connection window's place for the main window
    DeviceWrite,   // made with the connection window, whose write choice it uses
    DeviceCompare, // made with the connection window: what a write would change, nothing written
};

class WindowOpener
{
public:
    using Factory = std::function<QWidget *()>;
    using ConnectionWindowFactory = std::function<QWidget *(ConnectionWindow &)>;

    // The window made is shown with a close box unless closeBox says otherwise.
    void setFactory(WindowId id, Factory factory, CloseBox closeBox = CloseBox::Shown);
    void setFactory(WindowId id, ConnectionWindowFactory factory, CloseBox closeBox = CloseBox::Shown);
    // True once the composition root has told how the window is made.
    bool canOpen(WindowId id) const;
    // Makes the window and shows it as a command's window of opener (see showChildWindow). A window
    // not told how to make (or told with the other kind of factory) opens nothing and gives the error
    // box "Interna greska: prozor <number> nije poznat!".
    void open(WindowId id, QWidget *opener) const;
    // Makes the window with the connection window and shows it as a window of the connection window.
    void open(WindowId id, ConnectionWindow &connection) const;

private:
    template <typename Make> struct Entry
    {
        Make make;
        CloseBox closeBox;
    };
    QHash<WindowId, Entry<Factory>> m_factories;
    QHash<WindowId, Entry<ConnectionWindowFactory>> m_connectionWindowFactories;
};

} // namespace pelu
