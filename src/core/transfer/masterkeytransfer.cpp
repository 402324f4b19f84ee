#include "masterkeytransfer.h"

#include "commands.h"
#include "devicesummary.h"
#include "dialogs.h"

namespace pelu {

namespace {

// Access asked for (on pipes of its own), then the pipes opened for the model check and what follows.
[[nodiscard]] bool OpenToOwnModel(DeviceLink &link)
{
    return RequestAccess(link) && link.OpenPipes(0) && CheckModel(link, kOwnDeviceModel);
}

} // namespace

bool ReadMasterKeys(DeviceLink &link, MasterKeyFields &fields)
{
    QString digits;
    const bool read = OpenToOwnModel(link) && ReadMasters(link, digits);
    link.ClosePipes();
    if (read)
        fields = MasterKeyFieldsFromDigits(digits);
    return read;
}

bool WriteMasterKeys(DeviceLink &link, const MasterKeyTexts &texts)
{
    bool written = false;
    if (OpenToOwnModel(link)) {
        written = WriteMasters(link, texts[0], texts[1], texts[2]);
        if (!written)
            dialogs().error(QStringLiteral("Greska pri upisu MASTER-a!"));
    }
    link.ClosePipes();
    return written;
}

} // namespace pelu
