/*
 * Writes settings and the key table into a device as a chain of coroutines. WriteDeviceSteps opens
 * the device, checks its model, yields once so that a cancel can be heard, checks the data,
 * commits, and then drives the settings and table routines, handing their pauses on to its own
 * caller. The gauges, the operation and the frame count are shared by reference through these
 * levels. WriteDeviceConfiguration runs the same steps to the end on the calling thread.
 */
#include "devicewrite.h"

#include "commands.h"
#include "keytableframes.h"

#include <utility>

namespace pelu {

namespace {

// The key that cannot be written, named with its row of the key list and its owner.
void showInvalidKey(const DeviceLink &link, const KeyTableImage &keys, int row)
{
    const DeviceKeyRecord &key = keys.rows()[row];
    // The row index counts from 0 and the message from 1, so row 0 is shown as "red 1".
    QString where = QStringLiteral("red ") + QString::number(row + 1);
    if (!key.Owner.isEmpty())
        where += QStringLiteral(", vlasnik ") + key.Owner;
    link.tell(DeviceMessage::Kind::Plain,
              QStringLiteral("Proces upisa prekinut!\r\rU tabeli je kljuc koji je zapisan u nedozvoljenom "
                             "formatu:\r\r\"") +
                  key.KeyID + QStringLiteral("\" (") + where +
                  QStringLiteral(")\r\rNista nije upisano u memoriju uredjaja!"));
}

// The settings frame, then the gauge in three steps with the link's pauses between them.
DeviceSteps writeSettings(DeviceLink &link, const ConfigurationToWrite &configuration, WriteGauges &gauges,
                          DeviceOperation &operation, int &framesSent)
{
    // The three values are dereferenced untested: ConfigurationWritable has already refused a
    // write of settings with one of them missing.
    if (!WriteSettings(link, *configuration.Mode, *configuration.OnTime, *configuration.MinOffTime))
        co_return TransferEnd::Failed;
    ++framesSent;
    // Gauge value and pause in milliseconds: 400 ms of pauses in all, after the frame has gone
    // out.
    static constexpr std::pair<int, int> kGaugeSteps[] = {{33, 100}, {66, 100}, {100, 200}};
    for (const auto &[value, pauseMs] : kGaugeSteps) {
        gauges.Config = value;
        operation.show(gauges);
        co_yield pauseMs;
    }
    link.beep();
    co_return TransferEnd::Completed;
}

void showTableWriteFailed(const DeviceLink &link)
{
    link.tell(
        DeviceMessage::Kind::Plain,
        QStringLiteral("Greska pri upisu tabele kljuceva!!!\rTabela je samo delimicno upisana u memoriju uredjaja!"));
}

DeviceSteps writeKeyTable(DeviceLink &link, const KeyTableImage &keys, WriteGauges &gauges, DeviceOperation &operation,
                          int &framesSent)
{
    for (int block = 0; block < kKeyTableBlocks; ++block) {
        // Every key was checked before the write began, so a block always has its frames.
        const auto frames = keys.blockFrames(block);
        if (!frames) {
            showTableWriteFailed(link);
            co_return TransferEnd::Failed;
        }
        for (const Frame &frame : *frames) {
            // The first failed frame ends the write, but those before it stay counted: a failure
            // on the third frame of block 2 leaves 2 * 10 + 2 = 22 table frames.
            if (!SendKeyTableFrame(link, frame)) {
                showTableWriteFailed(link);
                co_return TransferEnd::Failed;
            }
            ++framesSent;
        }
        // Dividing by the last block index makes the gauge run from 0 to exactly 100: block 31 of
        // 0..63 gives 3100 / 63 = 49. The multiplication comes first because the division drops
        // the fraction.
        gauges.Kljucevi = block * 100 / (kKeyTableBlocks - 1);
        operation.show(gauges);
        co_yield 0;
    }
    link.beep();
    co_return TransferEnd::Completed;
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
        // Stops at the first bad key. An exact image reports no bad row, so it passes here
        // whatever its keys are.
        if (const std::optional<int> row = configuration.keys.firstInvalidRow()) {
            showInvalidKey(link, configuration.keys, *row);
            return false;
        }
    }
    return true;
}

bool OpenToModel(DeviceLink &link, const QString &model)
{
    // The model is asked for only once the pipes are open.
    return link.OpenPipes(0) && CheckModel(link, model);
}

DeviceSteps WriteDeviceSteps(DeviceLink &link, const ConfigurationToWrite &configuration, WriteParts parts,
                             WriteGauges &gauges, DeviceOperation &operation, int *framesSent)
{
    // Lives in the coroutine's frame, so it ends on co_return, on an exception, and when
    // unfinished steps are destroyed.
    const PipesClosedAtEnd closing(link);
    int sent = 0;
    // Each co_return below goes through this, so the caller's count is set at the end and not
    // while the steps run; steps destroyed early leave it untouched.
    const auto ended = [&](TransferEnd end) {
        if (framesSent)
            *framesSent = sent;
        return end;
    };
    operation.enterStep(OperationStep::Write);
    // hasModel must come first, because the call after it dereferences DeviceModel.
    if (!hasModel(link, configuration) || !OpenToModel(link, *configuration.DeviceModel))
        co_return ended(TransferEnd::Failed);
    co_yield 0;
    if (!operation.mayGoOn())
        co_return ended(TransferEnd::Cancelled);
    if (!ConfigurationWritable(link, configuration, parts))
        co_return ended(TransferEnd::Failed);
    // Data checks stand before this point, so a bad key or a missing setting still ends the write
    // with no frame sent.
    operation.commit();
    if (parts.settings) {
        // An inner routine's pauses do not reach the outer caller by themselves, so the loop
        // yields each one again. What it throws comes out of next() and ends this routine too.
        DeviceSteps settings = writeSettings(link, configuration, gauges, operation, sent);
        while (settings.next())
            co_yield settings.pauseMs();
        if (settings.end() != TransferEnd::Completed)
            co_return ended(TransferEnd::Failed);
    }
    if (parts.keys) {
        // Begun only after the settings went through; with both parts chosen a full write counts 1
        // + 640 = 641 frames.
        DeviceSteps table = writeKeyTable(link, configuration.keys, gauges, operation, sent);
        while (table.next())
            co_yield table.pauseMs();
        if (table.end() != TransferEnd::Completed)
            co_return ended(TransferEnd::Failed);
    }
    co_return ended(TransferEnd::Completed);
}

TransferEnd WriteDeviceConfiguration(DeviceLink &link, const ConfigurationToWrite &configuration, WriteParts parts,
                                     WriteGauges &gauges, DeviceOperation &operation, int *framesSent)
{
    return RunToEnd(link, WriteDeviceSteps(link, configuration, parts, gauges, operation, framesSent));
}

} // namespace pelu
