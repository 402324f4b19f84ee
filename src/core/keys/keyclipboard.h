#pragma once

#include <QString>
#include <optional>

namespace pelu {

// The one key the key list's cut and copy hold for a paste. Its content stays when it is marked as
// holding nothing.
struct KeyClipboard
{
    QString keyId;
    std::optional<int> group;
    QString owner;
    bool held = false;
};

} // namespace pelu
