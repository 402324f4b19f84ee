#pragma once

#include <QString>
#include <optional>

namespace pelu::bench {

// A private X server (Xvfb on a free display) for the life of the object, so that a started program
// maps a real window whatever display the benchmark itself runs on.
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    bool isRunning() const { return m_pid > 0 && !m_name.isEmpty(); }
    const QString &name() const { return m_name; } // ":N"

private:
    long m_pid = -1;
    QString m_name;
};

// A started program at the moment it mapped its first top-level window (the moment the X server
// shows it): the milliseconds from the start of its process, and the most memory it had resident
// until then.
struct StartedWindow
{
    double milliseconds = 0;
    double peakMegabytes = 0;
};

// Starts the program as a new process in the folder on the display and waits until it maps its
// first top-level window; nothing when no window came within the timeout. The program is killed
// afterwards, so that it neither saves nor lingers.
std::optional<StartedWindow> startUntilMappedWindow(const QString &program, const QString &folder,
                                                    const PrivateDisplay &display, int timeoutMs = 120000);

} // namespace pelu::bench
