#pragma once

class QWidget;

namespace pelu {

// What the windows opened from the connection window need of it: the parts of a configuration the
// user chose to write into the device.
class ConnectionWindow
{
public:
    virtual ~ConnectionWindow() = default;

    virtual QWidget *window() = 0;
    // "Podesavanja" and "Listu kljuceva".
    virtual bool settingsChosen() const = 0;
    virtual bool keysChosen() const = 0;
    // Every write attempt ends with both choices cleared, so that the next write needs a new choice.
    virtual void clearWriteChoice() = 0;
};

} // namespace pelu
