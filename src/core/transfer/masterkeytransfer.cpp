#include "masterkeytransfer.h"

#include "commands.h"
#include "devicesummary.h"
#include "dialogs.h"
#include "transport.h"

namespace pelu {

namespace {

// Access asked for (on pipes of its own), then the pipes opened for the model check and what follows.
bool OpenToOwnModel()
{
    return RequestAccess() && OpenPipes(0) && CheckModel(kOwnDeviceModel);
}

} // namespace

bool ReadMasterKeys(MasterKeyFields &fields)
{
    QString digits;
    const bool read = OpenToOwnModel() && ReadMasters(digits);
    ClosePipes();
    if (read)
        fields = MasterKeyFieldsFromDigits(digits);
    return read;
}

bool WriteMasterKeys(const MasterKeyTexts &texts)
{
    bool written = false;
    if (OpenToOwnModel()) {
        written = WriteMasters(texts[0], texts[1], texts[2]);
        if (!written)
            dialogs().error(QStringLiteral("Greska pri upisu MASTER-a!"));
    }
    ClosePipes();
    return written;
}

} // namespace pelu
