/*
 * Reads or writes the three master keys as one complete operation, from begin to finish, with
 * access and the model check ahead of the transfer. When begin refuses, the device is not touched.
 */
#include "masterkeytransfer.h"

#include "commands.h"
#include "devicesummary.h"

namespace pelu {

namespace {

// Access asked for (on pipes of its own), then the pipes opened for the model check and what follows.
[[nodiscard]] bool OpenToOwnModel(DeviceLink &link)
{
    return RequestAccess(link) && link.OpenPipes(0) && CheckModel(link, kOwnDeviceModel);
}

} // namespace

bool ReadMasterKeys(DeviceLink &link, DeviceOperation &operation, MasterKeyFields &fields)
{
    if (!operation.begin())
        return false;
    operation.enterStep(OperationStep::Masters);
    QString digits;
    const bool read = OpenToOwnModel(link) && ReadMasters(link, digits);
    // Runs on failure too, since opening may have stopped half way, and comes before the operation
    // is reported as finished.
    link.ClosePipes();
    // On a failed read the caller's fields keep their old values.
    if (read)
        fields = MasterKeyFieldsFromDigits(digits);
    operation.finish(read ? TransferEnd::Completed : TransferEnd::Failed);
    return read;
}

bool WriteMasterKeys(DeviceLink &link, DeviceOperation &operation, const MasterKeyTexts &texts)
{
    if (!operation.begin())
        return false;
    operation.enterStep(OperationStep::Masters);
    bool written = false;
    if (OpenToOwnModel(link)) {
        // The point of no return is passed only once access and model are accepted.
        operation.commit();
        written = WriteMasters(link, texts[0], texts[1], texts[2]);
        if (!written)
            link.tell(DeviceMessage::Kind::Error, QStringLiteral("Greska pri upisu MASTER-a!"));
    }
    link.ClosePipes();
    operation.finish(written ? TransferEnd::Completed : TransferEnd::Failed);
    return written;
}

} // namespace pelu
