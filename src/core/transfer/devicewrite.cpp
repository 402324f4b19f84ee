#include "devicewrite.h"

#include "commands.h"
#include "keytableframes.h"

namespace pelu {

namespace {

// The key that cannot be written, named with its row of the key list and its owner.
void showInvalidKey(const DeviceLink &link, const KeyTableImage &keys, int row)
{
    const DeviceKeyRecord &key = keys.rows()[row];
    QString where = QStringLiteral("red ") + QString::number(row + 1);
    if (!key.Owner.isEmpty())
        where += QStringLiteral(", vlasnik ") + key.Owner;
    link.tell(DeviceMessage::Kind::Plain,
              QStringLiteral("Proces upisa prekinut!\r\rU tabeli je kljuc koji je zapisan u nedozvoljenom "
                             "formatu:\r\r\"") +
                  key.KeyID + QStringLiteral("\" (") + where +
                  QStringLiteral(")\r\rNista nije upisano u memoriju uredjaja!"));
}

[[nodiscard]] bool writeSettings(DeviceLink &link, const ConfigurationToWrite &configuration, WriteGauges &gauges,
                                 DeviceOperation &operation, int &framesSent)
{
    if (!WriteSettings(link, *configuration.Mode, *configuration.OnTime, *configuration.MinOffTime))
        return false;
    ++framesSent;
    for (const auto &[value, pauseMs] : {std::pair{33, 100}, std::pair{66, 100}, std::pair{100, 200}}) {
        gauges.Config = value;
        operation.show(gauges);
        link.pause(pauseMs);
    }
    link.beep();
    return true;
}

void showTableWriteFailed(const DeviceLink &link)
{
    link.tell(
        DeviceMessage::Kind::Plain,
        QStringLiteral("Greska pri upisu tabele kljuceva!!!\rTabela je samo delimicno upisana u memoriju uredjaja!"));
}

[[nodiscard]] bool writeKeyTable(DeviceLink &link, const KeyTableImage &keys, WriteGauges &gauges,
                                 DeviceOperation &operation, int &framesSent)
{
    for (int block = 0; block < kKeyTableBlocks; ++block) {
        // Every key was checked before the write began, so a block always has its frames.
        const auto frames = keys.blockFrames(block);
        if (!frames) {
            showTableWriteFailed(link);
            return false;
        }
        for (const Frame &frame : *frames) {
            if (!SendKeyTableFrame(link, frame)) {
                showTableWriteFailed(link);
                return false;
            }
            ++framesSent;
        }
        gauges.Kljucevi = block * 100 / (kKeyTableBlocks - 1);
        operation.show(gauges);
    }
    link.beep();
    return true;
}

// The model the device is checked against; "Interna greska E070!" when there is none.
[[nodiscard]] bool hasModel(const DeviceLink &link, const ConfigurationToWrite &configuration)
{
    if (configuration.DeviceModel && !configuration.DeviceModel->isEmpty())
        return true;
    link.tell(DeviceMessage::Kind::Error, QStringLiteral("Interna greska E070!"));
    return false;
}

} // namespace

bool ConfigurationWritable(const DeviceLink &link, const ConfigurationToWrite &configuration, WriteParts parts)
{
    if (!hasModel(link, configuration))
        return false;
    if (parts.settings && (!configuration.Mode || !configuration.OnTime || !configuration.MinOffTime)) {
        link.tell(DeviceMessage::Kind::Error, QStringLiteral("Interna greska E071!"));
        return false;
    }
    if (parts.keys) {
        if (const std::optional<int> row = configuration.keys.firstInvalidRow()) {
            showInvalidKey(link, configuration.keys, *row);
            return false;
        }
    }
    return true;
}

bool OpenToModel(DeviceLink &link, const QString &model)
{
    return link.OpenPipes(0) && CheckModel(link, model);
}

TransferEnd WriteDeviceConfiguration(DeviceLink &link, const ConfigurationToWrite &configuration, WriteParts parts,
                                     WriteGauges &gauges, DeviceOperation &operation, int *framesSent)
{
    const PipesClosedAtEnd closing(link);
    int sent = 0;
    const auto ended = [&](TransferEnd end) {
        if (framesSent)
            *framesSent = sent;
        return end;
    };
    operation.enterStep(OperationStep::Write);
    if (!hasModel(link, configuration) || !OpenToModel(link, *configuration.DeviceModel))
        return ended(TransferEnd::Failed);
    if (!operation.mayGoOn())
        return ended(TransferEnd::Cancelled);
    if (!ConfigurationWritable(link, configuration, parts))
        return ended(TransferEnd::Failed);
    operation.commit();
    if (parts.settings && !writeSettings(link, configuration, gauges, operation, sent))
        return ended(TransferEnd::Failed);
    if (parts.keys && !writeKeyTable(link, configuration.keys, gauges, operation, sent))
        return ended(TransferEnd::Failed);
    return ended(TransferEnd::Completed);
}

} // namespace pelu
