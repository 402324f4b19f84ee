#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace pelu {

// F1 in any window of the program opens the manual at that window's section, also while a command
// window holds the main window disabled, and in a message box or another modal dialog (whose section
// is the window it stands over). open gets the names of the window and of those under it, the
// nearest first, and whether a modal dialog is open (the manual must then take the keyboard itself).
class HelpKey : public QObject
{
public:
    using Open = std::function<void(const QStringList &windows, bool overModal)>;
    HelpKey(Open open, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Open m_open;
};

} // namespace pelu
