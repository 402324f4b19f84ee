#include "devicewrite.h"

#include "commands.h"
#include "dialogs.h"
#include "keytableframes.h"

namespace pelu {

namespace {

// The key that cannot be written, named with its row of the key list and its owner.
void showInvalidKey(const KeyTableImage &keys, int row)
{
    const DeviceKeyRecord &key = keys.rows()[row];
    QString where = QStringLiteral("red ") + QString::number(row + 1);
    if (!key.Owner.isEmpty())
        where += QStringLiteral(", vlasnik ") + key.Owner;
    dialogs().plain(QStringLiteral("Proces upisa prekinut!\r\rU tabeli je kljuc koji je zapisan u nedozvoljenom "
                                   "formatu:\r\r\"") +
                    key.KeyID + QStringLiteral("\" (") + where +
                    QStringLiteral(")\r\rNista nije upisano u memoriju uredjaja!"));
}

[[nodiscard]] bool writeSettings(DeviceLink &link, const ConfigurationToWrite &configuration, WriteGauges &gauges,
                                 const WriteObserver &observer)
{
    if (!WriteSettings(link, *configuration.Mode, *configuration.OnTime, *configuration.MinOffTime))
        return false;
    for (const auto &[value, pauseMs] : {std::pair{33, 100}, std::pair{66, 100}, std::pair{100, 200}}) {
        gauges.Config = value;
        observer.gaugesChanged(gauges);
        link.pause(pauseMs);
    }
    dialogs().beep();
    return true;
}

void showTableWriteFailed()
{
    dialogs().plain(
        QStringLiteral("Greska pri upisu tabele kljuceva!!!\rTabela je samo delimicno upisana u memoriju uredjaja!"));
}

[[nodiscard]] bool writeKeyTable(DeviceLink &link, const KeyTableImage &keys, WriteGauges &gauges,
                                 const WriteObserver &observer)
{
    for (int block = 0; block < kKeyTableBlocks; ++block) {
        // Every key was checked before the write began, so a block always has its frames.
        const auto frames = KeyTableBlockFrames(static_cast<std::uint16_t>(block), keys.block(block));
        if (!frames) {
            showTableWriteFailed();
            return false;
        }
        for (const Frame &frame : *frames) {
            if (!SendKeyTableFrame(link, frame)) {
                showTableWriteFailed();
                return false;
            }
        }
        gauges.Kljucevi = block * 100 / (kKeyTableBlocks - 1);
        observer.gaugesChanged(gauges);
    }
    dialogs().beep();
    return true;
}

} // namespace

TransferEnd WriteDeviceConfiguration(DeviceLink &link, const ConfigurationToWrite &configuration, WriteParts parts,
                                     WriteGauges &gauges, const WriteObserver &observer)
{
    const PipesClosedAtEnd closing(link);
    if (!configuration.DeviceModel || configuration.DeviceModel->isEmpty()) {
        dialogs().error(QStringLiteral("Interna greska E070!"));
        return TransferEnd::Failed;
    }
    if (!link.OpenPipes(0) || !CheckModel(link, *configuration.DeviceModel))
        return TransferEnd::Failed;
    if (!observer.mayStart())
        return TransferEnd::Cancelled;
    observer.committed();

    if (parts.settings && (!configuration.Mode || !configuration.OnTime || !configuration.MinOffTime)) {
        dialogs().error(QStringLiteral("Interna greska E071!"));
        return TransferEnd::Failed;
    }
    if (parts.keys) {
        if (const std::optional<int> row = configuration.keys.firstInvalidRow()) {
            showInvalidKey(configuration.keys, *row);
            return TransferEnd::Failed;
        }
    }
    if (parts.settings && !writeSettings(link, configuration, gauges, observer))
        return TransferEnd::Failed;
    if (parts.keys && !writeKeyTable(link, configuration.keys, gauges, observer))
        return TransferEnd::Failed;
    return TransferEnd::Completed;
}

} // namespace pelu
