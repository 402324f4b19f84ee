#pragma once

#include <QHash>
#include <functional>

class QWidget;

namespace pelu {

// Windows that one subsystem's windows open in another subsystem: the composition root tells how
// each is made, so that no window folder includes another's.
enum class WindowId { SettingsEditor };

class WindowOpener
{
public:
    using Factory = std::function<QWidget *()>;

    void setFactory(WindowId id, Factory factory);
    // Makes the window and shows it as a command's window of opener (see showChildWindow).
    void open(WindowId id, QWidget *opener) const;

private:
    QHash<WindowId, Factory> m_factories;
};

} // namespace pelu
