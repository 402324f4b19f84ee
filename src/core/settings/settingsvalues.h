#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace pelu {

// Operating modes of the device as stored in the Mode field.
constexpr int ModeOnOff = 0;
constexpr int ModeImpulse = 1;
constexpr int ModeImpulseCancel = 2;
constexpr int ModeNotSet = 255; // what a new configuration holds until the settings editor confirms

// Limits of the two time settings, in tenths of a second.
constexpr int MinOnTime = 2;          // 0.2 s
constexpr int MinMinOffTime = 10;     // 1.0 s
constexpr int MaxDuration = 12960000; // 15 days

// A time value in tenths of a second, split into the five fields of the settings editor.
struct Duration
{
    int days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int tenths = 0;
    bool operator==(const Duration &) const = default;
};

// Largest value of each part in the settings editor.
constexpr Duration DurationPartMaximum{15, 23, 59, 59, 9};

Duration SplitDuration(qint64 tenthsOfSecond);
qint64 JoinDuration(const Duration &duration);

// "hh:mm:ss.t00", with "<d>dan  " or "<d>dana  " in front from one day on.
QString FormatDuration(qint64 tenthsOfSecond);

// The three settings lines under "Podesavanja:" of the main window's tree, built from a settings
// row of the store. An empty Mode gives the "Error!" mode line. The lines stop before the first
// time value that is empty or negative, so fewer than three lines tell the caller that the row
// could not be shown completely.
QStringList SettingsLines(std::optional<int> mode, std::optional<int> onTime, std::optional<int> minOffTime);

// The same three lines in the read window's variant, from values that came from a device.
QStringList DeviceSettingsLines(int mode, qint64 onTime, qint64 minOffTime);

// The settings editor's limits, applied after every change of a group's fields: 15 days is the
// largest value; the lock-on time is at least 0.2 s, the pause at least 1.0 s.
Duration LimitOnTime(Duration duration);
Duration LimitMinOffTime(Duration duration);

} // namespace pelu
