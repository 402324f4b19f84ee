#pragma once

class QWidget;

namespace pelu {

enum class CloseBox { Shown, Hidden };

// Shows a window opened by a command without blocking its caller: the opener is disabled while the
// window is open and enabled again when the last window it opened closes (a window that opens
// another before it closes hands the disabled opener on); the window is destroyed when it closes. The
// window is a top-level window of its own (a Qt child would be disabled with its opener), transient
// for the opener's window, and opens centred on it. It gets a fixed single border with only the
// system menu: a close box unless it is hidden, no minimise or maximise button, and its layout fixes
// its size to what its content asks for. Return confirms as in a dialog (see confirmOnReturn).
void showChildWindow(QWidget *window, QWidget *opener, CloseBox closeBox = CloseBox::Shown);

// True while a window shown by showChildWindow for this opener is open.
bool hasOpenChildWindow(const QWidget *opener);

// Brings the windows open for this opener, and those they opened, in front of it, restoring any that
// was minimised: the window that can be used comes to the front, not the disabled opener.
void raiseChildWindows(const QWidget *opener);

// The window the user works at when `window` is active: the window open for it (or the one that one
// opened, and so on), since the window manager may activate a window only a moment after it shows;
// `window` itself when it has none open.
QWidget *frontWindow(QWidget *window);

} // namespace pelu
