#pragma once

class QString;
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
    // Adds the write history's line of a change that a window of this one wrote into the device (what
    // was written, without its secret, and whether the device took it).
    virtual void recordDeviceChange(const QString &written, bool done) = 0;
};

} // namespace pelu
