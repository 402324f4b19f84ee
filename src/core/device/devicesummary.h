#pragma once

#include "devicelink.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace pelu {

// The model this tool administers; a device of another model gets no summary beyond its model.
inline const QString kOwnDeviceModel = QStringLiteral("PELU-20USB");

// What the summary read of the device, as far as it came.
struct DeviceSummary
{
    std::optional<QString> model;
    std::optional<int> capacity;
    std::optional<QString> version;
    std::optional<QString> identification;
    bool accessOpen = false;
};

// Reads model, capacity, version and identification on pipes of its own, then asks whether access
// is open; stops at the first failure (the routines show their messages) and at another model.
// progress sees the summary after every step, before a message about it is told.
DeviceSummary ReadDeviceSummary(DeviceLink &link, const std::function<void(const DeviceSummary &)> &progress);

// One node of the summary tree and those under it.
struct SummaryNode
{
    QString text;
    QList<SummaryNode> children;
    bool operator==(const SummaryNode &other) const = default;
};

// The summary tree: the root "PELU" with the device lines and the identification, as far as read.
SummaryNode SummaryTree(const DeviceSummary &summary);

} // namespace pelu
